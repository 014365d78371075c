#include "engine/fast_work_table.h"

#include "data/merger_record.h"
#include "engine/database_work_table.h"
#include "engine/rewrite.h"
#include "settings/comma_text.h"
#include "settings/sjis.h"

namespace soranix {

// The keyed search casts its patterns to 1600 bytes, more than any joined address holds.
constexpr std::size_t kLongestKeyedValue = 1500;

bool HasWildcard(const std::string& value) {
  // Only a character of its own is a wildcard: 0x25 and 0x5F are also trail bytes.
  for (std::size_t pos = 0; pos < value.size(); pos += sjis::CharLength(value, pos)) {
    if (value[pos] == '%' || value[pos] == '_') return true;
  }
  return false;
}

void FastWorkTable::Connect() { database_.Connect(); }

void FastWorkTable::Disconnect() {
  FlushStores();
  database_.Disconnect();
}

bool FastWorkTable::TransactionActive() const { return database_.TransactionActive(); }

void FastWorkTable::Commit() {
  FlushStores();
  database_.Commit();
}

void FastWorkTable::LoadCustomerRows(const ImportSettings& settings) {
  index_.Clear();
  pendingStores_.clear();
  database_.LoadCustomerRowsBatched(settings, [this](long code, const std::array<std::string, 3>& address) {
    index_.AddRow(code, address[0] + address[1] + address[2]);
  });
}

void FastWorkTable::PrepareSearches(const std::vector<std::string>& dataLines) {
  // Every prefecture and second old name the list's records may search for.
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
  index_.SetSearchTexts(texts);
}

std::vector<RowInput> FastWorkTable::FindCandidates(const std::string& prefecture, const std::string& oldName2) {
  return Search(prefecture, oldName2, nullptr);
}

std::vector<RowInput> FastWorkTable::FindRecordCandidates(const MergerRecord& record, const std::string& prefecture) {
  return Search(prefecture, record.OldName2, &record);
}

std::vector<RowInput> FastWorkTable::Search(const std::string& prefecture, const std::string& oldName2,
                                            const MergerRecord* record) {
  // Stored rows reach the database before it is searched again, in the search's transaction.
  if (HasWildcard(prefecture) || HasWildcard(oldName2) || prefecture.size() > kLongestKeyedValue ||
      oldName2.size() > kLongestKeyedValue) {
    FlushStores(false);
    return ToRowInputs(database_.FindCandidates(prefecture, oldName2));
  }
  std::function<bool(std::string_view)> keep;
  if (record) keep = [record](std::string_view joined) { return !AlreadyConverted(*record, joined); };
  const std::vector<long> codes = index_.Candidates(prefecture, oldName2, keep);
  if (codes.empty()) return {};
  FlushStores(false);
  // One transaction serves the stores and searches of the whole run; the run's end steps commit it.
  return ToRowInputs(database_.FindCandidatesAmong(prefecture, oldName2, codes, false));
}

void FastWorkTable::StoreNewAddress(const std::string& lineIndex, const AddressParts& parts) {
  const long code = std::stol(lineIndex);
  index_.UpdateRow(code, parts[0] + parts[1] + parts[2]);
  pendingStores_.emplace_back(code, parts);
}

void FastWorkTable::FlushStores(bool commit) {
  if (pendingStores_.empty()) return;
  auto rows = std::move(pendingStores_);
  pendingStores_.clear();
  database_.StoreNewAddresses(rows, commit);
}

}  // namespace soranix
