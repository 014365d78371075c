/*
 * Checks how ResolveDestination turns a destination name into a path below a given folder, or into
 * nothing. For each test the fixture makes two separate temporary folders, the one to install into
 * and one outside it, and puts symlinks in the first that point into the second, so that a name
 * can look local and still lead out. One test compares accepted names with their expected paths,
 * and the other goes through names that must be refused.
 */
#include "destination.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "../core/test_text.h"

using namespace tornel;
namespace fs = std::filesystem;

namespace {

fs::path MakeFolder(const char* name) {
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and pattern
  // holds the real name afterwards.
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // Made canonical so that a symlink in the temporary path itself cannot make the expected path
  // differ from a resolved one.
  return fs::canonical(pattern);
}

class ResolveDestinationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeFolder("destination_test");
    outside = MakeFolder("destination_outside");
    fs::create_directory(folder / "data");
    fs::create_directory_symlink(outside, folder / "linked");
    std::ofstream(outside / "secret") << "x";
    fs::create_symlink(outside / "secret", folder / "secretlink");
  }
  void TearDown() override {
    fs::remove_all(folder);
    fs::remove_all(outside);
  }
  fs::path folder;
  fs::path outside;
};

}  // namespace

TEST_F(ResolveDestinationTest, NamesInsideTheFolder) {
  struct Case {
    std::string name;
    fs::path expected;
  };
  const Case cases[] = {
      {"soranix", "soranix"},
      {"data\\CV_data.dat", "data/CV_data.dat"},
      {"data/./new.dat", "data/new.dat"},
      {"new\\deeper\\x", "new/deeper/x"},
      {S("表\\ソ.txt"), "表/ソ.txt"},  // trail bytes 0x5C are not separators
  };
  for (const auto& c : cases) {
    const auto path = ResolveDestination(folder, c.name);
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(*path, folder / c.expected) << c.name;
  }
}

TEST_F(ResolveDestinationTest, RefusesNamesThatLeadOutOrNameNoFile) {
  for (const std::string name : {
           "", "..\\soranix", "data\\..\\..\\x",
           "data/../soranix",  // even where it would come back inside
           "..", "/etc/passwd", "\\etc\\passwd", "C:\\soranix", "C:soranix", "soranix:stream", "data\\", ".",
           "linked\\x",   // a folder link that leads out
           "secretlink",  // a file link that leads out
           "\x81",        // not Shift-JIS
       }) {
    EXPECT_FALSE(ResolveDestination(folder, name)) << name;
  }
  // From folder/data this name leads to folder/soranix, which is still in the outer folder but no
  // longer below the folder that was passed in.
  EXPECT_FALSE(ResolveDestination(folder / "data", "..\\soranix"));
}
