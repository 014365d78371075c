#pragma once
// Opening documents in the user's programs and starting other programs, without waiting;
// a test can record the requests instead.

#include <QString>
#include <QStringList>

namespace soranix::ui {

class Desktop {
 public:
  // The shell's "open": a help page in the browser, a web address. False when no program
  // could be started for it (no browser).
  static bool Open(const QString& fileOrUrl);
  // Starts a program detached, in its own folder, with no arguments. False when it did not start.
  static bool StartDetached(const QString& program);

  static void SetTestMode(bool on);
  // Tests: Open records the request and fails, as on a system without a browser.
  static void SetOpenFails(bool fails);
  static const QStringList& Opened();
  static void Clear();

 private:
  static bool testMode_;
  static QStringList opened_;
  static bool openFails_;
};

}  // namespace soranix::ui
