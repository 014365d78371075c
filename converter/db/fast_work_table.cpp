#include "db/fast_work_table.h"

#include <algorithm>

#include "db/sjis_like.h"
#include "db/work_database_loaders.h"
#include "engine/rewrite.h"
#include "mergerlist/merger_record.h"
#include "text/comma_text.h"
#include "text/sjis.h"

namespace soranix {

namespace {

std::string Containing(const std::string& value) { return "%" + value + "%"; }

}  // namespace

namespace {

// Calls `use` with the fields of every record line of a merger list.
template <typename Use>
void ForEachRecord(const std::vector<std::string>& dataLines, Use use) {
  bool recordOpen = false;
  for (std::size_t i = 0; i < dataLines.size(); ++i) {
    if (ClassifyLine(dataLines[i], i, recordOpen) != LineKind::Record) continue;
    recordOpen = true;
    use(SplitCommaText(dataLines[i]));
  }
}

// The second old names of the records: a row whose address holds none of them is no
// record's candidate.
std::vector<std::string> SecondOldNames(const std::vector<std::string>& dataLines) {
  std::vector<std::string> names;
  ForEachRecord(dataLines, [&](const std::vector<std::string>& fields) {
    if (fields.size() < 6) return;  // the closing line; a short record ends the run anyway
    // A record without one is found by its prefecture alone: it watches every row.
    names.push_back(fields[2].empty() ? std::string("%") : fields[2]);
  });
  return names;
}

}  // namespace

std::vector<std::string> SearchTexts(const std::vector<std::string>& dataLines) {
  std::vector<std::string> texts;
  ForEachRecord(dataLines, [&](const std::vector<std::string>& fields) {
    for (std::size_t f : {0u, 2u}) {
      if (f < fields.size()) texts.push_back(fields[f]);
    }
  });
  return texts;
}

std::vector<RowKey> MatchingRows(const AddressIndex& index, const std::string& prefecture, const std::string& oldName2,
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
  ResetForLoad();
  try {
    database_.ReadCustomerRows(
        settings, [this] { StartStore(); },
        [this](RowKey code, std::string_view name, const std::array<std::string, 3>& address, bool) {
          AddRow(code, name, address);
        });
  } catch (...) {
    // The rows read before the failure are stored, as the plain load keeps them.
    EndReading(false);
    throw;
  }
  EndReading(false);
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

void FastWorkTable::AddRow(RowKey code, std::string_view name, const AddressParts& address) {
  bool blockReady = false;
  {
    std::lock_guard lock(mutex_);
    index_.AddRow(code, name, address);
    handedOut_.push_back(false);
    blockReady = index_.RowCount() % kRowsPerBlock == 0;
  }
  if (blockReady && store_) store_->RowsReady();
}

void FastWorkTable::EndReading(bool searchesDone) {
  {
    std::lock_guard lock(mutex_);
    readingDone_ = true;
    searchesDone_ = searchesDone_ || searchesDone;
  }
  if (store_) store_->RowsReady();
}

db::RowFeed FastWorkTable::NextRows(db::RowBlock& block) {
  if (inParts_) return NextPartRows(block);
  std::lock_guard lock(mutex_);
  if (pendingDropped_) return db::RowFeed::Finished;
  const std::size_t rows = index_.RowCount();
  std::size_t taken = 0;
  if (!searchesDone_) {
    // Only rows no search can change; whole blocks while the file is still read.
    if (!readingDone_ && rows - quietCursor_ < kRowsPerBlock) return db::RowFeed::NotYet;
    for (; quietCursor_ < rows && taken < kRowsPerBlock; ++quietCursor_) {
      if (index_.Watched(quietCursor_)) continue;
      Take(quietCursor_, block);
      ++taken;
    }
    return taken > 0 ? db::RowFeed::Rows : db::RowFeed::NotYet;
  }
  for (; restCursor_ < rows && taken < kRowsPerBlock; ++restCursor_) {
    if (handedOut_[restCursor_]) continue;
    Take(restCursor_, block);
    ++taken;
  }
  return taken > 0 ? db::RowFeed::Rows : db::RowFeed::Finished;
}

void FastWorkTable::Take(std::size_t row, db::RowBlock& block) {
  handedOut_[row] = true;
  ++handedOutCount_;
  TakeRow(index_, row, block);
}

void FastWorkTable::TakeRow(const AddressIndex& index, std::size_t row, db::RowBlock& block) {
  db::BatchRow batchRow;
  batchRow.code = index.CodeAt(row);
  batchRow.texts[0] = index.Name(batchRow.code);
  const AddressParts address = index.Address(batchRow.code);
  std::copy(address.begin(), address.end(), batchRow.texts.begin() + 1);
  if (const auto added = index.AddedAddress(batchRow.code)) {
    std::copy(added->begin(), added->end(), batchRow.texts.begin() + 4);
    block.changed.push_back(std::move(batchRow));
  } else {
    block.unchanged.push_back(std::move(batchRow));
  }
}

void FastWorkTable::StoreRows() {
  if (!storing_) return;
  storing_ = false;
  EndReading(true);
  bool stored = false;
  if (store_) {
    try {
      store_->Finish();
      stored = true;
    } catch (const std::exception&) {
      // Its rows are rolled back; they go in once more on the run's own connection below,
      // unless they were kept in parts that went once stored.
      if (inParts_) {
        DropStore();
        throw;
      }
    }
    DropStore();
  }
  std::vector<RowKey> late;
  {
    std::lock_guard lock(mutex_);
    late = std::move(late_);
    late_.clear();
    if (!stored) {
      handedOut_.assign(handedOut_.size(), false);
      handedOutCount_ = 0;
      restCursor_ = 0;
      late.clear();  // every row goes in with its last address
    }
  }
  if (!stored) database_.StoreAllRows([this](db::RowBlock& block) { return NextRows(block); });
  // Rows that changed after they went in, which the store's order makes rare: updated once
  // the store has committed them.
  std::sort(late.begin(), late.end());
  late.erase(std::unique(late.begin(), late.end()), late.end());
  database_.UpdateRows(late, [this](RowKey code, db::BatchRow& row) {
    const AddressParts address = index_.Address(code);
    std::copy(address.begin(), address.end(), row.texts.begin());
  });
  database_.Commit();
}

void FastWorkTable::PrepareSearches(const std::vector<std::string>& dataLines) {
  std::lock_guard lock(mutex_);
  searchTexts_ = std::make_shared<const SearchTextSet>(SearchTexts(dataLines), SecondOldNames(dataLines));
  index_.UseSearchTexts(searchTexts_);
}

std::vector<RowInput> FastWorkTable::FindCandidates(const std::string& prefecture, const std::string& oldName2) {
  return Search(prefecture, oldName2, nullptr);
}

std::vector<RowInput> FastWorkTable::FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) {
  return Search(prefecture, record.OldName2, &record);
}

std::vector<RowInput> FastWorkTable::Search(const std::string& prefecture, const std::string& oldName2,
                                            const MergerRecord* record) {
  const std::vector<RowKey> codes = MatchingRows(index_, prefecture, oldName2, record);

  // Row by row, as the database search hands them over: the window stays usable and an
  // abort keeps the rows found so far.
  WorkProgress& progress = database_.Progress();
  std::vector<RowInput> rows;
  rows.reserve(codes.size());
  for (const RowKey code : codes) {
    rows.push_back(index_.Row(code));
    if (progress.StopRequested()) break;
  }
  return rows;
}

void FastWorkTable::StoreNewAddress(RowKey code, const AddressParts& parts) {
  std::lock_guard lock(mutex_);
  index_.UpdateRow(code, parts);
  if (handedOut_[index_.RowNumber(code)]) late_.push_back(code);
}

std::size_t FastWorkTable::RowsHandedOut() {
  std::lock_guard lock(mutex_);
  return handedOutCount_;
}

void FastWorkTable::DropPendingRows() {
  {
    std::lock_guard lock(mutex_);
    pendingDropped_ = true;
  }
  if (store_) store_->RowsReady();
}

void FastWorkTable::FinishSearches() {
  EndReading(true);
  // No search is to come in this run: while the rows are stored, the memory is the results'.
  std::lock_guard lock(mutex_);
  index_.ForgetSearchTexts();
  searchTexts_.reset();
}

}  // namespace soranix
