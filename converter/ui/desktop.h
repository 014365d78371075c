#pragma once
// Starting other programs without waiting for them.

#include <QString>

namespace soranix::ui {

// Starts a program detached, in its own folder, with no arguments. False when it did not start.
bool StartDetached(const QString& program);

}  // namespace soranix::ui
