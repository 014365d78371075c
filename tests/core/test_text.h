#pragma once
// Test texts are written in UTF-8 and turned into the Shift-JIS bytes the code works on.

#include <string>
#include <vector>

#include "text/sjis.h"

inline std::string S(const std::string& utf8) { return soranix::sjis::Literal(utf8); }

inline std::vector<std::string> SList(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const auto& text : utf8) out.push_back(S(text));
  return out;
}
