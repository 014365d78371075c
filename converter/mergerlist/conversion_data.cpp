#include "mergerlist/conversion_data.h"

#include "text/comma_text.h"
#include "text/file_read.h"
#include "text/platform.h"

namespace soranix {

std::string ExecutableDirectory() { return platform::ExecutableDirectory(); }

std::string ConversionDataPath() { return ExecutableDirectory() + platform::NativePath(kConversionDataRelativePath); }

ConversionDataFile LoadConversionData() { return LoadConversionDataFrom(ConversionDataPath()); }

ConversionDataFile LoadConversionDataFrom(const std::string& path) {
  ConversionDataFile result;
  std::string bytes;
  result.error = ReadWholeFile(path, bytes);
  if (result.ok()) result.lines = DecodeConversionData(bytes);
  return result;
}

std::string Scramble(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ ConversionDataKey);
  return out;
}

std::vector<std::string> DecodeConversionData(std::string_view scrambled) {
  std::string text = Scramble(scrambled);
  if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return SplitLines(text);
}

std::optional<std::string> DataVersion(const std::vector<std::string>& lines) {
  if (lines.empty()) return std::nullopt;
  auto fields = SplitCommaText(lines[0]);
  if (fields.size() < 2) return std::nullopt;
  return fields[1];
}

}  // namespace soranix
