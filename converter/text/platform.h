#pragma once
// The few things the converter asks of the operating system outside Qt, each behind one small
// function with a POSIX and a Windows implementation (platform_posix.cpp, platform_windows.cpp).
// Paths are UTF-8 text everywhere in the core; only these functions turn them into the
// system's own form. Errors come back as the system's message in UTF-8, never as errno.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"

namespace soranix::platform {

// The folder of the running executable, with a trailing separator.
std::string ExecutableDirectory();

// A relative path written with "/" in the native form.
std::string NativePath(std::string relative);

// A UTF-8 path as the standard library's path, and back.
std::filesystem::path PathOf(std::string_view utf8);
std::string Utf8Of(const std::filesystem::path& path);

// The command line's arguments in UTF-8 (Windows passes them in the ANSI code page).
std::vector<std::string> Arguments(int argc, char** argv);

// Makes a standard stream pass bytes as they are (Windows would turn "\n" into "\r\n").
void SetBinaryMode(std::FILE* stream);

// The local calendar time of `time`.
std::tm LocalTime(std::time_t time);

// Opens a file for reading bytes; nullptr with errno set when it cannot.
std::FILE* OpenForReading(const std::string& path);

// The modification time of a file, in nanoseconds since the epoch.
std::optional<std::int64_t> ModifiedNs(const std::string& path);
std::int64_t ModifiedNs(std::FILE* open);

// A file being written: created new (never replacing anything), or as a temporary file with a
// unique name beside a target. Closes (and, unless kept, removes a temporary) on destruction.
class NewFile {
 public:
  enum class Kind {
    Exclusive,        // exactly `path`; fails with AlreadyExists() when it exists
    TemporaryBeside,  // a hidden unique name in the folder of `path`
  };
  NewFile(const std::string& path, Kind kind);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  const std::string& Path() const { return path_; }
  bool AlreadyExists() const { return exists_; }
  const std::string& Error() const { return error_; }

  // Each returns false with Error() set; an earlier failure makes them do nothing.
  bool Write(std::string_view bytes);
  bool SetModifiedNs(std::int64_t modifiedNs);
  bool CopyPermissionsFrom(const std::string& path);  // a new file takes the default ones otherwise
  bool Sync();                                        // on the disk, not only in the cache
  bool Close();

  // The file stays: it is complete, or a temporary one has been renamed away. Without this
  // the destructor removes a file it created.
  void Keep() { keep_ = true; }

 private:
  bool Fail(const std::string& what);

  std::string path_;
  std::string error_;
  bool exists_ = false;
  bool created_ = false;
  bool keep_ = false;
  std::intptr_t handle_ = -1;  // a POSIX descriptor or a Windows HANDLE
};

// Puts `from` in the place of `to` in one step: a reader sees the old file or the new one,
// never a mix or none, and a crash leaves one of them. The rename is on the disk when this
// returns. On failure both files are as they were.
Status RenameOver(const std::string& from, const std::string& to);

// Makes the names created or renamed in a folder survive a power cut (nothing to do on Windows,
// whose renames are written through).
void SyncFolder(const std::string& folder);

// A second name for an existing file; a failure other than these is an error.
enum class LinkResult {
  Linked,
  Exists,       // `to` exists already; nothing was changed
  Unsupported,  // the file system has no hard links here (another device, FAT, too many links)
};
Result<LinkResult> HardLink(const std::string& from, const std::string& to);

// Gives `to` the permission bits of `from` (POSIX; Windows files take their folder's).
void CopyPermissions(const std::string& from, const std::string& to);

// Gives memory the program freed back to the system, where the allocator keeps it otherwise
// (glibc keeps each thread's freed memory for that thread): for a step after which much was freed.
void ReturnFreedMemory();

}  // namespace soranix::platform
