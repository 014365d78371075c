#pragma once
// File operations that never leave a half-written or missing file behind.

#include <cstdint>
#include <string>
#include <string_view>

namespace soranix::fileops {

// Writes `bytes` to a new file in the target's folder, flushes it to disk and renames it over
// `path`; the target keeps its permissions. On failure the target is as it was and the
// returned text holds the system's message; empty on success.
std::string WriteWhole(const std::string& path, std::string_view bytes);

// Writes `bytes` to a new file at `path` that must not exist yet (never replacing anything),
// with the given modification time; flushed to disk. Empty error on success.
std::string WriteNew(const std::string& path, std::string_view bytes, std::int64_t modifiedNs);

// Tests: called with the name of each step of replacing a file ("written": the new file is
// complete beside the target; "replaced": it has taken the target's name) and of an
// overwrite ("backup": the backup is in place), so that a test can end the process there.
void SetStepHook(void (*hook)(const char* step));
void Step(const char* step);

// Whether two paths name the same file: the same canonical path, or the same file reached
// through a link, a hard link or another spelling.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace soranix::fileops
