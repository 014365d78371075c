// Reading a whole file: every byte as it is on disk, the modification time of the file that
// was read, and a failure that never passes for an empty file.

#include "text/file_read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

using namespace soranix;
namespace fs = std::filesystem;

namespace {

class FileRead : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("soranix_read_" + std::to_string(std::random_device{}()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path folder_;
};

TEST_F(FileRead, EveryByteOfFilesOfAnySize) {
  // NUL, CR, a lone LF, 0x5C trail bytes and no line end at the end; the large file crosses
  // the reader's buffer size several times at odd places.
  std::string large;
  for (std::uint32_t i = 0; large.size() < 300001; ++i) large += static_cast<char>((i * 2654435761u) >> 24);
  for (const std::string& bytes : {std::string(), std::string("a\0b\r\n\x95\x5C\n\x83\x5C", 10), large}) {
    const Result<std::string> read = ReadWholeFile(Write("file", bytes));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, bytes);
  }
}

TEST_F(FileRead, ModificationTimeOfTheFileRead) {
  const std::string path = Write("dated", "x");
  // Whole seconds: the standard library of mingw-w64 sets no finer time.
  const std::chrono::sys_time<std::chrono::nanoseconds> written{std::chrono::seconds(1600000000)};
  fs::last_write_time(path, std::chrono::file_clock::from_sys(written));
  std::int64_t modified = 0;
  EXPECT_TRUE(ReadWholeFile(path, &modified).ok());
  EXPECT_EQ(modified, 1600000000000000000);
}

TEST_F(FileRead, FailuresReportTheirReasonAndLeaveNothing) {
  const std::string missing = (folder_ / "missing.csv").string();
  for (const std::string& path : {missing, folder_.string()}) {
    const Result<std::string> read = ReadWholeFile(path);
    EXPECT_FALSE(read.ok()) << path;
    EXPECT_NE(read.error().find("\"" + path + "\""), std::string::npos) << read.error();
  }
  EXPECT_EQ(ReadWholeFile(missing).error(), "Cannot open file \"" + missing + "\". No such file or directory");
}

}  // namespace
