#include "text/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "text/platform.h"
#include "text/sjis.h"

namespace soranix {

namespace {

// Enough lines of a customer file to tell its encoding, read in a moment.
constexpr std::size_t kSampleBytes = 1 << 20;

// "？": what a character without a Shift-JIS form becomes in the work table.
constexpr std::string_view kStandIn = "\x81\x48";

// Bytes of the UTF-8 sequence that starts at `pos`, or 0 when none starts there (a stray
// continuation byte, an overlong or surrogate form, a cut sequence).
std::size_t Utf8Length(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
  }
  return length;
}

bool LooksLikeUtf16(std::string_view sample) {
  if (sample.starts_with("\xFF\xFE") || sample.starts_with("\xFE\xFF")) return true;
  // Text of ASCII characters in UTF-16 has a NUL in every other byte.
  const std::size_t pairs = std::min<std::size_t>(sample.size(), 4096) / 2;
  if (pairs < 2) return false;
  std::size_t evenNuls = 0;
  std::size_t oddNuls = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    if (sample[2 * i] == '\0') ++evenNuls;
    if (sample[2 * i + 1] == '\0') ++oddNuls;
  }
  const std::size_t most = std::max(evenNuls, oddNuls);
  const std::size_t least = std::min(evenNuls, oddNuls);
  return most * 3 >= pairs && least * 10 <= most;
}

// Control bytes that a delimited text file may hold: tab, line feed, form feed, carriage
// return, escape and the end-of-file mark of old editors.
bool IsTextControl(unsigned char b) { return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x1A || b == 0x1B; }

// The first bytes of the files an office keeps beside its CSV files: Excel workbooks old and
// new (and every other ZIP or OLE2 file), PDF, images and archives.
bool HasBinarySignature(std::string_view sample) {
  static constexpr std::string_view kSignatures[] = {
      std::string_view("PK\x03\x04", 4),
      std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
      "%PDF-",
      "\x89PNG",
      "\xFF\xD8\xFF",
      "GIF8",
      "\x1F\x8B",
      "7z\xBC\xAF",
      "Rar!",
  };
  for (const std::string_view signature : kSignatures) {
    if (sample.starts_with(signature)) return true;
  }
  return false;
}

// A text file may hold a stray NUL or control byte in a field (and keeps it), but not many.
bool LooksBinary(std::string_view sample) {
  if (sample.empty()) return false;
  std::size_t nuls = 0;
  std::size_t controls = 0;
  for (const char c : sample) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) ++nuls;
    if ((b < 0x20 || b == 0x7F) && !IsTextControl(b)) ++controls;
  }
  return nuls * 100 >= sample.size() || controls * 5 >= sample.size();
}

}  // namespace

DetectedEncoding DetectEncoding(std::string_view sample, bool complete) {
  if (sample.starts_with(kUtf8Bom)) return DetectedEncoding::Utf8;
  if (HasBinarySignature(sample)) return DetectedEncoding::Binary;
  if (LooksLikeUtf16(sample)) return DetectedEncoding::Utf16;
  if (LooksBinary(sample)) return DetectedEncoding::Binary;

  bool multiByte = false;
  for (std::size_t pos = 0; pos < sample.size();) {
    const std::size_t length = Utf8Length(sample, pos);
    if (length == 0) {
      // A sequence cut by the end of the sample is no fault of the file.
      const bool cutAtEnd = !complete && sample.size() - pos < 4 && static_cast<unsigned char>(sample[pos]) >= 0xC2;
      return cutAtEnd && multiByte ? DetectedEncoding::Utf8 : DetectedEncoding::ShiftJis;
    }
    multiByte = multiByte || length > 1;
    pos += length;
  }
  return multiByte ? DetectedEncoding::Utf8 : DetectedEncoding::ShiftJis;
}

Result<DetectedEncoding> DetectFileEncoding(const std::string& path) {
  std::FILE* file = platform::OpenForReading(path);
  if (file == nullptr) return Failure{"ファイル「" + path + "」を開けません (" + std::strerror(errno) + ")"};
  std::vector<char> buffer(kSampleBytes);
  const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
  const bool failed = std::ferror(file) != 0;
  const bool complete = std::feof(file) != 0;
  std::fclose(file);
  if (failed) return Failure{"ファイル「" + path + "」を読めません"};
  return DetectEncoding(std::string_view(buffer.data(), read), complete);
}

std::string_view EncodingName(DetectedEncoding detected) {
  switch (detected) {
    case DetectedEncoding::ShiftJis:
      return "Shift-JIS";
    case DetectedEncoding::Utf8:
      return "UTF-8";
    case DetectedEncoding::Utf16:
      return "UTF-16";
    case DetectedEncoding::Binary:
      return "バイナリ";
  }
  return {};
}

