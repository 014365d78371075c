// The file helpers on every system: the one that replaces a file, new files, copies and
// links, with UTF-8 paths.
#include "text/file_ops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "test_files.h"
#include "text/platform.h"

using namespace soranix;
namespace fs = std::filesystem;

namespace {

std::size_t Entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class FileOps : public testing::Test {
 protected:
  void SetUp() override {
    // A folder name that is not ASCII: paths are UTF-8 inside and wide on Windows.
    folder = fs::temp_directory_path() / platform::PathOf("soranix_ops_" + std::to_string(std::random_device{}()) + "_顧客");
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Utf8(const std::string& name) const { return platform::Utf8Of(folder / platform::PathOf(name)); }

  fs::path folder;
};

}  // namespace

TEST_F(FileOps, WriteWholeCreatesOrReplacesAndLeavesNothingElse) {
  const std::string target = Utf8("住所.csv");
  ASSERT_EQ(fileops::WriteWhole(target, "first\n").error(), "");
  EXPECT_EQ(FileBytes(platform::PathOf(target)), "first\n");
  const std::string bytes("second\0\r\n\x1A", 10);
  ASSERT_EQ(fileops::WriteWhole(target, bytes).error(), "");
  EXPECT_EQ(FileBytes(platform::PathOf(target)), bytes);
  EXPECT_EQ(Entries(folder), 1u);

  // A folder in the way, or no folder at all: an error, and nothing written or left behind.
  fs::create_directory(folder / "dir.csv");
  EXPECT_FALSE(fileops::WriteWhole(Utf8("dir.csv"), "x").ok());
  EXPECT_FALSE(fileops::WriteWhole(Utf8("missing/x.csv"), "x").ok());
  EXPECT_EQ(Entries(folder), 2u);
  EXPECT_TRUE(fs::is_directory(folder / "dir.csv"));
}

TEST_F(FileOps, WriteNewAndCopyNewNeverReplaceAFile) {
  const std::string backup = Utf8("住所.old");
  const std::int64_t time = 1262304000123456700;  // 2010-01-01, in steps of 100 ns as Windows keeps them
  bool exists = true;
  ASSERT_EQ(fileops::WriteNew(backup, "original", time, &exists).error(), "");
  EXPECT_FALSE(exists);
  EXPECT_EQ(platform::ModifiedNs(backup), time);
  EXPECT_FALSE(fileops::WriteNew(backup, "other", time, &exists).ok());
  EXPECT_TRUE(exists);
  EXPECT_EQ(FileBytes(platform::PathOf(backup)), "original");

  std::string big(300000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_EQ(fileops::WriteWhole(Utf8("big"), big).error(), "");
  ASSERT_EQ(fileops::CopyNew(Utf8("big"), Utf8("big.copy")).error(), "");
  EXPECT_EQ(FileBytes(folder / "big.copy"), big);
  EXPECT_FALSE(fileops::CopyNew(Utf8("big"), backup).ok());
  EXPECT_EQ(FileBytes(platform::PathOf(backup)), "original");
  EXPECT_FALSE(fileops::CopyNew(Utf8("absent"), Utf8("absent.copy")).ok());
  EXPECT_FALSE(fs::exists(folder / "absent.copy"));
}

TEST_F(FileOps, AHardLinkIsTheSameFileAndNeverReplacesOne) {
  const std::string source = Utf8("住所.csv");
  ASSERT_EQ(fileops::WriteWhole(source, "loaded").error(), "");
  const auto linked = platform::HardLink(source, Utf8("住所.old"));
  ASSERT_TRUE(linked.ok()) << linked.error();
  EXPECT_EQ(*linked, platform::LinkResult::Linked);
  EXPECT_TRUE(fileops::SameFile(source, Utf8("住所.old")));
  EXPECT_FALSE(fileops::SameFile(source, Utf8("big")));
  const auto again = platform::HardLink(source, Utf8("住所.old"));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(*again, platform::LinkResult::Exists);
  // Replacing the source gives it a new file; the link keeps the loaded bytes.
  ASSERT_EQ(fileops::WriteWhole(source, "converted").error(), "");
  EXPECT_EQ(FileBytes(folder / platform::PathOf("住所.old")), "loaded");
  EXPECT_FALSE(fileops::SameFile(source, Utf8("住所.old")));
}

// A reader opens the file over and over while it is replaced: each read is one whole version.
// Windows may refuse the reader's open for the moment of a rename, and refuses a rename while
// the reader has the file open; POSIX does neither.
TEST_F(FileOps, AReaderSeesTheOldOrTheNewFileWholeNeverAMix) {
#ifdef _WIN32
  constexpr auto kReaderPause = std::chrono::milliseconds(5);  // gaps in which a rename can go through
#else
  constexpr auto kReaderPause = std::chrono::milliseconds(0);
#endif
  const std::string target = Utf8("target.csv");
  const std::string versions[] = {std::string(1 << 18, 'a') + "end", std::string(1 << 17, 'b') + "end"};
  ASSERT_EQ(fileops::WriteWhole(target, versions[0]).error(), "");
  std::atomic<bool> done = false;
  std::atomic<int> reads = 0;
  std::atomic<int> unopened = 0;
  std::atomic<int> wrong = 0;
  std::atomic<int> attempts = 0;  // opens tried, whole reads or not
  std::thread reader([&] {
    while (!done) {
      std::ifstream in(platform::PathOf(target), std::ios::binary);
      if (!in.is_open()) {
        ++unopened;
        ++attempts;
        continue;
      }
      const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (now != versions[0] && now != versions[1]) ++wrong;
      ++reads;
      ++attempts;
      in.close();
      std::this_thread::sleep_for(kReaderPause);
    }
  });
  // At least 40 replacements, and as many as it takes (in a slow build too) for 20 reads.
  int replaced = 0;
  int written = 0;
  std::string refused;
  while (written < 40 || (reads < 20 && written < 10000)) {
    if (const Status replacing = fileops::WriteWhole(target, versions[++written % 2])) {
      ++replaced;
    } else {
      refused = replacing.error();
    }
    // The next replacement waits for the reader to have tried again since this one.
    for (const int before = attempts; attempts == before;) std::this_thread::yield();
  }
  done = true;
  reader.join();
  RecordProperty("written", written);
  RecordProperty("replaced", replaced);
  RecordProperty("reads", reads);
  RecordProperty("unopened", unopened);
  EXPECT_EQ(wrong, 0) << "of " << reads << " reads";
  EXPECT_GE(reads, 20);
#ifdef _WIN32
  EXPECT_GT(replaced * 4, written * 3) << refused;
#else
  EXPECT_EQ(unopened, 0);
  EXPECT_EQ(replaced, written) << refused;
#endif
  EXPECT_EQ(Entries(folder), 1u);  // no temporary file left behind
}

// POSIX replaces a file that is open: the reader keeps the old bytes. Windows refuses to
// replace a file that another handle holds without FILE_SHARE_DELETE (as every C runtime
// and most programs open files); the target then stays as it was, whole.
TEST_F(FileOps, ReplacingAFileThatIsOpenForReading) {
  const std::string target = Utf8("open.csv");
  ASSERT_EQ(fileops::WriteWhole(target, "old,old,old\n").error(), "");
  std::FILE* open = platform::OpenForReading(target);
  ASSERT_NE(open, nullptr);
  std::setvbuf(open, nullptr, _IONBF, 0);  // every read goes to the file
  char bytes[16] = {};
  ASSERT_EQ(std::fread(bytes, 1, 4, open), 4u);
  const std::string error = fileops::WriteWhole(target, "new\n").error();
#ifdef _WIN32
  EXPECT_NE(error.find("Cannot replace"), std::string::npos) << error;
  EXPECT_EQ(FileBytes(platform::PathOf(target)), "old,old,old\n");
#else
  EXPECT_EQ(error, "");
  EXPECT_EQ(FileBytes(platform::PathOf(target)), "new\n");
#endif
  EXPECT_EQ(std::string(bytes, std::fread(bytes, 1, sizeof bytes, open)), "old,old\n");
  std::fclose(open);
  EXPECT_EQ(fileops::WriteWhole(target, "new\n").error(), "");
  EXPECT_EQ(FileBytes(platform::PathOf(target)), "new\n");
  EXPECT_EQ(Entries(folder), 1u);
}
