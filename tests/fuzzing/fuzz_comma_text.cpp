// SplitCommaText never fails on any bytes, and what JoinCommaText writes reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/comma_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto fields = soranix::SplitCommaText(text);
  for (const auto& field : fields) {
    if (field.find('\0') != std::string::npos) std::abort();
  }
  if (soranix::SplitCommaText(soranix::JoinCommaText(fields)) != fields) std::abort();

  // Arbitrary fields (cut at byte 0x00, which no field can hold) round-trip too.
  std::vector<std::string> written;
  std::string current;
  for (const char c : text) {
    if (c == '\0') {
      written.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  written.push_back(current);
  if (soranix::SplitCommaText(soranix::JoinCommaText(written)) != written) std::abort();
  return 0;
}
