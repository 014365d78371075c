#include "db/fast_work_table.h"

#include <algorithm>
#include <filesystem>

#include "data/merger_record.h"
#include "db/sjis_like.h"
#include "db/work_database_loaders.h"
#include "engine/rewrite.h"
#include "settings/comma_text.h"
#include "settings/platform.h"
#include "settings/sjis.h"

namespace soranix {

namespace {

// Rows the store takes at a time while the file is still being read.
constexpr std::size_t kRowsPerBlock = 2000;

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

FastWorkTable::FastWorkTable(db::WorkDatabase& database) : database_(database) {}

FastWorkTable::~FastWorkTable() { DropStore(); }

void FastWorkTable::DropStore() noexcept {
  store_.reset();  // its threads end and what they inserted is rolled back
}

void FastWorkTable::Connect() { database_.Connect(); }

void FastWorkTable::Disconnect() {
  try {
    StoreRows();
  } catch (...) {
    database_.Disconnect();
    throw;
  }
  database_.Disconnect();
}

bool FastWorkTable::TransactionActive() const { return storing_ || database_.TransactionActive(); }

void FastWorkTable::Commit() {
  StoreRows();
  database_.Commit();
}

void FastWorkTable::LoadCustomerRows(const ImportSettings& settings) {
  DropStore();
  storing_ = false;
  {
    std::lock_guard lock(mutex_);
    index_.Clear();
    handedOut_ = 0;
    readingDone_ = false;
    late_.clear();
  }
  // The rows' texts are at most the file's bytes.
  std::error_code unknownSize;
  const auto fileBytes = std::filesystem::file_size(platform::PathOf(settings.SourceFileName), unknownSize);
  if (!unknownSize) index_.ReserveText(static_cast<std::size_t>(fileBytes));
  try {
    database_.ReadCustomerRows(
        settings, [this] { StartStore(); },
        [this](long code, std::string_view name, const std::array<std::string, 3>& address) { AddRow(code, name, address); });
  } catch (...) {
    // The rows read before the failure are stored, as the plain load keeps them.
    EndReading();
    throw;
  }
  EndReading();
}

void FastWorkTable::StartStore() {
  storing_ = true;
  try {
    store_ = database_.StartBackgroundStore([this](db::RowBlock& block) { return NextRows(block); });
  } catch (const std::exception&) {
    // Without connections of its own the rows are stored on the run's connection at the end,
    // which reports the database's error if that fails too.
    store_.reset();
  }
}

void FastWorkTable::AddRow(long code, std::string_view name, const AddressParts& address) {
  bool blockReady = false;
  {
    std::lock_guard lock(mutex_);
    index_.AddRow(code, name, address);
    blockReady = index_.RowCount() % kRowsPerBlock == 0;
  }
  if (blockReady && store_) store_->RowsReady();
}

void FastWorkTable::EndReading() {
  {
    std::lock_guard lock(mutex_);
    readingDone_ = true;
  }
  if (store_) store_->RowsReady();
}

db::RowFeed FastWorkTable::NextRows(db::RowBlock& block) {
  std::lock_guard lock(mutex_);
  const std::size_t ready = index_.RowCount() - handedOut_;
  if (ready == 0) return readingDone_ ? db::RowFeed::Finished : db::RowFeed::NotYet;
  if (ready < kRowsPerBlock && !readingDone_) return db::RowFeed::NotYet;
  const std::size_t end = handedOut_ + std::min(ready, kRowsPerBlock);
  for (std::size_t row = handedOut_; row < end; ++row) {
    db::BatchRow batchRow;
    batchRow.code = index_.CodeAt(row);
    batchRow.texts[0] = index_.Name(batchRow.code);
    const AddressParts address = index_.Address(batchRow.code);
    std::copy(address.begin(), address.end(), batchRow.texts.begin() + 1);
    if (const auto added = index_.AddedAddress(batchRow.code)) {
      std::copy(added->begin(), added->end(), batchRow.texts.begin() + 4);
      block.changed.push_back(std::move(batchRow));
    } else {
      block.unchanged.push_back(std::move(batchRow));
    }
  }
  handedOut_ = end;
  return db::RowFeed::Rows;
}

void FastWorkTable::StoreRows() {
  if (!storing_) return;
  storing_ = false;
  EndReading();
  std::vector<long> late;
  {
    std::lock_guard lock(mutex_);
    late = std::move(late_);
    late_.clear();
  }
  std::sort(late.begin(), late.end());
  late.erase(std::unique(late.begin(), late.end()), late.end());
  bool stored = false;
  if (store_) {
    try {
      // Its threads read the rows while this one waits: no lock is needed.
      store_->Finish(late, [this](long code, db::BatchRow& row) {
        const AddressParts address = index_.Address(code);
        std::copy(address.begin(), address.end(), row.texts.begin());
      });
      stored = true;
    } catch (const std::exception&) {
      // Its rows are rolled back; they go in once more on the run's own connection below.
    }
    DropStore();
  }
  if (stored) return;
  {
    std::lock_guard lock(mutex_);
    handedOut_ = 0;
  }
  database_.StoreAllRows([this](db::RowBlock& block) { return NextRows(block); });
  database_.Commit();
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
  std::lock_guard lock(mutex_);
  index_.UpdateRow(code, parts);
  if (store_ && index_.RowNumber(code) < handedOut_) late_.push_back(code);
}

void FastWorkTable::FinishSearches() { StoreRows(); }

}  // namespace soranix
