#include "results/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace soranix::fileops {

namespace fs = std::filesystem;

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

}  // namespace

std::string WriteWhole(const std::string& path, std::string_view bytes) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return SystemError("Cannot create a file in", folder.string());

  std::string error;
  std::size_t written = 0;
  while (written < bytes.size() && error.empty()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = SystemError("Cannot write", path);
    else written += static_cast<std::size_t>(n);
  }
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) {
    fchmod(fd, existing.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  if (error.empty() && fsync(fd) != 0) error = SystemError("Cannot write", path);
  if (close(fd) != 0 && error.empty()) error = SystemError("Cannot write", path);
  if (error.empty() && rename(temporary.c_str(), path.c_str()) != 0) error = SystemError("Cannot replace", path);
  if (!error.empty()) unlink(temporary.c_str());
  return error;
}

std::string ReadWhole(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError("Cannot open file", path);
  struct stat info {};
  if (fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  std::string error;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = SystemError("Cannot read file", path);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return error;
}

std::string CopyWhole(const std::string& from, const std::string& to) {
  std::string bytes;
  if (std::string error = ReadWhole(from, bytes); !error.empty()) return error;
  std::string error = WriteWhole(to, bytes);
  if (error.empty()) {
    // A new file takes the source's permissions.
    struct stat info {};
    if (stat(from.c_str(), &info) == 0) chmod(to.c_str(), info.st_mode & 07777);
  }
  return error;
}

std::string UniqueFileBeside(const std::string& near) {
  std::string name = near + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  close(fd);
  return name;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error) && !error) return true;
  return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error) && !error;
}

}  // namespace soranix::fileops
