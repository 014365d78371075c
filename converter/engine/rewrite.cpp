/*
 * Makes a candidate row from a customer row by swapping a record's old names for the new ones,
 * then refines the candidates by sub-rules. ApplyRecord leaves in EndPos, for each part, the byte
 * offset after its last replacement. ApplySubRules looks for place names only from there on, so it
 * needs rows that ApplyRecord filled. Each part is searched by itself, so a name that runs over
 * two parts is not replaced. In both functions, edits that may fall before a kept offset go
 * through ReplaceKeeping, which moves the offset along.
 */
#include "engine/rewrite.h"

#include "text/comma_text.h"
#include "text/sjis.h"

namespace soranix {

const std::string& OazaLabel() {
  static const std::string text = sjis::Literal("大字");
  return text;
}

const std::string& AzaLabel() {
  static const std::string text = sjis::Literal("字");
  return text;
}

namespace {

bool OccursInAny(std::string_view word, const AddressParts& parts, const PartOffsets& after) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Each part is searched from its own offset, so text before that offset cannot match.
    if (sjis::Find(parts[i], word, after[i]) != sjis::npos) return true;
  }
  return false;
}

// An offset that must keep pointing at the same text while an earlier place of its part
// changes: part is 1-3, or 0 for an offset of no part.
struct KeptOffset {
  std::size_t* offset;
  int part;
};
using KeptOffsets = std::array<KeptOffset, 4>;

// ReplaceInFirstPart that also moves the kept offsets of the changed part by the change in
// length when the change lies before them, so that they stay on character boundaries and a
// later search starts where it should.
bool ReplaceKeeping(std::string_view find, std::string_view replacement, AddressParts& parts, PartOffsets& offsets,
                    const KeptOffsets& kept) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t match = sjis::Find(parts[i], find, offsets[i]);
    if (match == sjis::npos) continue;
    parts[i].replace(match, find.size(), replacement);
    offsets[i] = match + replacement.size();
    for (const KeptOffset& k : kept) {
      // Skips offsets of other parts, the search offset set just above, and offsets at or before
      // the match, whose text has not moved. Example: deleting 4 bytes at 6 turns a kept 12 into
      // 8, and a kept 8, which lay inside the deleted text, into 6.
      if (k.part != static_cast<int>(i) + 1 || k.offset == &offsets[i] || *k.offset <= match) continue;
      *k.offset = *k.offset >= match + find.size() ? *k.offset - find.size() + replacement.size() : match + replacement.size();
    }
    return true;
  }
  return false;
}

void RemoveDoubledNameKeeping(CandidateRow& row, std::string_view name, const KeptOffsets& kept) {
  for (std::size_t i = 0; i < row.NewAddress.size(); ++i) {
    const std::string& part = row.NewAddress[i];
    const std::size_t first = sjis::Find(part, name, 0);
    // The second search starts after the whole first occurrence, so overlapping matches do not
    // count as a doubled name.
    if (first == sjis::npos || sjis::Find(part, name, first + name.size()) == sjis::npos) continue;
    // Only this part is searched: the earlier parts do not hold the name twice.
    AddressParts only;
    // The part keeps its own index in the otherwise empty array, because ReplaceKeeping picks the
    // kept offsets by part number.
    only[i] = part;
    PartOffsets fresh{0, 0, 0};
    ReplaceKeeping(name, "", only, fresh, kept);
    row.NewAddress[i] = std::move(only[i]);
    return;
  }
}

}  // namespace

std::string ReplaceFirst(std::string_view find, std::string_view replacement, std::string_view source, std::size_t& offset,
                         bool& changed) {
  const std::size_t match = sjis::Find(source, find, offset);
  // Without a match the offset stays as it was, so the caller can go on using it for another
  // search.
  if (match == sjis::npos) {
    changed = false;
    return std::string(source);
  }
  std::string result;
  result.reserve(source.size() - find.size() + replacement.size());
  result.append(source.substr(0, match));
  result.append(replacement);
  result.append(source.substr(match + find.size()));
  offset = match + replacement.size();
  changed = true;
  return result;
}

