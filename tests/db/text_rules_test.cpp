// The parts of the database layer that need no server: the character-aware LIKE, named
// parameters and the settings file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "db/named_parameters.h"
#include "db/sjis_like.h"
#include "db_fixture.h"

namespace soranix::db::test {
namespace {

// Checks the text rules of the database layer in isolation: a LIKE that compares whole Shift-JIS
// characters, the wider pattern meant for the server, named parameters turned into positional
// ones, and the settings file with the choice of work database. The LIKE cases form a table that
// feeds one parameterized test. The settings tests write a small file and read it back, while the
// work database tests point XDG_DATA_HOME at a temporary folder and restore it afterwards.
struct LikeCase {
  const char* name;
  std::string text;
  std::string pattern;
  bool matches;
};

// ソ 0x83 0x5C, 表 0x95 0x5C, ア 0x83 0x41, イ 0x83 0x43, ① 0x87 0x40, 髙 0xFB 0xFC,
// a user-defined character 0xF0 0x40, ｱ 0xB1, ＼ 0x81 0x5F, ～ 0x81 0x60.
const LikeCase kLikeCases[] = {
    {"plain containment", "abc", "%b%", true},
    {"trail byte of so is no backslash", "\x83\x5C", "%\\%", false},
    {"backslash after so", "\x83\x5C\\", "%\\%", true},
    {"match across a character border", "\x83\x41\x83\x43", "%\x41\x83%", false},
    {"whole characters", "\x83\x41\x83\x43", "%\x83\x43%", true},
    {"underscore takes a double-byte character", S("東京都"), S("%東_都%"), true},
    {"underscore takes a single byte", S("東a都"), S("%東_都%"), true},
    {"two underscores need two characters", S("東京都"), S("%東__都%"), false},
    {"underscore takes half-width kana", "\xB1", "_", true},
    {"percent inside the value", S("港区芝公園"), S("%港%公%"), true},
    {"percent keeps the order", S("港区芝公園"), S("%公%港%"), false},
    {"empty value finds everything", S("港区"), "%%", true},
    {"empty value finds an empty address", "", "%%", true},
    {"lone lead byte at the end", "ab\x83", "%\x83%", true},
    {"lone lead byte is not half a character", "ab\x83\x40", "%\x83%", false},
    {"cp932 extension characters", "\x87\x40\xFB\xFC\xF0\x40", "%\xFB\xFC%", true},
    {"no match inside extension characters", "\x87\x40\xFB\xFC\xF0\x40", "%\xFC\xF0%", false},
    {"trail byte 0x5F is no wildcard", "\x81\x60", "%\x81\x5F%", false},
    {"character with trail byte 0x5F", "\x81\x5F", "%\x81\x5F%", true},
    {"exact pattern without percent", S("港区"), S("港区"), true},
    {"exact pattern is anchored", S("港区芝"), S("港区"), false},
};

// GoogleTest finds this overload by the argument's type and prints the case name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const LikeCase& c, std::ostream* out) { *out << c.name; }

class SjisLikeTest : public ::testing::TestWithParam<LikeCase> {};

TEST_P(SjisLikeTest, MatchesCharacterByCharacter) {
  const LikeCase& c = GetParam();
  EXPECT_EQ(SjisLike(c.text, c.pattern), c.matches);
}

// Test names may hold only letters, digits and underscores, so "backslash after so" becomes
// "backslash_after_so". Case names must still differ after this change, because GoogleTest refuses
// duplicate names in a suite.
INSTANTIATE_TEST_SUITE_P(Cases, SjisLikeTest, ::testing::ValuesIn(kLikeCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    // The cast matters: isalnum is undefined for a negative char.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

TEST(ServerLikePattern, WidensUnderscoresAndKeepsCharacters) {
  // The widened pattern matches whatever the original matches and more: 東 and 都 with two
  // characters between them pass here but not in SjisLike. It can therefore only serve as a first
  // filter.
  EXPECT_EQ(ServerLikePattern(S("%東_都%")), S("%東%都%"));
  // A run of percent signs shrinks to one, which matches the same texts.
  EXPECT_EQ(ServerLikePattern("%%a%%"), "%a%");
  EXPECT_EQ(ServerLikePattern("%\x81\x5F%"), "%\x81\x5F%");  // 0x5F here is half of ＼
  EXPECT_EQ(ServerLikePattern("%%"), "%");
}

TEST(NamedParameters, BecomePositionalOutsideQuotesAndComments) {
  // A colon starts a parameter only in plain SQL text. The ones inside single quotes, double
  // quotes, a block comment and a line comment must stay as they are.
  const PositionalSql sql = ToPositional(
      "UPDATE T SET A = :city, B = ':NOT' /* :NOR */\n"
      "-- :NEITHER\n"
      "WHERE \"X:Y\" = :CustCode OR C = :CITY");
  EXPECT_EQ(sql.Text,
            "UPDATE T SET A = ?, B = ':NOT' /* :NOR */\n"
            "-- :NEITHER\n"
            "WHERE \"X:Y\" = ? OR C = ?");
  // Names are folded to upper case and listed once for each question mark, in order. CITY appears
  // twice because the value has to be bound at both the first and the third position.
  EXPECT_EQ(sql.Names, (std::vector<std::string>{"CITY", "CUSTCODE", "CITY"}));
}

// Write uses one path for each process, so a second call in the same test replaces the first file.
// Tests that write nothing leave path_ empty, and removing an empty path finds no file and does
// not throw.
class SettingsFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    path_ = std::filesystem::temp_directory_path() / ("soranix-settings-" + std::to_string(::getpid()) + ".ini");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path is returned. Binary mode keeps the \r\n of the test data as written.
    std::ofstream(path_, std::ios::binary) << text;
    return path_.string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

TEST_F(SettingsFileTest, ShippedFileUsesTheEmbeddedEngineWithoutAPassword) {
  const DatabaseSettings settings = ReadDatabaseSettings(SORANIX_SOURCE_SETTINGS);
  EXPECT_EQ(settings.Login.UserName, "SORANIX");
  EXPECT_EQ(settings.Login.Password, "");
  EXPECT_EQ(settings.Mode, EngineMode::Embedded);
  EXPECT_EQ(settings.Database, "program");
}

TEST_F(SettingsFileTest, ServerSettingsWithTheirPasswordAreForTheirOwnerOnly) {
  namespace fs = std::filesystem;
  const fs::perms perms = fs::status(SORANIX_TEST_SETTINGS).permissions();
  // Masking with the group and other bits must leave nothing: 0600 passes, 0640 does not.
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  const DatabaseSettings settings = ReadDatabaseSettings(SORANIX_TEST_SETTINGS);
  EXPECT_EQ(settings.Mode, EngineMode::Server);
  EXPECT_NE(settings.Login.UserName, "SYSDBA");
  EXPECT_GE(settings.Login.Password.size(), 16u);
}

TEST_F(SettingsFileTest, ReadsEmbeddedModeAndWindowsLineEnds) {
  // The password line shows where values are cut: the first equals sign ends the key, the blanks
  // around the value and the carriage return go, and the inner blank and second equals sign stay.
  // The mode is recognised although it is written with a capital letter.
  const DatabaseSettings settings =
      ReadDatabaseSettings(Write("[login]\r\nuser = ALICE\r\npassword = a b=c \r\n[engine]\r\nmode=Embedded\r\n"));
  EXPECT_EQ(settings.Login.UserName, "ALICE");
  EXPECT_EQ(settings.Login.Password, "a b=c");
  EXPECT_EQ(settings.Mode, EngineMode::Embedded);
}

TEST_F(SettingsFileTest, MissingValuesTakeTheirDefaults) {
  // Only the search key is given, so the other expectations below show defaults.
  const DatabaseSettings settings = ReadDatabaseSettings(Write("[engine]\nsearch=reference\n"));
  EXPECT_EQ(settings.Login.UserName, "SYSDBA");
  EXPECT_EQ(settings.Login.Password, "");
  EXPECT_EQ(settings.Mode, EngineMode::Embedded);
  EXPECT_EQ(settings.Database, "program");
  EXPECT_TRUE(settings.ReferenceSearch);
}

TEST_F(SettingsFileTest, RefusesBrokenFiles) {
  // An unknown word for mode or search is an error and does not fall back to the default.
  EXPECT_THROW(ReadDatabaseSettings(Write("[login]\nuser=A\npassword=B\n[engine]\nmode=cloud\n")), std::runtime_error);
  EXPECT_THROW(ReadDatabaseSettings(Write("[engine]\nsearch=slow\n")), std::runtime_error);
  // A relative path would depend on the folder the program was started from.
  EXPECT_THROW(ReadDatabaseSettings(Write("[engine]\ndatabase=data/DAT.FDB\n")), std::runtime_error);
  EXPECT_THROW(ReadDatabaseSettings("/nonexistent/database.ini"), std::runtime_error);
}

// database=user: the work database in the user's data folder, made from the empty one
// beside the programs on first use and kept afterwards.
class UserDatabaseTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so temp_ already has its folder. The old value is
  // copied before setenv, which may invalidate the pointer that getenv returned.
  UserDatabaseTest() {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old != nullptr) oldDataHome_ = old;
    setenv("XDG_DATA_HOME", temp_.Folder().c_str(), 1);
    settings_.Database = "user";
  }
  // The environment belongs to the whole process, so later tests would see the temporary folder if
  // it were not put back. The optional tells a variable that was unset from one that was set to an
  // empty text.
  ~UserDatabaseTest() override {
    if (oldDataHome_) {
      setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  TempDatabase temp_;
  DatabaseSettings settings_;
  std::optional<std::string> oldDataHome_;
};

TEST_F(UserDatabaseTest, FirstUseCopiesTheEmptyDatabaseForItsOwnerOnly) {
  namespace fs = std::filesystem;
  const std::string file = PrepareWorkDatabase(settings_);
  EXPECT_EQ(fs::path(file), temp_.Folder() / "soranix" / "DAT.FDB");
  // Equal sizes show that the copy of the empty database is complete.
  EXPECT_EQ(fs::file_size(file), fs::file_size(WorkDatabasePath()));
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  // No file under the .partial name may remain beside the finished database.
  EXPECT_FALSE(fs::exists(file + ".partial"));
}

TEST_F(UserDatabaseTest, AnExistingDatabaseIsKept) {
  namespace fs = std::filesystem;
  fs::create_directories(temp_.Folder() / "soranix");
  const fs::path file = temp_.Folder() / "soranix" / "DAT.FDB";
  std::ofstream(file, std::ios::binary) << "kept";
  EXPECT_EQ(PrepareWorkDatabase(settings_), file.string());
  // Still the 4 bytes of "kept", so the empty database was not copied over it.
  EXPECT_EQ(fs::file_size(file), 4u);
}

TEST_F(UserDatabaseTest, AFolderThatCannotBeMadeIsReported) {
  // A plain file takes the name the folder needs, so creating the folder must fail.
  std::ofstream(temp_.Folder() / "soranix", std::ios::binary) << "a file where the folder belongs";
  EXPECT_THROW(PrepareWorkDatabase(settings_), std::runtime_error);
}

// Default settings lead to the database beside the programs, and an absolute path comes back
// unchanged.
TEST(WorkDatabasePlace, ProgramFolderOrAnAbsolutePath) {
  DatabaseSettings settings;
  EXPECT_EQ(PrepareWorkDatabase(settings), WorkDatabasePath());
  settings.Database = "/var/lib/soranix/DAT.FDB";
  EXPECT_EQ(PrepareWorkDatabase(settings), "/var/lib/soranix/DAT.FDB");
}

}  // namespace
}  // namespace soranix::db::test
