#pragma once
// The few things the converter asks of the operating system outside Qt.

#include <string>

namespace soranix::platform {

// The folder of the running executable, with a trailing separator.
std::string ExecutableDirectory();

// A relative path written with "/" in the native form.
std::string NativePath(std::string relative);

}  // namespace soranix::platform