bool ReplaceInFirstPart(std::string_view find, std::string_view replacement, AddressParts& parts, PartOffsets& offsets) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool changed = false;
    std::string replaced = ReplaceFirst(find, replacement, parts[i], offsets[i], changed);
    if (changed) {
      parts[i] = std::move(replaced);
      return true;
    }
  }
  return false;
}

bool AlreadyConverted(const MergerRecord& record, std::string_view joined) {
  // A record whose old and new names are equal never counts as converted here; otherwise its label
  // and prefecture changes would be skipped for every address that shows the names.
  return !record.NewName1.empty() && sjis::Contains(joined, record.NewName1) && sjis::Contains(joined, record.NewName2) &&
         (record.OldName1 != record.NewName1 || record.OldName2 != record.NewName2);
}

std::optional<CandidateRow> ApplyRecord(const MergerRecord& record, const RowInput& row) {
  const AddressParts& a = row.Address;
  for (const std::string& word : record.ExclusionWords) {
    if (OccursInAny(word, a, {0, 0, 0})) return std::nullopt;
  }

  // The parts are joined for this test, so a new name that runs over two parts is found too.
  if (AlreadyConverted(record, a[0] + a[1] + a[2])) return std::nullopt;

  CandidateRow candidate;
  candidate.LineIndex = row.LineIndex;
  candidate.Name = row.Name;
  candidate.OldAddress = a;
  candidate.NewAddress = a;
  PartOffsets e{0, 0, 0};
  ReplaceInFirstPart(record.OldName1, record.NewName1, candidate.NewAddress, e);
  // Sharing e with the call above makes this search start after the first new name when both names
  // lie in one part, so freshly inserted text is not replaced again.
  ReplaceInFirstPart(record.OldName2, record.NewName2, candidate.NewAddress, e);

  for (int i = 0; i < 3; ++i) {
    // An offset of 0 means no replacement ended in this part. When both names were replaced in the
    // same part, the position is the end of the second.
    if (e[i] > 0) {
      candidate.FirstChangedPart = i + 1;
      candidate.FirstChangedPos = e[i];
      break;
    }
  }

  const KeptOffsets kept{{{&e[0], 1}, {&e[1], 2}, {&e[2], 3}, {&candidate.FirstChangedPos, candidate.FirstChangedPart}}};
  if (record.NewPrefecture && !record.NewPrefecture->empty()) {
    // The prefecture stands before the names, so it is searched from the start; if the new one is
    // 2 bytes longer, the offsets after it grow by 2.
    PartOffsets fresh{0, 0, 0};
    ReplaceKeeping(record.Prefecture, *record.NewPrefecture, candidate.NewAddress, fresh, kept);
  }
  // This search begins at e, so the text removed lies at or after FirstChangedPos, which needs no
  // shift.
  if (record.LabelRule == "#B" || record.LabelRule == "#C") ReplaceInFirstPart(OazaLabel(), "", candidate.NewAddress, e);
  if (record.LabelRule == "#C" || record.LabelRule == "#D") {
    PartOffsets fresh{0, 0, 0};
    ReplaceKeeping(AzaLabel(), "", candidate.NewAddress, fresh, kept);
  }

  candidate.EndPos = e;
  return candidate;
}

void RemoveDoubledName(CandidateRow& row, std::string_view name) {
  // Part number 0 matches no part, so nothing is ever written through these pointers.
  std::size_t unused = 0;
  RemoveDoubledNameKeeping(row, name, KeptOffsets{{{&unused, 0}, {&unused, 0}, {&unused, 0}, {&unused, 0}}});
}

std::vector<Result<SubRule>> ParseSubRules(const std::vector<std::string>& subRuleLines) {
  std::vector<Result<SubRule>> rules;
  rules.reserve(subRuleLines.size());
  // A line that cannot be parsed keeps its place as a failure, which ApplySubRules reports only
  // when it reaches that rule with a row still open.
  for (const std::string& line : subRuleLines) rules.push_back(ParseSubRule(SplitCommaText(line), line));
  return rules;
}

