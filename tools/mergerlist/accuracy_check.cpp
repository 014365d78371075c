// mergerlist_check: converts a sample of real addresses, written as they stood before their
// mergers, with a merger list, and counts how many come out exactly as the postal data write
// them today.
//
//   mergerlist_check LIST SAMPLE [--from YYYY/MM/DD] [--to YYYY/MM/DD] [--min SHARE]
//                    [--max-unmarked SHARE] [--postal FILE] [--without-prefecture] [--examples N]
//
// LIST is the readable list (UTF-8); SAMPLE has one address a line, tab-separated: prefecture,
// old parts 1-3, expected address, expected prefecture and municipality, a label (all UTF-8).
// The label's text before " | " names the row's class ("former, without county"); each class
// is scored on its own. A wrong result is marked for review when the list offered
// alternatives for it or, with --postal (the index of today's postal areas that the converter
// ships), when a record changed it and the converter's check finds that it does not start
// with a place of today. A right result can carry a mark too (alternatives offered for an
// address that the list did get right); those are counted apart, as right but marked.
// --without-prefecture converts the addresses as a file that leaves the prefecture out, one
// file per prefecture with it as the default prefecture.
// Exits 1 when the share of exact matches is below SHARE (default 0.95), or the share of
// wrong results without a mark above the --max-unmarked share (default 0.01), in any class.

#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/postal_check.h"
#include "mergerlist/conversion_data.h"
#include "mergerlist/postal_areas.h"
#include "replay.h"
#include "text/file_read.h"
#include "text/sjis.h"

namespace {

using namespace soranix;

struct SampleRow {
  std::string prefecture;  // UTF-8, for the report
  std::string expected;    // Shift-JIS
  std::string expectedCity;
  std::string label;  // UTF-8
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool ToSjis(const std::string& utf8, std::string& out, const std::string& where) {
  auto converted = sjis::FromUtf8(utf8);
  if (!converted) {
    std::cerr << where << ": not UTF-8, or a character that Shift-JIS cannot hold\n";
    return false;
  }
  out = std::move(*converted);
  return true;
}

// The lines of a whole file; false, with the error on stderr, when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  const Result<std::string> bytes = ReadWholeFile(path);
  if (!bytes) {
    std::cerr << "mergerlist_check: " << bytes.error() << "\n";
    return false;
  }
  lines = SplitLines(*bytes);
  return true;
}

bool ReadList(const std::string& path, std::vector<std::string>& lines) {
  if (!ReadLines(path, lines)) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!ToSjis(lines[i], lines[i], path + ": line " + std::to_string(i))) return false;
  }
  return true;
}

bool ReadSample(const std::string& path, std::vector<mergerlist::ReplayRow>& rows, std::vector<SampleRow>& samples) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return false;
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    const auto fields = SplitTabs(lines[number - 1]);
    const std::string where = path + ": line " + std::to_string(number);
    if (fields.size() != 7) {
      std::cerr << where << ": needs seven tab-separated fields\n";
      return false;
    }
    mergerlist::ReplayRow row;
    SampleRow sample{fields[0], {}, {}, fields[6]};
    for (int i = 0; i < 3; ++i) {
      if (!ToSjis(fields[1 + i], row.address[i], where)) return false;
    }
    if (!ToSjis(fields[4], sample.expected, where) || !ToSjis(fields[5], sample.expectedCity, where)) return false;
    rows.push_back(std::move(row));
    samples.push_back(std::move(sample));
  }
  return true;
}

enum class Miss { Unchanged, AmongAlternatives, OtherMunicipality, RestDiffers };

const char* MissName(Miss miss) {
  switch (miss) {
    case Miss::Unchanged:
      return "left unchanged (no record found the address)";
    case Miss::AmongAlternatives:
      return "right address offered among alternatives, another one applied";
    case Miss::OtherMunicipality:
      return "wrong municipality (or ward)";
    case Miss::RestDiffers:
      return "right municipality, rest of the address differs";
  }
  return "";
}

Miss Classify(const mergerlist::ReplayRow& row, const SampleRow& sample, const std::string& result) {
  if (row.changes == 0) return Miss::Unchanged;
  for (const std::string& offered : row.offered) {
    if (offered == sample.expected) return Miss::AmongAlternatives;
  }
  if (!result.starts_with(sample.expectedCity)) return Miss::OtherMunicipality;
  return Miss::RestDiffers;
}

struct Tally {
  std::size_t total = 0;
  std::size_t exact = 0;
  std::size_t marked = 0;       // wrong, but marked for review
  std::size_t rightMarked = 0;  // exact, and yet marked for review
};

