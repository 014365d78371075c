#pragma once
// A private copy of the empty work database (build/bin/data/DAT.FDB) that the local
// Firebird server can open, so that window tests run beside the other database tests.

#include <filesystem>
#include <string>

namespace uitest {

class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  const std::string& File() const { return file_; }

 private:
  std::filesystem::path folder_;
  std::string file_;
};

}  // namespace uitest
