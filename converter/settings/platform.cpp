/*
 * Finds the folder the program runs from and puts the platform's own separator into relative
 * paths.
 */
#include "settings/platform.h"

#include <filesystem>
#include <system_error>

namespace soranix::platform {

std::string ExecutableDirectory() {
  std::error_code error;
#if defined(__linux__)
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
#else
  std::filesystem::path exe;
  error = std::make_error_code(std::errc::not_supported);
#endif
  std::filesystem::path dir = error ? std::filesystem::current_path() : exe.parent_path();
  std::string text = dir.string();
  // A separator is added only when none is there, so a program in the root folder gives "/" and
  // not "//".
  if (text.empty() || text.back() != std::filesystem::path::preferred_separator) text += std::filesystem::path::preferred_separator;
  return text;
}

std::string NativePath(std::string relative) {
  for (char& c : relative) {
    if (c == '/') c = static_cast<char>(std::filesystem::path::preferred_separator);
  }
  return relative;
}

}  // namespace soranix::platform
