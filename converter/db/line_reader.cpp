/*
 * Reads a file line by line through a fixed buffer, hashing and counting the bytes as they come
 * in. Next takes lines from the buffer and calls Fill when it runs out.
 */
#include "db/line_reader.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "text/platform.h"

namespace soranix::db {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string Reason(int error) { return error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string(); }

}  // namespace

LineReader::LineReader(const std::string& path) : path_(path), buffer_(kBufferSize) {
  file_ = platform::OpenForReading(path);
  if (file_ == nullptr) throw std::runtime_error("ファイル「" + path + "」を開けません" + Reason(errno));
  modifiedNs_ = platform::ModifiedNs(file_);
}

LineReader::~LineReader() { Close(); }

void LineReader::Close() noexcept {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool LineReader::Fill() {
  if (file_ == nullptr) return false;
  begin_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (end_ == 0 && std::ferror(file_)) {
    throw std::runtime_error("ファイル「" + path_ + "」を読めません" + Reason(errno));
  }
  hash_.Add(std::string_view(buffer_.data(), end_));
  read_ += end_;
  return end_ > 0;
}

// Covers only the bytes read so far, so it stands for the whole file only once reading has reached
// the end.
FileFingerprint LineReader::Fingerprint() const { return {read_, modifiedNs_, hash_.Value()}; }

// Refills only an empty buffer, so a file ending in a line break gives no extra empty line.
bool LineReader::AtEnd() { return begin_ == end_ && !Fill(); }

bool LineReader::Next(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (newline != nullptr) {
      line.append(start, newline);
      begin_ += static_cast<std::size_t>(newline - start) + 1;
      // Tested on the line, not the buffer: where one block ends in "ab\r" and the next starts
      // with "\n", the line is still "ab".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.append(start, end_ - begin_);
    begin_ = end_;
    if (!Fill()) return true;  // the last line, without a line break
  }
}

}  // namespace soranix::db
