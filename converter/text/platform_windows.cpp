// The platform functions on Windows: wide-character paths, Win32 file calls.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <chrono>
#include <random>
#include <thread>

#include "text/platform.h"

namespace soranix::platform {

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& utf8) { return PathOf(utf8).wstring(); }

std::string Utf8(const wchar_t* text, int length) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
  if (length == 0) return {};
  // The first call only measures and the second fills. With an explicit length no terminator is
  // counted or written.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, hence the LocalFree below. IGNORE_INSERTS leaves placeholders
  // such as %1 as they are, since no arguments are passed for them.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? Utf8(buffer, static_cast<int>(length)) : std::string();
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) text.pop_back();
  // A code without a system text still gives a message, for example "error 12345".
  return text.empty() ? "error " + std::to_string(code) : text;
}

// GetLastError() is evaluated at each call, so this must follow the failed call directly;
// otherwise pass a code saved earlier.
std::string SystemError(const std::string& what, const std::string& path, DWORD code = GetLastError()) {
  return what + " \"" + path + "\": " + ErrorText(code);
}

// FILETIME counts 100 ns steps from 1601; the core counts nanoseconds from 1970.
constexpr std::int64_t kEpochDifference = 116444736000000000;

std::int64_t Nanoseconds(const FILETIME& time) {
  const std::int64_t ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // Subtract before multiplying: a present-day count from 1601 times 100 does not fit in 64 bits.
  // One tick after the 1970 epoch gives 100.
  return (ticks - kEpochDifference) * 100;
}

FILETIME FileTime(std::int64_t nanoseconds) {
  // Steps finer than 100 ns are lost: 250 ns becomes 2 ticks and reads back as 200.
  const std::uint64_t ticks = static_cast<std::uint64_t>(nanoseconds / 100 + kEpochDifference);
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

HANDLE CreateNew(const std::string& path) {
  // CREATE_NEW fails when the name exists, in one step with the creation. Others may read the file
  // while it is open but not write, rename or delete it, so the handle must be closed before the
  // file is renamed.
  return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string RandomSuffix() {
  // One generator per thread, so no lock is needed. The process id and tick count are mixed in so
  // that the seed does not hang on random_device alone.
  static thread_local std::mt19937 random(std::random_device{}() ^ GetCurrentProcessId() ^ static_cast<unsigned>(GetTickCount64()));
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(6, '0');
  for (char& c : suffix) c = kDigits[random() % 36];
  return suffix;
}

}  // namespace

std::string ExecutableDirectory() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return Utf8Of(fs::current_path()) + "\\";
    // A name that does not fit is cut and the returned length equals the buffer size, so only a
    // smaller length proves the name complete. Otherwise the buffer doubles, from 260 to 520 and
    // so on.
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  std::string text = Utf8Of(fs::path(name).parent_path());
  // The root of a drive, "C:\", already ends in a separator.
  if (text.empty() || text.back() != '\\') text += '\\';
  return text;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  // Splits the system's wide command line anew, because `argv` has already lost characters that
  // the ANSI code page lacks.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // A different count means that the two lists do not correspond, so `argv` is used as it came.
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i], static_cast<int>(wcslen(wide[i]))));
  // The array and its strings are one block, freed by one call.
  LocalFree(wide);
  return arguments;
}

void SetBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

std::tm LocalTime(std::time_t time) {
  std::tm local{};
  // Microsoft's localtime_s takes the result first, the reverse of localtime_r.
  localtime_s(&local, &time);
  return local;
}

// The "b" turns off newline translation and the reading of Ctrl-Z as the end of the file.
std::FILE* OpenForReading(const std::string& path) { return _wfopen(Wide(path).c_str(), L"rb"); }

std::optional<std::int64_t> ModifiedNs(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return Nanoseconds(data.ftLastWriteTime);
}

std::int64_t ModifiedNs(std::FILE* open) {
  FILETIME written{};
  // The handle still belongs to the stream and must not be closed here.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open)));
  if (handle == INVALID_HANDLE_VALUE || !GetFileTime(handle, nullptr, nullptr, &written)) return 0;
  return Nanoseconds(written);
}

