/*
 * Reads a file as raw bytes through one fixed buffer and hands each filled part to a callback. The
 * whole-file form is built on the piecewise one, with a callback that appends to a string, so
 * opening, the modification time and error reporting are handled in one place.
 */
#include "text/file_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "text/platform.h"

namespace soranix {

Status ReadFilePieces(const std::string& path, const std::function<void(std::string_view piece)>& take, std::int64_t* modifiedNs) {
  std::FILE* file = platform::OpenForReading(path);
  if (file == nullptr) return Failure{"Cannot open file \"" + path + "\". " + std::strerror(errno)};
  // Asked of the open stream, not of the path, so the time belongs to the file being read even if
  // the path is replaced meanwhile.
  if (modifiedNs != nullptr) *modifiedNs = platform::ModifiedNs(file);
  std::vector<char> buffer(std::size_t{1} << 20);
  std::string error;
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
    if (n > 0) take(std::string_view(buffer.data(), n));
    // Only a full buffer means that more may follow. A file of exactly 1 MiB takes a second read,
    // which returns 0 and ends the loop without another call of `take`.
    if (n == buffer.size()) continue;
    // A directory opens on POSIX and fails here.
    if (std::ferror(file) != 0) error = "Cannot read file \"" + path + "\". " + std::strerror(errno);
    break;
  }
  std::fclose(file);
  if (!error.empty()) return Failure{std::move(error)};
  return {};
}

Result<std::string> ReadWholeFile(const std::string& path, std::int64_t* modifiedNs) {
  std::string bytes;
  // Read into room of the file's size: a large file is not copied at every doubling.
  std::error_code unknownSize;
  // The size is only a hint; without it the string simply grows.
  if (const auto size = std::filesystem::file_size(platform::PathOf(path), unknownSize); !unknownSize) {
    bytes.reserve(static_cast<std::size_t>(size));
  }
  if (Status read = ReadFilePieces(
          path, [&](std::string_view piece) { bytes.append(piece); }, modifiedNs);
      !read) {
    return Failure{read.error()};
  }
  return bytes;
}

}  // namespace soranix
