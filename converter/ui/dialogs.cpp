/*
 * Implements the window dialogs with Qt's standard ones. The public calls of Dialogs lead to
 * protected virtual methods, which SystemDialogsImpl answers with message boxes, file dialogs and
 * the desktop's open service. Titles and icons follow from the message kind.
 */
#include "ui/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace soranix::ui {

namespace {

QString TitleOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Confirmation:
      return QStringLiteral("確認");
    case MessageKind::Information:
      return QStringLiteral("情報");
    case MessageKind::Warning:
      return QStringLiteral("警告");
    case MessageKind::Error:
      return QStringLiteral("エラー");
  }
  return {};
}

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Confirmation:
      return QMessageBox::Question;
    case MessageKind::Information:
      return QMessageBox::Information;
    case MessageKind::Warning:
      return QMessageBox::Warning;
    case MessageKind::Error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

class SystemDialogsImpl : public Dialogs {
 protected:
  Button AskMessage(QWidget* parent, MessageKind kind, const QString& text, Buttons buttons) override {
    QMessageBox box(IconOf(kind), TitleOf(kind), text, buttons, parent);
    // Closing the box or pressing Esc then returns a definite button, so a closed Yes/No question
    // counts as No.
    box.setEscapeButton(EscapeButton(buttons));
    return static_cast<Button>(box.exec());
  }

  QString AskOpenName(QWidget* parent, const QString& folder) override {
    return QFileDialog::getOpenFileName(parent, QString(), folder);
  }

  QString AskSaveName(QWidget* parent, const QString& start, const QString& filter) override {
    return QFileDialog::getSaveFileName(parent, QString(), start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
  }

  bool OpenDocument(const QString& fileOrUrl) override {
    // An absolute path needs fromLocalFile: parsed as a URL, the drive letter of "C:/help/a.html"
    // would be taken for the scheme.
    const QUrl url = QFileInfo(fileOrUrl).isAbsolute() ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
    return QDesktopServices::openUrl(url);
  }
};

}  // namespace

QString Dialogs::SaveFileName(QWidget* parent, const QString& folder, const QString& suggestedName, const QString& filter) {
  // Folder "/data" and name "a.csv" give "/data/a.csv"; without a name the dialog just starts in
  // the folder.
  return AskSaveName(parent, suggestedName.isEmpty() ? folder : QDir(folder).filePath(suggestedName), filter);
}

Dialogs& SystemDialogs() {
  // Created on the first call and shared by all callers until the program ends.
  static SystemDialogsImpl dialogs;
  return dialogs;
}

Dialogs::Button EscapeButton(Dialogs::Buttons buttons) {
  // The order decides: Yes, No and Cancel together give Cancel.
  if (buttons & QMessageBox::Cancel) return QMessageBox::Cancel;
  if (buttons & QMessageBox::No) return QMessageBox::No;
  return QMessageBox::Ok;
}

}  // namespace soranix::ui
