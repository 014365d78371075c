/*
 * Finds the merger list beside the executable, reads it whole, and turns its bytes into lines,
 * from which DataVersion takes the header's version. A read failure is passed on as the error.
 */
#include "mergerlist/conversion_data.h"

#include "text/comma_text.h"
#include "text/file_read.h"
#include "text/platform.h"

namespace soranix {

std::string ExecutableDirectory() { return platform::ExecutableDirectory(); }

std::string ConversionDataPath() { return ExecutableDirectory() + platform::NativePath(kConversionDataRelativePath); }

ConversionDataFile LoadConversionData() { return LoadConversionDataFrom(ConversionDataPath()); }

ConversionDataFile LoadConversionDataFrom(const std::string& path) {
  const Result<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return Failure{bytes.error()};
  return DecodeConversionData(*bytes);
}

std::string Scramble(std::string_view bytes) {
  std::string out(bytes);
  // XOR with one key undoes itself, so the same function packs and unpacks.
  for (char& c : out) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ ConversionDataKey);
  return out;
}

std::vector<std::string> DecodeConversionData(std::string_view scrambled) {
  std::string text = Scramble(scrambled);
  // The cut comes after unscrambling: a zero in the text is stored as 0xA7, the key itself.
  if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return SplitLines(text);
}

std::optional<std::string> DataVersion(const std::vector<std::string>& lines) {
  if (lines.empty()) return std::nullopt;
  auto fields = SplitCommaText(lines[0]);
  // A header with fewer than two fields gives no version.
  if (fields.size() < 2) return std::nullopt;
  return fields[1];
}

}  // namespace soranix