NewFile::NewFile(const std::string& path, Kind kind) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (kind == Kind::Exclusive) {
    path_ = path;
    handle = CreateNew(path_);
    if (handle == INVALID_HANDLE_VALUE) {
      // Taken before any other call can replace it; both the test and the message use it.
      const DWORD code = GetLastError();
      exists_ = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
      error_ = SystemError("Cannot create", path_, code);
      return;
    }
  } else {
    const fs::path target = PathOf(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string name = ".";
    name += Utf8Of(target.filename());
    name += '.';
    // Everything before this position stays the same, and each attempt replaces only what follows:
    // ".a.csv." plus six new characters.
    const std::size_t suffixAt = name.size();
    DWORD code = ERROR_FILE_EXISTS;
    // Only a name clash is worth another name. Any other error, such as a missing folder, ends the
    // loop at once, and so do 100 clashes.
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE && code == ERROR_FILE_EXISTS; ++attempt) {
      name.replace(suffixAt, std::string::npos, RandomSuffix());
      path_ = Utf8Of(folder / PathOf(name));
      handle = CreateNew(path_);
      code = GetLastError();
    }
    if (handle == INVALID_HANDLE_VALUE) {
      error_ = SystemError("Cannot create a file in", Utf8Of(folder), code);
      // The last name tried was not created by this object, so it is not offered through Path().
      path_.clear();
      return;
    }
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  created_ = true;
}

NewFile::~NewFile() {
  // -1 is INVALID_HANDLE_VALUE as an integer, and also what `handle_` holds before opening and
  // after Close().
  if (handle_ != -1) CloseHandle(Handle(handle_));
  // Must come after CloseHandle: the file was opened without sharing deletion, so it cannot be
  // deleted while the handle is open.
  if (created_ && !keep_) DeleteFileW(Wide(path_).c_str());
}

bool NewFile::Fail(const std::string& what) {
  if (error_.empty()) error_ = SystemError(what, path_);
  return false;
}

bool NewFile::Write(std::string_view bytes) {
  if (!error_.empty()) return false;
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits, so long input goes in parts of at most 1 GiB: 2.5 GiB takes at
    // least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(Handle(handle_), bytes.data(), chunk, &written, nullptr)) return Fail("Cannot write");
    bytes.remove_prefix(written);
  }
  return true;
}

bool NewFile::SetModifiedNs(std::int64_t modifiedNs) {
  if (!error_.empty()) return false;
  const FILETIME written = FileTime(modifiedNs);
  // The null pointers leave the creation and access times unchanged.
  return SetFileTime(Handle(handle_), nullptr, nullptr, &written) || Fail("Cannot set the time of");
}

// Copies nothing here; the result only passes on whether an earlier step failed.
bool NewFile::CopyPermissionsFrom(const std::string&) { return error_.empty(); }

bool NewFile::Sync() {
  if (!error_.empty()) return false;
  return FlushFileBuffers(Handle(handle_)) || Fail("Cannot write");
}

bool NewFile::Close() {
  if (handle_ == -1) return error_.empty();
  const HANDLE handle = Handle(handle_);
  // Cleared first, so the destructor cannot close the same handle a second time.
  handle_ = -1;
  if (!CloseHandle(handle)) Fail("Cannot write");
  return error_.empty();
}

Status RenameOver(const std::string& from, const std::string& to) {
  // One rename on the volume (not ReplaceFileW, which can leave the target missing when it
  // fails half-way). A virus scanner or an indexer may hold the target for a moment.
  const std::wstring source = Wide(from);
  const std::wstring target = Wide(to);
  DWORD code = ERROR_SUCCESS;
  // Each of the 20 attempts that is refused waits 50 ms, so a target that stays locked or
  // forbidden costs about one second before the error. Errors other than these two end the loop at
  // once.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    code = GetLastError();
    if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Failure{SystemError("Cannot replace", to, code)};
}

void SyncFolder(const std::string&) {}

Result<LinkResult> HardLink(const std::string& from, const std::string& to) {
  // CreateHardLinkW takes the new name first, the reverse of this function's order.
  if (CreateHardLinkW(Wide(to).c_str(), Wide(from).c_str(), nullptr)) return LinkResult::Linked;
  const DWORD code = GetLastError();
  switch (code) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return LinkResult::Exists;
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_TOO_MANY_LINKS:
    case ERROR_CALL_NOT_IMPLEMENTED:
    // A refusal is reported as Unsupported too, so the caller sees it as a link that cannot be
    // made here, not as an error.
    case ERROR_ACCESS_DENIED:
      return LinkResult::Unsupported;
    default:
      return Failure{"Cannot link \"" + from + "\" to \"" + to + "\": " + ErrorText(code)};
  }
}

void CopyPermissions(const std::string&, const std::string&) {}

void ReturnFreedMemory() {}

}  // namespace soranix::platform
