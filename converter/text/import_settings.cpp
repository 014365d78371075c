/*
 * Builds the prefecture table once, from a UTF-8 list converted to Shift-JIS, and the starting
 * settings, which target every entry of that table.
 */
#include "text/import_settings.h"

#include "text/comma_text.h"
#include "text/sjis.h"

namespace soranix {

namespace {

constexpr const char* kPrefectureList =
    "北海道,青森県,岩手県,宮城県,秋田県,山形県,福島県,茨城県,栃木県,群馬県,埼玉県,千葉県,東京都,神奈川県,"
    "新潟県,富山県,石川県,福井県,山梨県,長野県,岐阜県,静岡県,愛知県,三重県,滋賀県,京都府,大阪府,兵庫県,"
    "奈良県,和歌山県,鳥取県,島根県,岡山県,広島県,山口県,徳島県,香川県,愛媛県,高知県,福岡県,佐賀県,長崎県,"
    "熊本県,大分県,宮崎県,鹿児島県,沖縄県";

}  // namespace

const std::array<std::string, kPrefectureCount>& PrefectureTable() {
  // Filled on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::array<std::string, kPrefectureCount> table = [] {
    std::array<std::string, kPrefectureCount> names;
    const auto fields = SplitCommaText(sjis::Literal(kPrefectureList));
    // `at` throws when the list yields fewer than 47 fields, so a shortened list cannot leave
    // empty names behind.
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = fields.at(i);
    return names;
  }();
  return table;
}

ImportSettings DefaultImportSettings(const Date& today) {
  ImportSettings settings;
  settings.DateTo = today;
  const auto& table = PrefectureTable();
  settings.TargetPrefectures.assign(table.begin(), table.end());
  return settings;
}

}  // namespace soranix
