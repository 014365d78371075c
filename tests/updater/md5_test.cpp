/*
 * Checks the MD5 functions against known digests, a digest built by hand and the md5sum command.
 * Text in memory goes through Hex, which chains ComputeMD5 and MD5ToHex, while files are written
 * to a temporary folder and read back by ComputeFileMD5. A file that cannot be read has to give an
 * empty result, not the digest of no bytes.
 */
#include "md5.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace tornel;

namespace {

std::string Hex(std::string_view text) { return MD5ToHex(ComputeMD5(text.data(), text.size())); }

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "md5_test.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Keeps the low eight bits of each generator value. The same seed gives the same bytes, so a
// failure can be repeated.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// md5sum prints 32 hex digits before the file name, and only those are read. If the command cannot
// run, the result is empty and the comparison fails instead of passing unchecked.
std::string Md5sum(const std::filesystem::path& file) {
  const std::string command = "md5sum '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  char digest[33] = {};
  const std::size_t read = std::fread(digest, 1, 32, pipe);
  ::pclose(pipe);
  return std::string(digest, read);
}

}  // namespace

TEST(MD5, Rfc1321TestSuite) {
  EXPECT_EQ(Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Hex("a"), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(Hex("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
  EXPECT_EQ(Hex("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), "d174ab98d277d9f5a5611c2c9f419d9f");
  EXPECT_EQ(Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

// 0x0F must give "0f" and 0xA0 "a0", so both a dropped leading zero and swapped nibbles would
// show.
TEST(MD5, HexIsLowerCaseHighNibbleFirst) {
  MD5Digest digest{};
  digest[0] = 0x0F;
  digest[1] = 0xA0;
  digest[15] = 0xFF;
  EXPECT_EQ(MD5ToHex(digest),
            "0fa0000000000000000000000000"
            "00ff");
}

// Sizes around the padding boundaries (56 and 64) and a file of some megabytes.
TEST(ComputeFileMD5, AgreesWithMd5sum) {
  const TemporaryFolder folder;
  // MD5 pads with at least one byte and an eight-byte length to a multiple of 64. So 55 bytes
  // still fit one block (55 + 1 + 8 = 64) and 56 need a second, and 119 and 120 do the same one
  // block later. The odd 17 bytes of the last size leave a partial block after three whole
  // megabytes.
  for (const std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 4096u, 3u * 1024 * 1024 + 17}) {
    const auto file = folder.path() / ("f" + std::to_string(size));
    std::ofstream(file, std::ios::binary) << RandomBytes(size, static_cast<unsigned>(size));
    const auto digest = ComputeFileMD5(file.string());
    ASSERT_TRUE(digest) << size;
    EXPECT_EQ(MD5ToHex(*digest), Md5sum(file)) << "size " << size;
  }
}

TEST(ComputeFileMD5, FileThatCannotBeReadGivesNothing) {
  const TemporaryFolder folder;
  EXPECT_FALSE(ComputeFileMD5((folder.path() / "missing").string()));
  // On Linux a folder can be opened for reading and only the read fails, so a read error has to
  // count as well as a failed open.
  EXPECT_FALSE(ComputeFileMD5(folder.path().string()));  // a folder
}
