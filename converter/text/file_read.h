#pragma once
// Reading a whole file: the one way the programs and tools read a file they need all of.

#include <cstdint>
#include <string>

namespace soranix {

// Reads the whole file at `path` (UTF-8) into `bytes`. Returns the error (the platform's
// message with the path and the system's reason), empty on success; after a failure `bytes`
// is empty, so that a file that could not be read never passes for an empty one. When
// `modifiedNs` is given, it receives the modification time of the file that was read.
std::string ReadWholeFile(const std::string& path, std::string& bytes, std::int64_t* modifiedNs = nullptr);

}  // namespace soranix
