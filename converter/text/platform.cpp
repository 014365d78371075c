/*
 * Converts paths between UTF-8 text, the library's path type and the native separator.
 */
#include "text/platform.h"

// What every system does the same way.

namespace soranix::platform {

std::string NativePath(std::string relative) {
  for (char& c : relative) {
    // On Windows "a/b" becomes "a\b"; on POSIX nothing changes.
    if (c == '/') c = static_cast<char>(std::filesystem::path::preferred_separator);
  }
  return relative;
}

std::filesystem::path PathOf(std::string_view utf8) {
  // The char8_t view marks the bytes as UTF-8; Windows would read plain char in the ANSI code
  // page.
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace soranix::platform
