#pragma once
// Cutting a source line into fields (trimmed, unquoted) or into raw pieces that give the
// line back byte for byte when joined.

#include <string>
#include <string_view>
#include <vector>

#include "text/import_settings.h"

namespace soranix {

std::vector<std::string> SplitFields(std::string_view line, DelimiterSet delimiters);
std::vector<std::string> SplitRawPieces(std::string_view line, DelimiterSet delimiters);

}  // namespace soranix
