// SplitFields and SplitRawPieces: the pieces join back to the line, there are as many
// pieces as fields, and each piece on its own gives exactly its field.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto delimiters = static_cast<soranix::DelimiterSet>(data[0] & 7);
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto fields = soranix::SplitFields(line, delimiters);
  const auto pieces = soranix::SplitRawPieces(line, delimiters);
  if (fields.size() != pieces.size()) std::abort();
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    joined += pieces[i];
    const auto alone = soranix::SplitFields(pieces[i], delimiters);
    if (alone.size() != 1 || alone[0] != fields[i]) std::abort();
  }
  if (joined != line) std::abort();
  return 0;
}
