#pragma once
// Reads a file one line at a time without holding more of it than one line and a buffer.
// A line ends at a line feed; a carriage return right before it is dropped too.

#include <cstdio>
#include <string>
#include <vector>

#include "text/file_fingerprint.h"

namespace soranix::db {

class LineReader {
 public:
  explicit LineReader(const std::string& path);  // throws std::runtime_error when it cannot open
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line into `line`; false (and `line` empty) when the file has no more data.
  // Throws std::runtime_error when reading fails.
  bool Next(std::string& line);
  bool AtEnd();  // no more data after what has been read
  void Close() noexcept;
  // The file as far as it has been read: its size and time when it was opened, and the hash
  // of the bytes read (the whole file once Next has returned false or AtEnd true).
  FileFingerprint Fingerprint() const;

 private:
  bool Fill();  // false at the end of the file

  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t read_ = 0;
  std::int64_t modifiedNs_ = 0;
  ContentHash hash_;
};

}  // namespace soranix::db
