#include "engine/address_index.h"

#include <gtest/gtest.h>

#include <random>

#include "test_text.h"
#include "text/sjis.h"

using namespace soranix;

TEST(PatternMatcher, AgreesWithTheCharacterAwareSearch) {
  // Random texts over a small alphabet of bytes that make lead/trail confusions likely.
  const std::string alphabet = "\x83\x5C\x95\x81\x40\\a@";
  std::mt19937 random(42);
  auto randomText = [&](std::size_t maxLength) {
    std::string text;
    const std::size_t length = random() % (maxLength + 1);
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> patterns;
    for (int i = 0; i < 6; ++i) {
      std::string pattern = randomText(3);
      if (!pattern.empty() && std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(pattern);
    }
    const PatternMatcher matcher(patterns);
    for (int t = 0; t < 20; ++t) {
      const std::string text = randomText(12);
      std::vector<std::uint32_t> found;
      matcher.Find(text, found);
      for (std::uint32_t id = 0; id < patterns.size(); ++id) {
        const bool expected = sjis::Contains(text, patterns[id]);
        EXPECT_EQ(std::binary_search(found.begin(), found.end(), id), expected);
      }
    }
  }
}

TEST(AddressIndex, FindsRowsThroughTheirCurrentAddress) {
  AddressIndex index;
  index.AddRow(0, S("長野県北山郡南川町"));
  index.AddRow(1, S("長野県東原市中野"));
  index.AddRow(2, S("ソ\\南川町"));  // 南川町 without the prefecture
  index.AddRow(3, "");
  index.SetSearchTexts({S("長野県"), S("南川町"), "\\", ""});
  EXPECT_EQ(index.Candidates(S("長野県"), S("南川町")), (std::vector<long>{0}));
  EXPECT_EQ(index.Candidates("", S("南川町")), (std::vector<long>{0, 2}));
  EXPECT_EQ(index.Candidates("", ""), (std::vector<long>{0, 1, 2, 3}));
  EXPECT_EQ(index.Candidates("", "\\"), (std::vector<long>{2}));                // the 0x5C of ソ is no match
  EXPECT_EQ(index.Candidates(S("長野県"), S("中野")), (std::vector<long>{1}));  // a text it was not told of

  index.UpdateRow(0, S("長野県東原市南川"));
  index.UpdateRow(1, S("長野県東原市南川町"));
  EXPECT_EQ(index.Candidates(S("長野県"), S("南川町")), (std::vector<long>{1}));
}

TEST(AddressIndex, WatchesTheRowsThatHoldAWatchedTextAndKeepsTheirFirstAddress) {
  AddressIndex index;
  index.SetSearchTexts({S("長野県"), S("南川町"), "\\"}, {S("南川町"), "\\"});
  index.AddRow(0, S("長野県北山郡南川町"));
  index.AddRow(1, S("長野県東原市中野"));  // the prefecture alone is no watched text
  index.AddRow(2, S("ソ町"));              // nor is the 0x5C inside ソ
  index.AddRow(3, S("表\\"));
  EXPECT_EQ((std::vector<bool>{index.Watched(0), index.Watched(1), index.Watched(2), index.Watched(3)}),
            (std::vector<bool>{true, false, false, true}));

  EXPECT_EQ(index.AddedAddress(0), std::nullopt);
  index.UpdateRow(0, AddressParts{S("長野県"), S("東原市"), S("南川")});
  index.UpdateRow(0, AddressParts{S("長野県"), S("西原市"), S("南川")});
  EXPECT_EQ(index.AddedAddress(0), (AddressParts{S("長野県北山郡南川町"), "", ""}));
  EXPECT_EQ(index.Address(0), (AddressParts{S("長野県"), S("西原市"), S("南川")}));
  EXPECT_EQ(index.Name(0), "");

  // A watched text the index cannot look for (a wildcard) watches every row.
  index.SetSearchTexts({S("南川町"), S("南%町")}, {S("南川町"), S("南%町")});
  EXPECT_TRUE(index.Watched(1));
  index.ForgetSearchTexts();
  EXPECT_FALSE(index.Watched(0));
  EXPECT_EQ(index.Address(0), (AddressParts{S("長野県"), S("西原市"), S("南川")}));
}

// The rows' texts lie in blocks one after the other: rows that fill a block to its last byte
// (here a trail byte 0x5C), the rows after it, a row longer than a block and rows updated
// far from where they were added must all read back whole, and searches must see them so.
TEST(AddressIndex, KeepsRowsWholeAcrossTheBlocksOfItsTexts) {
  // 64 bytes a row, so that rows end exactly where a block of 1 MiB ends.
  const std::string name = std::string(14, 'n') + S("ソ");  // ends on the trail byte 0x5C
  auto address = [](std::size_t row) {
    std::string text = S("長野県") + std::to_string(100000 + row % 100000) + std::string(34, 'x') + S("表");
    return AddressParts{text, "", ""};
  };
  const std::size_t rows = 40000;  // about two and a half blocks
  AddressIndex index;
  index.SetSearchTexts({S("長野県"), "\\", S("南川町")});
  for (std::size_t row = 0; row < rows; ++row) {
    ASSERT_EQ(name.size() + address(row)[0].size(), 64u);
    index.AddRow(static_cast<RowKey>(row), name, address(row));
  }
  const std::string longAddress = S("南川町") + std::string(3u << 20, 'y');
  index.AddRow(static_cast<RowKey>(rows), name, AddressParts{"", longAddress, S("ソ")});
  for (std::size_t row = 0; row < rows; row += 997) index.UpdateRow(static_cast<RowKey>(row), AddressParts{S("南川町"), "", ""});

  for (std::size_t row = 0; row < rows; ++row) {
    const bool updated = row % 997 == 0;
    ASSERT_EQ(index.Name(static_cast<RowKey>(row)), name) << row;
    const AddressParts current = updated ? AddressParts{S("南川町"), "", ""} : address(row);
    ASSERT_EQ(index.Address(static_cast<RowKey>(row)), current) << row;
    const std::optional<AddressParts> added = updated ? std::optional(address(row)) : std::nullopt;
    ASSERT_EQ(index.AddedAddress(static_cast<RowKey>(row)), added) << row;
  }
  EXPECT_EQ(index.Address(static_cast<RowKey>(rows)), (AddressParts{"", longAddress, S("ソ")}));
  EXPECT_EQ(index.Row(static_cast<RowKey>(rows)).LineIndex, static_cast<RowKey>(rows));
  EXPECT_TRUE(index.Candidates("", "\\").empty());  // every 0x5C is a trail byte
  std::vector<RowKey> holding;
  for (std::size_t row = 0; row <= rows; row += 997) holding.push_back(static_cast<RowKey>(row));
  holding.push_back(static_cast<RowKey>(rows));
  EXPECT_EQ(index.Candidates("", S("南川町")), holding);
  EXPECT_EQ(index.Candidates(S("長野県"), "").size(), rows - holding.size() + 1);
}
