/*
 * Writes, copies, renames and compares files. The writing functions fill a platform::NewFile, sync
 * and close it, and call Keep only when everything has worked. WriteWhole fills a temporary file
 * beside the target and renames it over the target, while WriteNew and CopyNew create the final
 * name directly and exclusively.
 */
#include "text/file_ops.h"

#include <filesystem>

#include "text/platform.h"

namespace soranix::fileops {

namespace fs = std::filesystem;

Status WriteWhole(const std::string& path, std::string_view bytes, const StepDone& stepDone) {
  platform::NewFile file(path, platform::NewFile::Kind::TemporaryBeside);
  file.Write(bytes);
  file.CopyPermissionsFrom(path);
  file.Sync();
  if (!file.Close()) return Failure{file.Error()};
  if (stepDone) stepDone("written");
  // Renaming comes after the sync and close, as an incomplete file could otherwise take the place
  // of the old content.
  if (Status renamed = platform::RenameOver(file.Path(), path); !renamed) return renamed;
  file.Keep();
  if (stepDone) stepDone("replaced");
  return {};
}

Status WriteNew(const std::string& path, std::string_view bytes, std::int64_t modifiedNs, bool* exists) {
  platform::NewFile file(path, platform::NewFile::Kind::Exclusive);
  if (exists != nullptr) *exists = file.AlreadyExists();
  file.Write(bytes);
  // Set after the write, because writing changes the modification time.
  file.SetModifiedNs(modifiedNs);
  file.Sync();
  if (!file.Close()) return Failure{file.Error()};
  file.Keep();
  return {};
}

Status CopyNew(const std::string& from, const std::string& to) {
  std::FILE* source = platform::OpenForReading(from);
  if (source == nullptr) return Failure{"Cannot open \"" + from + "\""};
  platform::NewFile file(to, platform::NewFile::Kind::Exclusive);
  std::string error;
  char buffer[1 << 16];
  while (file.Error().empty()) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, source);
    if (n > 0) file.Write(std::string_view(buffer, n));
    // A short read means the end or an error, which ferror tells apart below. A file of exactly
    // 65536 bytes takes a second read that returns 0.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(source) != 0) error = "Cannot read \"" + from + "\"";
  std::fclose(source);
  file.Sync();
  // Close runs in any case, but an earlier read error stays the one reported.
  if (!file.Close() && error.empty()) error = file.Error();
  if (!error.empty()) return Failure{std::move(error)};
  file.Keep();
  return {};
}

Status ReplaceFile(const std::string& from, const std::string& to) { return platform::RenameOver(from, to); }

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  const fs::path pathA = platform::PathOf(a);
  const fs::path pathB = platform::PathOf(b);
  if (fs::weakly_canonical(pathA, error) == fs::weakly_canonical(pathB, error) && !error) return true;
  // Hard links have different canonical paths, so the file system is asked too; a missing file or
  // an error here counts as not the same.
  return fs::exists(pathA, error) && fs::exists(pathB, error) && fs::equivalent(pathA, pathB, error) && !error;
}

}  // namespace soranix::fileops