double Percent(std::size_t part, std::size_t whole) {
  return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// A label's class is its text before " | ", or the whole label.
std::string ClassOf(const std::string& label) { return label.substr(0, label.find(" | ")); }

// The sample as a file that leaves the prefecture out, one file (and default prefecture) per
// prefecture: the prefecture is taken off the front of each address and of its expected result.
std::string ReplayWithoutPrefecture(const std::vector<std::string>& lines, const mergerlist::ReplayRange& range,
                                    std::vector<mergerlist::ReplayRow>& rows, std::vector<SampleRow>& samples) {
  std::map<std::string, std::vector<std::size_t>> byPrefecture;
  for (std::size_t i = 0; i < rows.size(); ++i) byPrefecture[samples[i].prefecture].push_back(i);
  for (const auto& [utf8, indices] : byPrefecture) {
    const std::string prefecture = sjis::FromUtf8(utf8).value_or(std::string());
    std::vector<mergerlist::ReplayRow> group;
    for (std::size_t i : indices) {
      mergerlist::ReplayRow row = rows[i];
      if (row.address[0].starts_with(prefecture)) row.address[0].erase(0, prefecture.size());
      if (samples[i].expected.starts_with(prefecture)) samples[i].expected.erase(0, prefecture.size());
      group.push_back(std::move(row));
    }
    std::string error = mergerlist::Replay(lines, range, group, prefecture);
    if (!error.empty()) return error;
    for (std::size_t k = 0; k < indices.size(); ++k) rows[indices[k]] = std::move(group[k]);
  }
  return {};
}

int Usage() {
  std::cerr << "usage: mergerlist_check LIST SAMPLE [--from YYYY/MM/DD] [--to YYYY/MM/DD] [--min SHARE]\n"
               "                        [--max-unmarked SHARE] [--postal FILE] [--without-prefecture] [--examples N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  mergerlist::ReplayRange range{Date{1999, 4, 1}, Today()};
  double minimum = 0.95;
  double maximumUnmarked = 0.01;
  std::string postalPath;
  bool withoutPrefecture = false;
  std::size_t examples = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((arg == "--from" || arg == "--to") && hasValue) {
      const auto date = ParseDate(argv[++i]);
      if (!date) return Usage();
      (arg == "--from" ? range.from : range.to) = *date;
    } else if (arg == "--min" && hasValue) {
      minimum = std::stod(argv[++i]);
    } else if (arg == "--max-unmarked" && hasValue) {
      maximumUnmarked = std::stod(argv[++i]);
    } else if (arg == "--without-prefecture") {
      withoutPrefecture = true;
    } else if (arg == "--postal" && hasValue) {
      postalPath = argv[++i];
    } else if (arg == "--examples" && hasValue) {
      examples = std::stoul(argv[++i]);
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) return Usage();

  std::vector<std::string> lines;
  std::vector<mergerlist::ReplayRow> rows;
  std::vector<SampleRow> samples;
  if (!ReadList(paths[0], lines) || !ReadSample(paths[1], rows, samples)) return 2;
  std::optional<PostalCheck> postal;
  if (!postalPath.empty()) {
    const Result<PostalAreas> areas = LoadPostalAreasFrom(postalPath);
    if (!areas) {
      std::cerr << "mergerlist_check: " << areas.error() << "\n";
      return 2;
    }
    postal.emplace(*areas);
  }
  if (rows.empty()) {
    std::cerr << "mergerlist_check: the sample is empty\n";
    return 2;
  }
  const std::string error =
      withoutPrefecture ? ReplayWithoutPrefecture(lines, range, rows, samples) : mergerlist::Replay(lines, range, rows);
  if (!error.empty()) {
    std::cerr << "mergerlist_check: " << sjis::ToUtf8(error) << "\n";
    return 2;
  }
  // As the converter does after its run: a marked row is offered today's addresses.
  if (postal) mergerlist::ReviewReplayed(*postal, rows);

  std::map<std::string, Tally> byPrefecture;
  std::map<std::string, Tally> byClass;
  std::map<Miss, std::vector<std::size_t>> misses;
  Tally all;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string result = rows[i].address[0] + rows[i].address[1] + rows[i].address[2];
    const bool exact = result == samples[i].expected;
    // Only a row the run lists can carry a mark: an address no record changed is never shown.
    const bool listed = rows[i].changes > 0 || rows[i].hadAlternatives;
    const bool marked = listed && (rows[i].hadAlternatives || (postal && postal->Check(result) != PostalCheckResult::Current));
    for (Tally* tally : {&byPrefecture[samples[i].prefecture], &byClass[ClassOf(samples[i].label)], &all}) {
      ++tally->total;
      if (exact) {
        ++tally->exact;
        if (marked) ++tally->rightMarked;
      } else if (marked) {
        ++tally->marked;
      }
    }
    if (!exact) misses[Classify(rows[i], samples[i], result)].push_back(i);
  }

  std::cout << std::fixed << std::setprecision(1);
  std::cout << "prefecture\texact\tsample\tshare %\n";
  for (const auto& [prefecture, tally] : byPrefecture) {
    std::cout << prefecture << "\t" << tally.exact << "\t" << tally.total << "\t" << Percent(tally.exact, tally.total) << "\n";
  }
  std::cout << "all\t" << all.exact << "\t" << all.total << "\t" << Percent(all.exact, all.total) << "\n\n";
  std::cout << "class\taddresses\texact %\tmarked for review %\twrong without a mark %\tright but marked %\n";
  bool ok = true;
  for (const auto& [name, tally] : byClass) {
    const std::size_t unmarked = tally.total - tally.exact - tally.marked;
    std::cout << name << "\t" << tally.total << "\t" << Percent(tally.exact, tally.total) << "\t"
              << Percent(tally.marked, tally.total) << "\t" << Percent(unmarked, tally.total) << "\t"
              << Percent(tally.rightMarked, tally.total) << "\n";
    ok = ok && Percent(tally.exact, tally.total) >= 100.0 * minimum && Percent(unmarked, tally.total) <= 100.0 * maximumUnmarked;
  }
  std::cout << "\nmisses:\n";
  for (const auto& [miss, indices] : misses) {
    std::cout << "  " << MissName(miss) << ": " << indices.size() << "\n";
    for (std::size_t k = 0; k < indices.size() && k < examples; ++k) {
      const std::size_t i = indices[k];
      const auto& a = rows[i].address;
      std::cout << "    " << samples[i].label << ": got " << sjis::ToUtf8(a[0] + a[1] + a[2]) << ", expected "
                << sjis::ToUtf8(samples[i].expected) << "\n";
    }
  }
  std::cout << "\n"
            << (ok ? "every class" : "some class falls") << " within exact >= " << 100.0 * minimum
            << "% and wrong without a mark <= " << 100.0 * maximumUnmarked << "%\n";
  return ok ? 0 : 1;
}
