#pragma once
// File operations that never leave a half-written or missing file behind.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text/result.h"

namespace soranix::fileops {

// Paths are UTF-8. A failure's message is the system's.

// Told the name of each step of replacing a file as it is done ("written": the new file is
// complete beside the target; "replaced": it has taken the target's name), for a caller that
// has to know where an operation stood, such as a test that ends the process there.
using StepDone = std::function<void(const char* step)>;

// The one way a file is replaced: writes `bytes` to a new file in the target's folder, flushes
// it to disk and renames it over `path` in one step; the target keeps its permissions. On
// failure the target is as it was.
Status WriteWhole(const std::string& path, std::string_view bytes, const StepDone& stepDone = {});

// Writes `bytes` to a new file at `path` that must not exist yet (never replacing anything),
// with the given modification time; flushed to disk. `exists` (when given) tells whether it
// failed because `path` exists.
Status WriteNew(const std::string& path, std::string_view bytes, std::int64_t modifiedNs, bool* exists = nullptr);

// A complete copy of `from` as the new file `to` (which must not exist), flushed to disk: for
// callers that keep such copies beside their targets and rename them later with ReplaceFile.
Status CopyNew(const std::string& from, const std::string& to);

// Renames `from` over `to` in one step, on the disk when it returns: a reader and a crash see
// the old file or the new one, never a mix or none. On failure both are as they were.
Status ReplaceFile(const std::string& from, const std::string& to);

// Whether two paths name the same file: the same canonical path, or the same file reached
// through a link, a hard link or another spelling.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace soranix::fileops
