#pragma once
// The merger list file "data/CV_data.dat" beside the converter: reading, unscrambling and
// cutting into lines, and the packing that the data tool does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"
#include "text/source_lines.h"

namespace soranix {

// Every byte of the file is XORed with this key; the data tool packs with the same key.
inline constexpr std::uint8_t ConversionDataKey = 0xA7;

// The file's path relative to the converter's folder.
inline constexpr const char* kConversionDataRelativePath = "data/CV_data.dat";

// The file's lines (line 0 is the header), or an error that names the file.
using ConversionDataFile = Result<std::vector<std::string>>;

// The folder of the running executable, with a trailing separator.
std::string ExecutableDirectory();

// The data file beside the running executable.
std::string ConversionDataPath();

ConversionDataFile LoadConversionData();
ConversionDataFile LoadConversionDataFrom(const std::string& path);

// Unscrambles file bytes, cuts them at the first zero byte and into lines at CR, LF and CR LF.
std::vector<std::string> DecodeConversionData(std::string_view scrambled);

// XOR with the key, both ways.
std::string Scramble(std::string_view bytes);

// Field 1 of the header line, when there is one.
std::optional<std::string> DataVersion(const std::vector<std::string>& lines);

}  // namespace soranix
