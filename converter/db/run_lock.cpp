/*
 * Keeps two runs off one work database with flock on a lock file, and lets a refused run learn who
 * is in the way. TryAcquire opens the file, takes the lock without waiting and then writes who
 * holds it; the returned object owns the descriptor, so the lock lasts as long as that object.
 * OtherRun looks for the lock file, probes the lock and reads those lines back, and RunBusyMessage
 * turns them into the text for the user.
 */
#include "db/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace soranix::db {

namespace {

int OpenLockFile(const std::string& path) {
  int descriptor;
  do {
    // O_CLOEXEC keeps the descriptor out of programs this one executes; an inherited copy would
    // hold the lock after this run let go.
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// A lock file in the temporary folder, named after the database file, for a database folder
// the user cannot write to.
std::string FallbackPathFor(const std::string& databaseFile) {
  std::error_code ignored;
  // Different spellings of one path should give the same key; when the path cannot be resolved,
  // the text as passed is hashed instead.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(databaseFile, ignored);
  if (canonical.empty()) canonical = databaseFile;
  const std::size_t key = std::hash<std::string>{}(canonical.string());
  return (std::filesystem::temp_directory_path(ignored) / ("soranix-" + std::to_string(key) + ".lock")).string();
}

std::string LockFileFor(const std::string& databaseFile) {
  const std::string path = RunLock::LockPathFor(databaseFile);
  std::error_code ignored;
  if (std::filesystem::exists(path, ignored)) return path;
  return FallbackPathFor(databaseFile);
}

// Three lines: the program, its process number and when it took the lock. A failure to write
// them leaves the lock as good as it is; the refusal of another run then names no one.
void DescribeHolder(int descriptor) {
  char time[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) std::strftime(time, sizeof time, "%Y/%m/%d %H:%M", &local);
  const std::string text = std::string(program_invocation_short_name) + "\n" + std::to_string(::getpid()) + "\n" + time + "\n";
  // Cleared first, or a shorter text would leave the end of an earlier holder's lines behind it.
  if (::ftruncate(descriptor, 0) != 0) return;
  if (::pwrite(descriptor, text.data(), text.size(), 0) < 0) return;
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
    // Saved because close may change errno, which tells a busy lock from a real failure.
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) return nullptr;
    throw std::runtime_error("作業用データベースのロックファイル「" + path + "」をロックできません (" + std::strerror(error) + ")");
  }
  // Written only with the lock in hand, so a refused run does not overwrite the holder's lines.
  DescribeHolder(descriptor);
  return std::unique_ptr<RunLock>(new RunLock(descriptor));
}

std::optional<RunHolder> RunLock::OtherRun(const std::string& databaseFile) {
  const std::string path = LockFileFor(databaseFile);
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return std::nullopt;  // no lock file: no run has ever held it
  int result;
  do {
    // A shared lock is refused while another descriptor holds the exclusive one; if it is granted,
    // closing gives it back.
    result = ::flock(descriptor, LOCK_SH | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0 || errno != EWOULDBLOCK) {
    ::close(descriptor);
    return std::nullopt;
  }
  char buffer[512];
  // A failed read gives -1, so the loop below takes nothing and the holder comes back with empty
  // fields: held, but by an unknown run.
  const ssize_t size = ::pread(descriptor, buffer, sizeof buffer, 0);
  ::close(descriptor);
  RunHolder holder;
  std::string* fields[] = {&holder.program, &holder.process, &holder.started};
  std::size_t field = 0;
  for (ssize_t i = 0; i < size && field < 3; ++i) {
    if (buffer[i] == '\n') {
      ++field;
    } else {
      fields[field]->push_back(buffer[i]);
    }
  }
  return holder;
}

std::string RunBusyMessage(const std::optional<RunHolder>& holder) {
  std::string who = "別のコンバート";
  // Without a program name the process number and start are left out too.
  if (holder && !holder->program.empty()) {
    who += "（" + holder->program + "、プロセス番号 " + holder->process;
    if (!holder->started.empty()) who += "、" + holder->started + " 開始";
    who += "）";
  }
  return who +
         "が同じ作業用データベースを使用中です。\n"
         "そちらの処理が終わるのを待つか、そちらを中止してから、もう一度実行してください。";
}

}  // namespace soranix::db
