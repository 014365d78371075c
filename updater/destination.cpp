#include "destination.h"

#include <string>
#include <system_error>

#include "text/sjis.h"

namespace tornel {

namespace {

// True when path is folder or lies below it; both are absolute and canonical.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the empty last element of a folder written with a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> ResolveDestination(const std::filesystem::path& folder, std::string_view name) {
  bool exact = false;
  // In UTF-8 a byte 0x5C is always a backslash of its own, never part of another character.
  std::string relative = soranix::sjis::ToUtf8(name, &exact);
  if (!exact || relative.empty()) return std::nullopt;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  if (relative.front() == '/' || relative.back() == '/' || relative.find(':') != std::string::npos) return std::nullopt;

  std::filesystem::path path;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string step = relative.substr(start, end - start);
    if (step == "..") return std::nullopt;
    if (!step.empty() && step != ".") path /= step;
    start = end + 1;
  }
  if (path.empty()) return std::nullopt;

  std::error_code error;
  const auto realFolder = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  const auto target = realFolder / path;
  // Resolves every link on the existing part of the path, the file itself included.
  const auto realTarget = std::filesystem::weakly_canonical(target, error);
  if (error || realTarget == realFolder || !IsInside(realTarget, realFolder)) return std::nullopt;
  return target;
}

}  // namespace tornel
