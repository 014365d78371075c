// The platform functions on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/platform.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace soranix::platform {

namespace fs = std::filesystem;

namespace {

// The default argument is evaluated at each call, so it picks up the errno of the system call that
// has just failed. Pass a saved value when other calls come in between.
std::string SystemError(const std::string& what, const std::string& path, int error = errno) {
  return what + " \"" + path + "\": " + std::strerror(error);
}

std::int64_t Nanoseconds(const struct stat& info) {
  // Widened before the multiplication, so a 32-bit time_t cannot overflow: 1 s and 5 ns give
  // 1000000005.
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

mode_t DefaultMode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666 &
  // ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string ExecutableDirectory() {
  std::error_code error;
#if defined(__linux__)
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
#else
  fs::path exe;
  error = std::make_error_code(std::errc::not_supported);
#endif
  // Falls back to the current folder when the link to the executable cannot be read.
  fs::path dir = error ? fs::current_path() : exe.parent_path();
  std::string text = dir.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void SetBinaryMode(std::FILE*) {}

std::tm LocalTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

std::FILE* OpenForReading(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of programs started with exec.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  // After a successful fdopen the stream owns the descriptor and fclose closes it; only a failure
  // leaves it to be closed here.
  if (file == nullptr) close(fd);
  return file;
}

std::optional<std::int64_t> ModifiedNs(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return Nanoseconds(info);
}

std::int64_t ModifiedNs(std::FILE* open) {
  struct stat info {};
  // A failure gives 0 here, where the overload taking a path gives nullopt.
  if (fstat(fileno(open), &info) != 0) return 0;
  return Nanoseconds(info);
}

NewFile::NewFile(const std::string& path, Kind kind) {
  if (kind == Kind::Exclusive) {
    path_ = path;
    // O_EXCL makes the check and the creation one step, so two programs cannot both create the
    // file.
    handle_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, DefaultMode());
    // Stays false after a failure, so the destructor never unlinks a file that was there before.
    created_ = handle_ >= 0;
    if (!created_) {
      exists_ = errno == EEXIST;
      Fail("Cannot create");
    }
    return;
  }
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // For "out/a.csv" the pattern is "out/.a.csv.XXXXXX". Staying in the target's folder keeps a
  // later rename on the same file system.
  path_ = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp writes the chosen name over the six X in place, so `path_` then holds the real one.
  handle_ = mkstemp(path_.data());
  if (handle_ < 0) {
    error_ = SystemError("Cannot create a file in", folder.string());
    return;
  }
  created_ = true;
  // mkstemp makes a private file; a new file gets what the user's umask gives.
  fchmod(static_cast<int>(handle_), DefaultMode());
}

NewFile::~NewFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  // Closing does not clear `created_`: a file that was written and closed is still removed unless
  // Keep() was called.
  if (created_ && !keep_) unlink(path_.c_str());
}

bool NewFile::Fail(const std::string& what) {
  // The first error is kept, since later ones may only follow from it. The result is false so that
  // callers can write `call || Fail(...)`.
  if (error_.empty()) error_ = SystemError(what, path_);
  return false;
}

bool NewFile::Write(std::string_view bytes) {
  if (!error_.empty()) return false;
  std::size_t written = 0;
  // write may take fewer bytes than offered: of 10 bytes it may take 4, and the next round offers
  // the other 6. An interrupted call is repeated from the same place, and empty input succeeds
  // without a call.
  while (written < bytes.size()) {
    const ssize_t n = write(static_cast<int>(handle_), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("Cannot write");
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool NewFile::SetModifiedNs(std::int64_t modifiedNs) {
  if (!error_.empty()) return false;
  // The access time is left alone. 1500000000 ns splits into 1 s and 500000000 ns.
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(modifiedNs / 1000000000), static_cast<long>(modifiedNs % 1000000000)}};
  return futimens(static_cast<int>(handle_), times) == 0 || Fail("Cannot set the time of");
}

bool NewFile::CopyPermissionsFrom(const std::string& path) {
  if (!error_.empty()) return false;
  struct stat info {};
  // When the source cannot be examined, the file keeps its default permissions and this counts as
  // success.
  if (stat(path.c_str(), &info) != 0) return true;
  // The mask drops the file type from st_mode and keeps the permission, setuid, setgid and sticky
  // bits.
  return fchmod(static_cast<int>(handle_), info.st_mode & 07777) == 0 || Fail("Cannot set the permissions of");
}

bool NewFile::Sync() {
  if (!error_.empty()) return false;
  return fsync(static_cast<int>(handle_)) == 0 || Fail("Cannot write");
}

bool NewFile::Close() {
  if (handle_ < 0) return error_.empty();
  const int fd = static_cast<int>(handle_);
  // Cleared before closing, so neither a second Close() nor the destructor closes the number
  // again, which may belong to another file by then.
  handle_ = -1;
  // Some file systems report a failed write only at close, so the result counts.
  if (close(fd) != 0) Fail("Cannot write");
  return error_.empty();
}

Status RenameOver(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return Failure{SystemError("Cannot replace", to)};
  const fs::path target(to);
  // A rename changes the folder, so it is the folder that must be synced. A bare name such as
  // "a.csv" lies in ".".
  SyncFolder(target.has_parent_path() ? target.parent_path().string() : std::string("."));
  return {};
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: a folder that cannot be opened is left unsynced and nothing is reported.
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

Result<LinkResult> HardLink(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return LinkResult::Linked;
  // Saved at once, because building the message below could change errno.
  const int reason = errno;
  if (reason == EEXIST) return LinkResult::Exists;
  if (reason == EPERM || reason == EXDEV || reason == ENOTSUP || reason == EMLINK || reason == ENOSYS)
    return LinkResult::Unsupported;
  return Failure{"Cannot link \"" + from + "\" to \"" + to + "\": " + std::strerror(reason)};
}

void CopyPermissions(const std::string& from, const std::string& to) {
  struct stat info {};
  if (stat(from.c_str(), &info) == 0) chmod(to.c_str(), info.st_mode & 07777);
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
  // The 0 asks for no spare room to be kept at the top of the heap.
  malloc_trim(0);
#endif
}

}  // namespace soranix::platform
