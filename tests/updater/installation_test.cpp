// What a start does with the journal of an install that a crash cut off in the states that
// the kill tests cannot stop at: while the copies were being made, and after the last file
// was in place.

#include "install_journal/installation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tornel;
namespace fs = std::filesystem;

namespace {

class FinishInterruptedInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "installation_test.XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    root = pattern;
    folder = root / "tornel";
    fs::create_directories(folder / "data");
  }
  void TearDown() override { fs::remove_all(root); }

  void Write(const fs::path& path, const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
  std::string Read(const fs::path& path) const {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "<missing>";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  InterruptedInstall Finish() const {
    return FinishInterruptedInstall(QString::fromStdString((folder / "tornel.journal").string()));
  }
  void WriteJournal(const std::string& state) const {
    Write(folder / "tornel.journal", R"({"state": ")" + state + R"(", "files": [{"destination": "soranix", "existed": true},
      {"destination": "data/new.dat", "existed": false}], "temporaries": ["1", "2"]})");
  }

  fs::path root;
  fs::path folder;
};

}  // namespace

// The copies were being written: no installed file was touched, and the half-written old
// copy must not be taken for the installed file.
TEST_F(FinishInterruptedInstallTest, CutOffWhileCopyingLeavesTheInstalledFiles) {
  Write(folder / "soranix", "installed soranix");
  Write(folder / "soranix.tornel-old", "installed so");
  Write(folder / "1", "new soranix");
  Write(folder / "2", "new data");
  WriteJournal("prepared");

  const InterruptedInstall found = Finish();
  EXPECT_EQ(found.outcome, InterruptedInstall::Outcome::RolledBack);
  EXPECT_EQ(Read(folder / "soranix"), "installed soranix");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"data", "soranix"}));
}

// Every file was in place and the journal said so: only the clean-up is left.
TEST_F(FinishInterruptedInstallTest, CutOffAfterTheLastFileFinishesTheCleanUp) {
  Write(folder / "soranix", "new soranix");
  Write(folder / "soranix.tornel-old", "installed soranix");
  Write(folder / "data/new.dat", "new data");
  Write(folder / "2", "new data");
  WriteJournal("done");

  const InterruptedInstall found = Finish();
  EXPECT_EQ(found.outcome, InterruptedInstall::Outcome::Finished);
  EXPECT_EQ(Read(folder / "soranix"), "new soranix");
  EXPECT_EQ(Read(folder / "data/new.dat"), "new data");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"data", "data/new.dat", "soranix"}));
}

// A journal only ever names files below its own folder; anything else is refused untouched.
TEST_F(FinishInterruptedInstallTest, RefusesAJournalItCannotTrust) {
  Write(root / "outside", "not tornel's");
  Write(root / "outside.tornel-old", "old");
  for (const std::string& journal : {
           std::string(R"({"state": "replacing", "files": [{"destination": "../outside", "existed": true}]})"),
           std::string(R"({"state": "replacing", "files": [{"destination": ")") + (root / "outside").string() +
               R"(", "existed": true}]})",
           std::string(R"({"state": "repl)"),
       }) {
    Write(folder / "tornel.journal", journal);
    const InterruptedInstall found = Finish();
    EXPECT_EQ(found.outcome, InterruptedInstall::Outcome::Failed) << journal;
    EXPECT_FALSE(found.error.isEmpty()) << journal;
    EXPECT_EQ(Read(root / "outside"), "not tornel's") << journal;
    EXPECT_EQ(Read(root / "outside.tornel-old"), "old") << journal;
    EXPECT_TRUE(fs::exists(folder / "tornel.journal")) << journal;
  }
}

// While an install runs (here: its lock is held by this process) a start touches nothing.
TEST_F(FinishInterruptedInstallTest, LeavesAnInstallInProgressAlone) {
  Write(folder / "soranix", "new soranix");
  Write(folder / "soranix.tornel-old", "installed soranix");
  WriteJournal("replacing");
  QLockFile running(JournalLockFile(QString::fromStdString((folder / "tornel.journal").string())));
  ASSERT_TRUE(running.tryLock(0));

  EXPECT_EQ(Finish().outcome, InterruptedInstall::Outcome::Busy);
  EXPECT_EQ(Read(folder / "soranix"), "new soranix");
  EXPECT_EQ(Read(folder / "soranix.tornel-old"), "installed soranix");
  EXPECT_TRUE(fs::exists(folder / "tornel.journal"));
}

TEST_F(FinishInterruptedInstallTest, NoJournalNothingToDo) { EXPECT_EQ(Finish().outcome, InterruptedInstall::Outcome::None); }
