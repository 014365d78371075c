#pragma once
// The encodings a source file may come in. Inside, addresses are Shift-JIS bytes; a UTF-8
// file's fields are converted to Shift-JIS for the work table and back to UTF-8 when the
// rewritten text goes into the file. UTF-16 and binary files are recognised only to refuse them.

#include <cstddef>
#include <string>
#include <string_view>

#include "text/result.h"

namespace soranix {

enum class TextEncoding {
  ShiftJis,
  Utf8,
};

// What a file's bytes look like.
enum class DetectedEncoding {
  ShiftJis,  // also plain ASCII
  Utf8,      // valid UTF-8 with at least one multi-byte character, or a UTF-8 byte order mark
  Utf16,     // a UTF-16 byte order mark, or NUL bytes in every other position
  Binary,    // the signature of a workbook, PDF, image or archive, or NUL and control bytes in numbers
};

// Looks at the first bytes of a file. `complete` says that `sample` is the whole file, so
// that a multi-byte character cut at its end is a fault and not the end of the sample.
DetectedEncoding DetectEncoding(std::string_view sample, bool complete);

// Reads the start of the file and detects its encoding; fails (with a UTF-8 message) when the
// file cannot be read.
Result<DetectedEncoding> DetectFileEncoding(const std::string& path);

// The encoding a detection leads to, when it is one the converter works in.
inline bool IsConvertible(DetectedEncoding detected) {
  return detected == DetectedEncoding::ShiftJis || detected == DetectedEncoding::Utf8;
}
inline TextEncoding EncodingOf(DetectedEncoding detected) {
  return detected == DetectedEncoding::Utf8 ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
}

// Names for the screen and the command line (UTF-8).
std::string_view EncodingName(DetectedEncoding detected);
std::string_view EncodingName(TextEncoding encoding);

// Why a file of this kind is not read (UTF-8), for UTF-16 and binary files; empty otherwise.
std::string RefusalText(DetectedEncoding detected);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The byte order mark at the start of a UTF-8 file's first line, and the rest of the line.
// Without one (or in a Shift-JIS file) the mark is empty.
struct BomSplit {
  std::string_view bom;
  std::string_view rest;
};
BomSplit SplitBom(std::string_view firstLine, TextEncoding encoding);

// A field of the file as work-table text (Shift-JIS). In a UTF-8 file a character that
// Shift-JIS cannot hold (and an invalid byte) becomes "？" and `exact` is cleared.
std::string ToWorkText(std::string_view field, TextEncoding encoding, bool& exact);

// Replaces the first occurrence of the work text `oldText` in a raw field of the file by
// `newText`, each in the file's encoding. A UTF-8 file's field is searched as UTF-8, where a
// match can only start on a character. Nothing changes when the old text is empty, does not
// occur, or (in a UTF-8 file) is not a text the file can hold.
std::string ReplaceInField(std::string_view oldText, std::string_view newText, std::string_view field, TextEncoding encoding);

}  // namespace soranix
