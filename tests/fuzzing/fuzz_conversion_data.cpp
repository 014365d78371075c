// Decoding any file, then checking its lines and parsing its records and sub-rules, never
// fails and gives lines without line breaks or zero bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mergerlist/conversion_data.h"
#include "mergerlist/data_check.h"
#include "mergerlist/merger_record.h"
#include "text/comma_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const auto lines = soranix::DecodeConversionData(file);
  bool recordOpen = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The explicit length 3 keeps the zero byte in the search set; a string built from the bare
    // literal would end before it, and lines holding zero bytes would pass.
    if (lines[i].find_first_of(std::string("\r\n\0", 3)) != std::string::npos) std::abort();
    const auto fields = soranix::SplitCommaText(lines[i]);
    switch (soranix::ClassifyLine(lines[i], i, recordOpen)) {
      case soranix::LineKind::Record: {
        // Never reset, so after the first record all later lines are classified with a record
        // open.
        recordOpen = true;
        const auto parsed = soranix::ParseMergerRecord(fields, i);
        // Aborts on either mismatch: a success that carries an error text, or a failure that gives
        // none.
        if (parsed.ok() == !parsed.error().empty()) std::abort();
        break;
      }
      case soranix::LineKind::SubRule: {
        const auto parsed = soranix::ParseSubRule(fields, lines[i]);
        if (parsed.ok() == !parsed.error().empty()) std::abort();
        break;
      }
      default:
        break;
    }
  }
  // Runs on whatever lines came out, even none; a crash is the failure looked for here.
  soranix::CheckConversionData(lines);
  (void)soranix::DataVersion(lines);
  return 0;
}
