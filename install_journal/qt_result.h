#pragma once
// The text core's Status and Result with a QString message, for the install journal and the
// updater, whose messages go to the screen as they are.

#include <QString>

#include "text/result.h"

namespace tornel {

using soranix::Failure;
using Status = soranix::BasicStatus<QString>;
template <typename T>
using Result = soranix::Result<T, QString>;

}  // namespace tornel
