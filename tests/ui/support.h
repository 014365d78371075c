#pragma once
// Helpers of the window tests: dialogs and message boxes answered in advance, a watchdog
// for a modal dialog nobody closes, Japanese typed as an input-method commit.

#include <QApplication>
#include <QObject>
#include <QPointer>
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
