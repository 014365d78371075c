/*
 * Reads the postal index line by line into a tree of prefectures, municipalities and areas. The
 * parser keeps no separate position: a line belongs to the last prefecture and its last
 * municipality, so the order of lines carries the structure. The first bad line ends the parse,
 * and the loader puts the path before its message.
 */
#include "mergerlist/postal_areas.h"

#include "mergerlist/conversion_data.h"
#include "text/comma_text.h"
#include "text/file_read.h"
#include "text/platform.h"

namespace soranix {

std::string PostalAreasPath() { return platform::ExecutableDirectory() + platform::NativePath(kPostalAreasRelativePath); }

Result<PostalAreas> LoadPostalAreas() { return LoadPostalAreasFrom(PostalAreasPath()); }

Result<PostalAreas> LoadPostalAreasFrom(const std::string& path) {
  const Result<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return Failure{bytes.error()};
  Result<PostalAreas> areas = ParsePostalAreas(SplitLines(*bytes));
  if (!areas) return Failure{path + ": " + areas.error()};
  return areas;
}

Result<PostalAreas> ParsePostalAreas(const std::vector<std::string>& lines) {
  if (lines.empty()) return Failure{"empty file"};
  PostalAreas result;
  // A header with a single field is accepted and leaves the edition empty.
  if (const auto header = SplitCommaText(lines[0]); header.size() > 1) result.edition = header[1];
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line.starts_with("//")) continue;
    const auto fail = [&](const char* what) -> Result<PostalAreas> { return Failure{"line " + std::to_string(n) + ": " + what}; };
    if (line[0] == '=') {
      result.prefectures.push_back({line.substr(1), {}});
      continue;
    }
    if (result.prefectures.empty()) return fail("municipality or area before any prefecture");
    // A new prefecture starts with no municipalities, so an area right after a '=' line fails
    // instead of joining the previous prefecture's last municipality.
    auto& municipalities = result.prefectures.back().municipalities;
    if (line[0] == '*') {
      PostalMunicipality municipality;
      for (std::string& form : SplitCommaText(line.substr(1)))
        if (!form.empty()) municipality.forms.push_back(std::move(form));
      if (municipality.forms.empty()) return fail("municipality without a name");
      municipalities.push_back(std::move(municipality));
      continue;
    }
    if (municipalities.empty()) return fail("area before any municipality");
    // Only a line that is exactly "#" sets the flag; "#1" would be stored as an area.
    if (line == "#") {
      municipalities.back().numberFollows = true;
    } else {
      municipalities.back().areas.push_back(line);
    }
  }
  return result;
}

}  // namespace soranix
