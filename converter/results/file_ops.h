#pragma once
// File operations that never leave a half-written or missing file behind.

#include <string>
#include <string_view>

namespace soranix::fileops {

// Writes `bytes` to a new file in the target's folder, flushes it to disk and renames it over
// `path`; the target keeps its permissions. On failure the target is as it was and the
// returned text holds the system's message; empty on success.
std::string WriteWhole(const std::string& path, std::string_view bytes);

// Copies `from` to `to` the same way (the copy replaces `to` only when complete).
std::string CopyWhole(const std::string& from, const std::string& to);

// A new empty file beside `near` with a unique name; empty when none could be made.
std::string UniqueFileBeside(const std::string& near);

// Reads a whole file; empty error on success.
std::string ReadWhole(const std::string& path, std::string& bytes);

// Whether two paths name the same file: the same canonical path, or the same file reached
// through a link, a hard link or another spelling.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace soranix::fileops
