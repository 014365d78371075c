/*
 * Keeps the state the window tests share, one scripted dialogs object and one watchdog, and offers
 * helpers that act on the widgets passed to them. Setup() creates the watchdog, Reset() clears
 * both before a test, and Problems() reports afterwards what they noted. The watchdog runs on a
 * timer, so it still works while a modal dialog holds up the test's own code.
 */
#include "support.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLineEdit>

#include "text/sjis.h"

namespace uitest {

soranix::ConversionResult Row(long line, const char* oldTown, const char* newTown, soranix::ResultMark mark,
                              std::vector<const char*> alternatives) {
  using soranix::sjis::Literal;
  soranix::ConversionResult row;
  row.LineIndex = line;
  row.Name = Literal("山田");
  row.OldAddress = {Literal("静岡県"), Literal(oldTown), Literal("1")};
  row.NewAddress = {Literal("静岡県"), Literal(newTown), Literal("1")};
  row.MergerDate = "2010/03/23";
  row.Mark = mark;
  if (mark == soranix::ResultMark::rmNotCurrentAddress) row.AddressCheck = soranix::PostalCheckResult::UnknownArea;
  if (!alternatives.empty()) {
    // The optional is filled only when there are alternatives; without them it stays unset instead
    // of holding an empty list.
    row.Alternatives.emplace();
    for (const char* a : alternatives) row.Alternatives->push_back(Literal(a));
  }
  return row;
}

namespace {

// Closes a modal dialog that stays up for more than five seconds, and remembers it.
class Watchdog : public QObject {
 public:
  Watchdog() {
    timer_.setInterval(250);
    connect(&timer_, &QTimer::timeout, this, &Watchdog::Check);
    timer_.start();
  }
  QString fired;

 private:
  void Check() {
    QWidget* modal = QApplication::activeModalWidget();
    // A different modal widget, or none, starts the count again, so a series of short dialogs
    // never adds up to a timeout.
    if (modal != watched_) {
      watched_ = modal;
      ticks_ = 0;
      return;
    }
    // The tick that first sees the dialog counts as 0, and the 21st after it closes the dialog: 21
    // x 250 ms, about 5.25 seconds.
    if (modal && ++ticks_ > 20) {
      fired = QStringLiteral("a dialog stayed open: ") + modal->objectName();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
      // A dialog that stays up regardless gets another full period before the next attempt.
      ticks_ = 0;
    }
  }
  QTimer timer_;
  // Turns null when the widget is destroyed, so a new dialog at the same address is not taken for
  // the old one.
  QPointer<QWidget> watched_;
  int ticks_ = 0;
};

// Null until Setup(), because the timer inside needs the application object to exist; Reset() and
// Problems() check for that.
Watchdog* watchdog = nullptr;

}  // namespace

soranix::ui::ScriptedDialogs& Dialogs() {
  static soranix::ui::ScriptedDialogs dialogs;
  return dialogs;
}

void Setup() {
  if (!watchdog) watchdog = new Watchdog;
}

void Reset() {
  Dialogs().Clear();
  if (watchdog) watchdog->fired.clear();
}

QString Problems() {
  QStringList problems;
  if (watchdog && !watchdog->fired.isEmpty()) problems << watchdog->fired;
  if (Dialogs().UnansweredBoxes() > 0) {
    problems << QStringLiteral("message box without an answer: ") + Dialogs().History().back().text;
  }
  if (Dialogs().UnnamedFileDialogs() > 0) problems << QStringLiteral("file dialog without a name");
  return problems.join(QLatin1Char('\n'));
}

QPushButton* ButtonOfRole(QWidget* dialog, QDialogButtonBox::ButtonRole role) {
  QList<QPushButton*> found;
  for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == role) {
        if (auto* push = qobject_cast<QPushButton*>(button)) found << push;
      }
    }
  }
  if (found.size() != 1) {
    qFatal("%s has %d buttons of role %d, not one", qPrintable(dialog->objectName()), int(found.size()), int(role));
  }
  return found.front();
}

QString LayoutProblems(QWidget* dialog, const QStringList& together) {
  QList<QWidget*> controls;
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    // Visibility is asked relative to the dialog, so controls on a hidden page are left out. Names
    // starting with qt_ belong to Qt's own inner widgets.
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) && w->isVisibleTo(dialog)) controls << w;
  }
  QStringList problems;
  for (qsizetype i = 0; i < controls.size(); ++i) {
    QWidget* w = controls[i];
    if (!w->parentWidget()->rect().contains(w->geometry()))
      problems << w->objectName() + QStringLiteral(" reaches out of its parent");
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      QWidget* other = controls[j];
      // Geometry is relative to the parent, so only siblings can be compared.
      if (other->parentWidget() != w->parentWidget() || !w->geometry().intersects(other->geometry())) continue;
      if (together.contains(w->objectName()) && together.contains(other->objectName())) continue;
      problems << w->objectName() + QStringLiteral(" overlaps ") + other->objectName();
    }
  }
  return problems.join(QLatin1Char('\n'));
}

void Type(QWidget* target, const QString& text) {
  // The line edit inside the combo box takes the text; there is one only if the box is editable.
  if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
  target->setFocus();
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(target, &event);
}

void Retype(QWidget* target, const QString& text) {
  if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
  // The committed text replaces the selection, so the old content goes.
  if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->selectAll();
  Type(target, text);
}

}  // namespace uitest
