// The run lock tells a refused run who holds the work database. No server needed.
#include "db/run_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace soranix::db {
namespace {

namespace fs = std::filesystem;

// Takes the run lock twice within one process to show that the second try is refused, that the
// holder can be read back meanwhile, and that leaving the scope releases it. The message for a
// refused run is checked apart from any lock, from fixed holder values. The fixture makes one
// folder for each test process and only names a database path in it.
class RunLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("run-lock-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    database_ = (folder_ / "DAT.FDB").string();
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  std::string database_;
};

TEST_F(RunLockTest, TheHolderIsNamedUntilItLetsGo) {
  EXPECT_FALSE(RunLock::OtherRun(database_));  // never locked
  {
    const auto lock = RunLock::TryAcquire(database_);
    ASSERT_TRUE(lock);
    // The second try comes from the same process and is refused too, so a process cannot share its
    // own lock.
    EXPECT_FALSE(RunLock::TryAcquire(database_));
    const auto holder = RunLock::OtherRun(database_);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->program, program_invocation_short_name);
    EXPECT_EQ(holder->process, std::to_string(::getpid()));
    // The start time varies, so only its length of 16 characters is compared.
    EXPECT_EQ(holder->started.size(), std::string("2024/05/01 12:34").size());
  }
  EXPECT_FALSE(RunLock::OtherRun(database_));  // let go: no one holds it
}

TEST(RunBusyMessage, NamesTheOtherRunAndWhatToDo) {
  // An empty start time drops just that part of the text; an empty holder and no holder give the
  // same general sentence.
  const struct {
    std::optional<RunHolder> holder;
    const char* expected;
  } cases[] = {
      {RunHolder{"soranix-batch", "4321", "2024/05/01 12:34"},
       "別のコンバート（soranix-batch、プロセス番号 4321、2024/05/01 12:34 開始）が同じ作業用データベースを使用中です。\n"
       "そちらの処理が終わるのを待つか、そちらを中止してから、もう一度実行してください。"},
      {RunHolder{"soranix", "77", ""},
       "別のコンバート（soranix、プロセス番号 77）が同じ作業用データベースを使用中です。\n"
       "そちらの処理が終わるのを待つか、そちらを中止してから、もう一度実行してください。"},
      {RunHolder{},
       "別のコンバートが同じ作業用データベースを使用中です。\n"
       "そちらの処理が終わるのを待つか、そちらを中止してから、もう一度実行してください。"},
      {std::nullopt,
       "別のコンバートが同じ作業用データベースを使用中です。\n"
       "そちらの処理が終わるのを待つか、そちらを中止してから、もう一度実行してください。"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunBusyMessage(c.holder), c.expected);
}

}  // namespace
}  // namespace soranix::db
