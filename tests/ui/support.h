#pragma once
// Helpers of the window tests: dialogs and message boxes answered in advance, a watchdog
// for a modal dialog nobody closes, Japanese typed as an input-method commit.

#include <QApplication>
#include <QDialogButtonBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "results/results_list.h"
#include "ui/scripted_dialogs.h"

namespace uitest {

// The dialogs every window of a test is handed: boxes answered and file names given in advance,
// documents recorded instead of opened.
soranix::ui::ScriptedDialogs& Dialogs();
// Starts the watchdog; call from initTestCase().
void Setup();
// Clears what the dialogs remember; call from init().
void Reset();
// Fails (returns a message) when a dialog had to be closed by the watchdog, a message box
// came without an answer, or a file dialog came without a name; empty when all is well.
QString Problems();

// A row of the results list, 山田 of 静岡県 with lot 1, converted on 2010/03/23: its old and new
// town part, its mark (a ？ row with the check's verdict "unknown area") and the alternatives
// it offers (UTF-8).
soranix::ConversionResult Row(long line, const char* oldTown, const char* newTown, soranix::ResultMark mark,
                              std::vector<const char*> alternatives = {});

// The one button of `role` in the button boxes of `dialog`; stops the test when there is none
// or more than one. The buttons are found by what they do, whatever their names and order.
QPushButton* ButtonOfRole(QWidget* dialog, QDialogButtonBox::ButtonRole role);
inline QPushButton* OkButton(QWidget* dialog) { return ButtonOfRole(dialog, QDialogButtonBox::AcceptRole); }
inline QPushButton* CancelButton(QWidget* dialog) { return ButtonOfRole(dialog, QDialogButtonBox::RejectRole); }
inline QPushButton* HelpButton(QWidget* dialog) { return ButtonOfRole(dialog, QDialogButtonBox::HelpRole); }

// The named controls of a shown dialog that overlap a sibling or reach out of their parent,
// one line each; empty when the layout keeps them apart. `together` names controls that
// share their place on purpose.
QString LayoutProblems(QWidget* dialog, const QStringList& together = {});

// Types `text` into `target` the way an input method does (also for Japanese).
void Type(QWidget* target, const QString& text);
// Selects all of a line edit (or an editable combo box) and types over it.
void Retype(QWidget* target, const QString& text);

// Once a modal dialog of class T is up, hands it to `drive` (on the event loop).
template <class T>
void WhenModal(std::function<void(T*)> drive) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, drive] {
    if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      drive(dialog);
    }
  });
  poll->start();
}

}  // namespace uitest
