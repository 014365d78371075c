// ApplyRecord and ApplySubRules on random records, sub-rules and rows: no crash, and for
// well-formed Shift-JIS every end offset lies on a character boundary of its part.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/rewrite.h"
#include "text/comma_text.h"
#include "text/sjis.h"

namespace {

// The input is a list of texts separated by 0x00: the record line, the sub-rule lines up to
// an empty text, then rows of three parts.
std::vector<std::string> Texts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> texts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      texts.emplace_back();
    } else {
      texts.back() += static_cast<char>(data[i]);
    }
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto texts = Texts(data, size);
  auto fields = soranix::SplitCommaText(texts[0]);
  if (fields.size() < 6) fields.resize(6);
  fields[5] = "2005/09/20";
  const auto parsed = soranix::ParseMergerRecord(fields, 1);
  if (!parsed) std::abort();

  std::size_t at = 1;
  std::vector<std::string> subRules;
  while (at < texts.size() && !texts[at].empty()) subRules.push_back(texts[at++]);
  ++at;

  bool wellFormed = true;
  for (const auto& field : fields) wellFormed = wellFormed && soranix::sjis::IsWellFormed(field);
  for (const auto& line : subRules) wellFormed = wellFormed && soranix::sjis::IsWellFormed(line);

  std::vector<soranix::CandidateRow> rows;
  for (; at + 2 < texts.size() + 2 && at < texts.size(); at += 3) {
    soranix::RowInput row{static_cast<soranix::RowKey>(at), "", {}};
    for (std::size_t part = 0; part < 3 && at + part < texts.size(); ++part) row.Address[part] = texts[at + part];
    for (const auto& part : row.Address) wellFormed = wellFormed && soranix::sjis::IsWellFormed(part);
    if (auto candidate = soranix::ApplyRecord(*parsed, row)) {
      if (wellFormed) {
        for (std::size_t part = 0; part < 3; ++part) {
          const auto& text = candidate->NewAddress[part];
          const auto end = candidate->EndPos[part];
          if (end <= text.size() && !soranix::sjis::IsCharBoundary(text, end)) std::abort();
        }
      }
      rows.push_back(std::move(*candidate));
    }
  }
  const soranix::Status applied = soranix::ApplySubRules(subRules, rows);
  for (const auto& row : rows) {
    if (row.Alternatives && row.Alternatives->size() < 2) std::abort();
  }
  (void)applied;
  return 0;
}