std::string_view EncodingName(TextEncoding encoding) { return encoding == TextEncoding::Utf8 ? "UTF-8" : "Shift-JIS"; }

std::string RefusalText(DetectedEncoding detected) {
  switch (detected) {
    case DetectedEncoding::Utf16:
      return "このファイルは UTF-16 のテキストです。ソラニアは Shift-JIS と UTF-8 のファイルを変換できます。"
             "表計算ソフトで「CSV UTF-8」または「CSV (コンマ区切り)」として保存し直してから開いてください。";
    case DetectedEncoding::Binary:
      return "このファイルはテキストファイルではありません (バイナリデータを含んでいます)。"
             "Excel のブックなどは、CSV 形式で保存してから開いてください。";
    case DetectedEncoding::ShiftJis:
    case DetectedEncoding::Utf8:
      break;
  }
  return {};
}

BomSplit SplitBom(std::string_view firstLine, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8 && firstLine.starts_with(kUtf8Bom)) {
    return {firstLine.substr(0, kUtf8Bom.size()), firstLine.substr(kUtf8Bom.size())};
  }
  return {{}, firstLine};
}

namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The UTF-8 text as Shift-JIS, character by character; `starts[i]` is the UTF-8 offset of
// the character whose Shift-JIS form begins at byte i (and of the end, at the last index).
std::string Utf8ToWorkMapped(std::string_view utf8, bool& exact, std::vector<std::size_t>* starts) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t length = Utf8Length(utf8, pos);
    std::optional<std::string> converted;
    if (length == 1) {
      converted = std::string(1, utf8[pos]);
    } else if (length > 1) {
      converted = sjis::FromUtf8(utf8.substr(pos, length));
    }
    if (length == 0) length = 1;
    if (!converted || converted->empty()) {
      converted = std::string(kStandIn);
      exact = false;
    }
    if (starts) starts->insert(starts->end(), converted->size(), pos);
    out += *converted;
    pos += length;
  }
  if (starts) starts->push_back(utf8.size());
  return out;
}

// The length of the common start of a and b, ending on a Shift-JIS character boundary.
std::size_t CommonPrefix(std::string_view a, std::string_view b) {
  std::size_t pos = 0;
  while (pos < a.size() && pos < b.size()) {
    const std::size_t length = sjis::CharLength(a, pos);
    if (length != sjis::CharLength(b, pos) || a.compare(pos, length, b, pos, length) != 0) break;
    pos += length;
  }
  return pos;
}

// The length of the common end of a and b after their first `prefix` bytes, starting on a
// character boundary in both.
std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t prefix) {
  std::size_t length = 0;
  while (length < a.size() - prefix && length < b.size() - prefix && a[a.size() - 1 - length] == b[b.size() - 1 - length]) {
    ++length;
  }
  while (length > 0 && !(sjis::IsCharBoundary(a, a.size() - length) && sjis::IsCharBoundary(b, b.size() - length))) {
    --length;
  }
  return length;
}

}  // namespace

std::string ToWorkText(std::string_view field, TextEncoding encoding, bool& exact) {
  if (encoding == TextEncoding::ShiftJis || IsAscii(field)) return std::string(field);
  if (auto converted = sjis::FromUtf8(field)) return std::move(*converted);
  return Utf8ToWorkMapped(field, exact, nullptr);
}

std::string ReplaceInField(std::string_view oldText, std::string_view newText, std::string_view field, TextEncoding encoding) {
  if (oldText.empty()) return std::string(field);
  if (encoding == TextEncoding::ShiftJis) {
    const std::size_t match = sjis::Find(field, oldText);
    if (match == sjis::npos) return std::string(field);
    std::string result(field.substr(0, match));
    result.append(newText);
    result.append(field.substr(match + oldText.size()));
    return result;
  }
  // Search the field's Shift-JIS form, then replace in the UTF-8 bytes only the characters
  // that the new text really changes: the unchanged rest keeps its own UTF-8 characters (a
  // "−" stays U+2212 even though Shift-JIS reads it like "－").
  bool exact = true;
  std::vector<std::size_t> starts;
  const std::string work = Utf8ToWorkMapped(field, exact, &starts);
  const std::size_t match = sjis::Find(work, oldText);
  if (match == sjis::npos) return std::string(field);
  const std::size_t prefix = CommonPrefix(oldText, newText);
  const std::size_t suffix = CommonSuffix(oldText, newText, prefix);
  if (prefix == oldText.size() && prefix == newText.size()) return std::string(field);
  const std::size_t from = starts[match + prefix];
  const std::size_t to = starts[match + oldText.size() - suffix];
  std::string result(field.substr(0, from));
  result += sjis::ToUtf8(newText.substr(prefix, newText.size() - suffix - prefix));
  result.append(field.substr(to));
  return result;
}

}  // namespace soranix