Status ApplySubRules(const std::vector<std::string>& subRuleLines, std::vector<CandidateRow>& rows) {
  return ApplySubRules(ParseSubRules(subRuleLines), rows);
}

Status ApplySubRules(const std::vector<Result<SubRule>>& rules, std::vector<CandidateRow>& rows) {
  for (std::size_t i = 0; i < rules.size(); ++i) {
    for (CandidateRow& row : rows) {
      // Rules are the outer loop, so each row is settled by the first rule in list order that
      // accepts it.
      if (row.SubRuleApplied) continue;
      if (!rules[i]) return rules[i].status();
      const SubRule& rule = *rules[i];
      PartOffsets q = row.EndPos;

      bool excluded = false;
      for (const std::string& word : rule.ExclusionWords) {
        if (OccursInAny(word, row.NewAddress, q)) {
          excluded = true;
          break;
        }
      }
      if (excluded) continue;
      // A rule without a place name accepts every row that its exclusion words let through.
      if (!rule.PlaceName.empty() && !OccursInAny(rule.PlaceName, row.NewAddress, q)) continue;

      // Labels are searched from the start; the end offsets follow the text they point at.
      const KeptOffsets kept{{{&q[0], 1}, {&q[1], 2}, {&q[2], 3}, {&row.FirstChangedPos, row.FirstChangedPart}}};
      PartOffsets g{0, 0, 0};
      if (rule.Marker == "#E") {
        // Runs before the place name is replaced; if the deleted copy lay before q, q moves back
        // with the text, and the remaining copy can still be found.
        RemoveDoubledNameKeeping(row, rule.PlaceName, kept);
        ReplaceKeeping(OazaLabel(), "", row.NewAddress, g, kept);
        ReplaceKeeping(AzaLabel(), "", row.NewAddress, g, kept);
      } else if (rule.Marker == "#B") {
        ReplaceKeeping(OazaLabel(), "", row.NewAddress, g, kept);
      } else if (rule.Marker == "#C") {
        // 大字 goes first: its second character is 字, so the other order would leave a lone 大
        // behind.
        ReplaceKeeping(OazaLabel(), "", row.NewAddress, g, kept);
        ReplaceKeeping(AzaLabel(), "", row.NewAddress, g, kept);
      } else if (rule.Marker == "#D") {
        ReplaceKeeping(AzaLabel(), "", row.NewAddress, g, kept);
      }
      row.SubRuleApplied = true;

      if (!rule.PlaceName.empty()) {
        std::vector<std::string> alternatives;
        // Later rules for the same place name become choices for the user. Each starts from the
        // row as it stands before its own replacement, with a fresh copy of q, because the
        // replacing call moves the offsets.
        for (std::size_t j = i + 1; j < rules.size(); ++j) {
          if (!rules[j]) return rules[j].status();
          if (rules[j]->PlaceName != rule.PlaceName) continue;
          AddressParts copy = row.NewAddress;
          PartOffsets offsets = q;
          ReplaceInFirstPart(rule.PlaceName, rules[j]->Replacement, copy, offsets);
          alternatives.push_back(JoinCommaText({copy[0], copy[1], copy[2]}));
        }
        PartOffsets offsets = q;
        ReplaceInFirstPart(rule.PlaceName, rule.Replacement, row.NewAddress, offsets);
        if (!alternatives.empty()) {
          // The row's own result comes first: with three rules for one place name the list holds
          // three addresses, and with a single rule Alternatives stays unset.
          alternatives.insert(alternatives.begin(), JoinCommaText({row.NewAddress[0], row.NewAddress[1], row.NewAddress[2]}));
          row.Alternatives = std::move(alternatives);
        }
      } else if (row.FirstChangedPart > 0) {
        std::string& part = row.NewAddress[row.FirstChangedPart - 1];
        // With no place name to replace, the text goes in right after the new name. The position
        // is capped at the part's length because insert throws beyond it.
        part.insert(std::min(row.FirstChangedPos, part.size()), rule.Replacement);
      }
    }
  }
  return {};
}

}  // namespace soranix
