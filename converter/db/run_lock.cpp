#include "db/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace soranix::db {

namespace {

int OpenLockFile(const std::string& path) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// A lock file in the temporary folder, named after the database file, for a database folder
// the user cannot write to.
std::string FallbackPathFor(const std::string& databaseFile) {
  std::error_code ignored;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(databaseFile, ignored);
  if (canonical.empty()) canonical = databaseFile;
  const std::size_t key = std::hash<std::string>{}(canonical.string());
  return (std::filesystem::temp_directory_path(ignored) / ("soranix-" + std::to_string(key) + ".lock")).string();
}

}  // namespace

RunLock::~RunLock() { ::close(descriptor_); }  // closing the file releases the lock

std::string RunLock::LockPathFor(const std::string& databaseFile) { return databaseFile + ".lock"; }

std::unique_ptr<RunLock> RunLock::TryAcquire(const std::string& databaseFile) {
  const std::string path = LockPathFor(databaseFile);
  int descriptor = OpenLockFile(path);
  if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    descriptor = OpenLockFile(FallbackPathFor(databaseFile));
  }
  if (descriptor < 0) {
    throw std::runtime_error("作業用データベースのロックファイル「" + path + "」を作成できません (" + std::strerror(errno) + ")");
  }
  int result;
  do {
    result = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) return nullptr;
    throw std::runtime_error("作業用データベースのロックファイル「" + path + "」をロックできません (" + std::strerror(error) + ")");
  }
  return std::unique_ptr<RunLock>(new RunLock(descriptor));
}

std::string RunBusyMessage() {
  return "別のコンバートが同じ作業用データベースを使用中です。"
         "そちらの処理が終わってから、もう一度「コンバート開始」を実行してください。";
}

}  // namespace soranix::db
