#pragma once
// The index of today's postal addresses, "data/postal_areas.txt" beside the converter:
// every prefecture, municipality and town area of the postal-code data, in Shift-JIS.
//
// Line 0 is comma text whose field 1 is the data edition; "//" lines are comments; then
//   =prefecture
//   *municipality[,short form...]   as the postal data write it (網走郡大空町), then the
//                                   forms addresses also use (大空町)
//   #                               a number may follow the municipality's name
//   area                            a town area of the municipality above
// A municipality with neither areas nor "#" takes any text after its name.

#include <string>
#include <vector>

#include "text/result.h"

namespace soranix {

inline constexpr const char* kPostalAreasRelativePath = "data/postal_areas.txt";

struct PostalMunicipality {
  std::vector<std::string> forms;  // the full name first, then its short forms
  bool numberFollows = false;
  std::vector<std::string> areas;
};

struct PostalPrefecture {
  std::string name;
  std::vector<PostalMunicipality> municipalities;
};

struct PostalAreas {
  std::string edition;
  std::vector<PostalPrefecture> prefectures;
};

// The index beside the running executable.
std::string PostalAreasPath();

// A failure names the file (and line).
Result<PostalAreas> LoadPostalAreas();
Result<PostalAreas> LoadPostalAreasFrom(const std::string& path);
// From the file's lines (Shift-JIS); a municipality before any prefecture, or an area
// before any municipality, is an error that names the line.
Result<PostalAreas> ParsePostalAreas(const std::vector<std::string>& lines);

}  // namespace soranix
