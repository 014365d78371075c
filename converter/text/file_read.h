#pragma once
// Reading a whole file: the one way the programs and tools read a file they need all of.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text/result.h"

namespace soranix {

// The bytes of the whole file at `path` (UTF-8), or the error (the platform's message with the
// path and the system's reason), so that a file that could not be read never passes for an
// empty one. When `modifiedNs` is given, it receives the modification time of the file read.
Result<std::string> ReadWholeFile(const std::string& path, std::int64_t* modifiedNs = nullptr);

// The same, handing the bytes over piece by piece (each of at most 1 MiB) instead of holding
// them all: for a file only passed through.
Status ReadFilePieces(const std::string& path, const std::function<void(std::string_view piece)>& take,
                      std::int64_t* modifiedNs = nullptr);

}  // namespace soranix
