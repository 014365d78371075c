#include "db/fast_work_table.h"

#include <algorithm>
#include <filesystem>

#include "data/merger_record.h"
#include "db/sjis_like.h"
#include "engine/rewrite.h"
#include "settings/comma_text.h"
#include "settings/platform.h"
#include "settings/sjis.h"

namespace soranix {

namespace {

// Changed rows are written this many at a time, so that their copies stay small.
constexpr std::size_t kRowsPerWrite = 8192;

std::string Containing(const std::string& value) { return "%" + value + "%"; }

}  // namespace

std::vector<std::string> SearchTexts(const std::vector<std::string>& dataLines) {
  std::vector<std::string> texts;
  bool recordOpen = false;
  for (std::size_t i = 0; i < dataLines.size(); ++i) {
    if (ClassifyLine(dataLines[i], i, recordOpen) != LineKind::Record) continue;
    recordOpen = true;
    const auto fields = SplitCommaText(dataLines[i]);
    for (std::size_t f : {0u, 2u}) {
      if (f < fields.size()) texts.push_back(fields[f]);
    }
  }
  return texts;
}

std::vector<long> MatchingRows(const AddressIndex& index, const std::string& prefecture, const std::string& oldName2,
                               const MergerRecord* record) {
  // Without a wildcard LIKE '%value%' is plain containment, which the index answers itself.
  const bool wildcards = HasWildcard(prefecture) || HasWildcard(oldName2);
  const std::string prefecturePattern = Containing(prefecture);
  const std::string namePattern = Containing(oldName2);
  auto keep = [&](std::string_view joined) {
    if (wildcards && !(db::SjisLike(joined, prefecturePattern) && db::SjisLike(joined, namePattern))) return false;
    return !record || !AlreadyConverted(*record, joined);
  };
  return index.Candidates(prefecture, oldName2, keep);
}

void FastWorkTable::Connect() { database_.Connect(); }

void FastWorkTable::Disconnect() {
  try {
    WriteChangedRows();
  } catch (...) {
    database_.Disconnect();
    throw;
  }
  database_.Disconnect();
}

bool FastWorkTable::TransactionActive() const { return !changed_.empty() || database_.TransactionActive(); }

void FastWorkTable::Commit() {
  WriteChangedRows();
  database_.Commit();
}

void FastWorkTable::LoadCustomerRows(const ImportSettings& settings) {
  index_.Clear();
  changed_.clear();
  // The rows' texts are at most the file's bytes.
  std::error_code unknownSize;
  const auto fileBytes = std::filesystem::file_size(platform::PathOf(settings.SourceFileName), unknownSize);
  if (!unknownSize) index_.ReserveText(static_cast<std::size_t>(fileBytes));
  database_.LoadCustomerRowsBatched(
      settings,
      [this](long code, std::string_view name, const std::array<std::string, 3>& address) { index_.AddRow(code, name, address); },
      [this] { index_.Clear(); });
}

void FastWorkTable::PrepareSearches(const std::vector<std::string>& dataLines) { index_.SetSearchTexts(SearchTexts(dataLines)); }

std::vector<RowInput> FastWorkTable::FindCandidates(const std::string& prefecture, const std::string& oldName2) {
  return Search(prefecture, oldName2, nullptr);
}

std::vector<RowInput> FastWorkTable::FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) {
  return Search(prefecture, record.OldName2, &record);
}

std::vector<RowInput> FastWorkTable::Search(const std::string& prefecture, const std::string& oldName2,
                                            const MergerRecord* record) {
  const std::vector<long> codes = MatchingRows(index_, prefecture, oldName2, record);

  // Row by row, as the database search hands them over: the window stays usable and an
  // abort keeps the rows found so far.
  WorkProgress& progress = database_.Progress();
  std::vector<RowInput> rows;
  rows.reserve(codes.size());
  for (const long code : codes) {
    rows.push_back(index_.Row(code));
    if (progress.StopRequested()) break;
  }
  return rows;
}

void FastWorkTable::StoreNewAddress(const std::string& lineIndex, const AddressParts& parts) {
  const long code = std::stol(lineIndex);
  index_.UpdateRow(code, parts);
  changed_.push_back(code);
}

void FastWorkTable::FinishSearches() {
  if (changed_.empty()) return;
  WriteChangedRows();
  database_.Commit();
}

void FastWorkTable::WriteChangedRows() {
  if (changed_.empty()) return;
  // Each row once, with its last address, in key order: the table ends as storing every
  // result at once would leave it.
  // A failed write ends the run like a failed store: the rows are not offered again.
  std::vector<long> codes = std::move(changed_);
  changed_.clear();
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  std::vector<std::pair<long, std::array<std::string, 3>>> rows;
  for (std::size_t begin = 0; begin < codes.size(); begin += kRowsPerWrite) {
    rows.clear();
    const std::size_t end = std::min(codes.size(), begin + kRowsPerWrite);
    for (std::size_t i = begin; i < end; ++i) rows.emplace_back(codes[i], index_.Address(codes[i]));
    database_.StoreNewAddresses(rows, false);
  }
}

}  // namespace soranix
