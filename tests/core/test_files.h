#pragma once
// A file read back by a test: its bytes, or nothing when it cannot be read, so that a missing
// file fails the comparison that follows.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
