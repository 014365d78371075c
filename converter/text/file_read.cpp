#include "text/file_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "text/platform.h"

namespace soranix {

Result<std::string> ReadWholeFile(const std::string& path, std::int64_t* modifiedNs) {
  std::string bytes;
  std::FILE* file = platform::OpenForReading(path);
  if (file == nullptr) return Failure{"Cannot open file \"" + path + "\". " + std::strerror(errno)};
  if (modifiedNs != nullptr) *modifiedNs = platform::ModifiedNs(file);
  // Read into room of the file's size: a large file is not copied at every doubling.
  std::error_code unknownSize;
  if (const auto size = std::filesystem::file_size(platform::PathOf(path), unknownSize); !unknownSize) {
    bytes.reserve(static_cast<std::size_t>(size));
  }
  char buffer[1 << 16];
  std::string error;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    bytes.append(buffer, n);
    if (n == sizeof buffer) continue;
    // A directory opens on POSIX and fails here.
    if (std::ferror(file) != 0) error = "Cannot read file \"" + path + "\". " + std::strerror(errno);
    break;
  }
  std::fclose(file);
  if (!error.empty()) return Failure{std::move(error)};
  return bytes;
}

}  // namespace soranix
