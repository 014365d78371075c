/*
 * Writes files so that a failure is reported as text, with an empty string meaning success.
 * Replacing goes through a temporary file that is flushed and then renamed over the target, so the
 * target's name leads to either the old or the new content. Creating refuses an existing path and
 * removes its own file on failure. A hook can observe the steps of a replacement.
 */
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

// Reads errno, so call it straight after the failing call, before another can change it.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

std::string WriteAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked: if 4 of 10 go out, the next round sends 6 from offset
    // 4.
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError("Cannot write", path);
    written += static_cast<std::size_t>(n);
  }
  return {};
}

// A rename is on disk only once its folder is.
void SyncFolder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string WriteWhole(const std::string& path, std::string_view bytes) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary shares the target's folder because rename cannot cross file systems. mkstemp
  // fills in the XXXXXX in place.
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return SystemError("Cannot create a file in", folder.string());

  std::string error = WriteAll(fd, bytes, path);
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) {
    // mkstemp creates the file for its owner only, so the old file's permissions are carried over
    // before the rename.
    fchmod(fd, existing.st_mode & 07777);
  } else {
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives a new
    // file mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  // The content must be flushed before the rename, or a crash could leave the new name on
  // incomplete data.
  if (error.empty() && fsync(fd) != 0) error = SystemError("Cannot write", path);
  if (close(fd) != 0 && error.empty()) error = SystemError("Cannot write", path);
  if (error.empty()) Step("written");
  if (error.empty() && rename(temporary.c_str(), path.c_str()) != 0) error = SystemError("Cannot replace", path);
  if (!error.empty()) {
    unlink(temporary.c_str());
    return error;
  }
  SyncFolder(folder);
  Step("replaced");
  return error;
}

std::string WriteNew(const std::string& path, std::string_view bytes, std::int64_t modifiedNs) {
  const mode_t mask = umask(0);
  umask(mask);
  // O_EXCL makes an existing path fail here, so the unlink below can only follow a file this call
  // created.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & ~mask);
  if (fd < 0) return SystemError("Cannot create", path);
  std::string error = WriteAll(fd, bytes, path);
  // The access time stays as it is. 1500000000 ns splits into 1 s and 500000000 ns.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(modifiedNs / 1000000000), static_cast<long>(modifiedNs % 1000000000)}};
  if (error.empty() && futimens(fd, times) != 0) error = SystemError("Cannot set the time of", path);
  if (error.empty() && fsync(fd) != 0) error = SystemError("Cannot write", path);
  if (close(fd) != 0 && error.empty()) error = SystemError("Cannot write", path);
  if (!error.empty()) unlink(path.c_str());
  return error;
}

namespace {
void (*stepHook)(const char*) = nullptr;
}  // namespace

void SetStepHook(void (*hook)(const char* step)) { stepHook = hook; }

void Step(const char* step) {
  if (stepHook != nullptr) stepHook(step);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error) && !error) return true;
  // Hard links have different paths but are one file, which equivalent detects; it needs both to
  // exist.
  return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error) && !error;
}

}  // namespace soranix::fileops
