#pragma once
// Reading a whole file: the one way the programs and tools read a file they need all of.

#include <cstdint>
#include <string>

#include "text/result.h"

namespace soranix {

// The bytes of the whole file at `path` (UTF-8), or the error (the platform's message with the
// path and the system's reason), so that a file that could not be read never passes for an
// empty one. When `modifiedNs` is given, it receives the modification time of the file read.
Result<std::string> ReadWholeFile(const std::string& path, std::int64_t* modifiedNs = nullptr);

}  // namespace soranix
