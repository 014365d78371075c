// cvdata: packs, unpacks and checks the converter's merger list, and writes the postal index.
//
//   cvdata pack [--utf8] SOURCE DEST   scramble a plain-text list into DEST, byte for byte
//   cvdata unpack [--utf8] FILE        print a packed list as text, byte for byte
//   cvdata check [--utf8] [--packed] FILE
//                                      errors (what stops a conversion run) and warnings
//                                      (unknown prefectures, no closing line); fails on errors
//   cvdata sjis SOURCE DEST            write a UTF-8 text file (the postal index) as Shift-JIS
//
// Lists are Shift-JIS; --utf8 reads (or, for unpack, prints) UTF-8 instead. Packing adds and
// refuses nothing: whatever the converter reads can be packed; `check` says what is wrong.

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "mergerlist/conversion_data.h"
#include "mergerlist/data_check.h"
#include "text/file_ops.h"
#include "text/file_read.h"
#include "text/platform.h"
#include "text/sjis.h"

namespace {

using namespace soranix;

constexpr const char* kUsage =
    "usage: cvdata pack [--utf8] SOURCE DEST\n"
    "       cvdata unpack [--utf8] FILE\n"
    "       cvdata check [--utf8] [--packed] FILE\n"
    "       cvdata sjis SOURCE DEST\n"
    "       cvdata --help | --version\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  Result<std::string> read = ReadWholeFile(path);
  if (!read) {
    std::cerr << "cvdata: " << read.error() << "\n";
    return false;
  }
  bytes = std::move(read).value();
  return true;
}

bool WriteFile(const std::string& dest, const std::string& bytes) {
  if (const Status written = fileops::WriteWhole(dest, bytes); !written) {
    std::cerr << "cvdata: " << written.error() << "\n";
    return false;
  }
  return true;
}

// A plain-text file's bytes in Shift-JIS: as they are, or converted from UTF-8 (a byte-order
// mark dropped), every other byte kept.
std::optional<std::string> ReadText(const std::string& path, bool utf8) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return std::nullopt;
  if (!utf8) return bytes;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  auto converted = sjis::FromUtf8(bytes);
  if (!converted) std::cerr << path << ": not UTF-8, or a character that Shift-JIS (code page 932) cannot hold\n";
  return converted;
}

// The list's lines in Shift-JIS as the converter reads them, from a plain or packed file.
std::optional<std::vector<std::string>> ReadList(const std::string& path, bool utf8, bool packed) {
  if (packed) {
    std::string bytes;
    if (!ReadFile(path, bytes)) return std::nullopt;
    return DecodeConversionData(bytes);
  }
  const auto text = ReadText(path, utf8);
  if (!text) return std::nullopt;
  return SplitLines(std::string_view(*text).substr(0, text->find('\0')));
}

int Check(const std::string& path, bool utf8, bool packed) {
  const auto lines = ReadList(path, utf8, packed);
  if (!lines) return 1;
  const ListCheck check = CheckConversionData(*lines);
  for (const std::string& error : check.errors) std::cerr << path << ": " << sjis::ToUtf8(error) << "\n";
  for (const std::string& warning : check.warnings) std::cerr << path << ": warning: " << sjis::ToUtf8(warning) << "\n";
  if (!check.errors.empty()) return 1;
  std::cerr << path << ": " << lines->size() << " lines, no errors, " << check.warnings.size() << " warnings\n";
  return 0;
}

int Pack(const std::string& source, const std::string& dest, bool utf8) {
  const auto text = ReadText(source, utf8);
  if (!text) return 1;
  return WriteFile(dest, PackConversionData(*text)) ? 0 : 1;
}

int Unpack(const std::string& path, bool utf8) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return 1;
  const std::string plain = Scramble(bytes);
  const std::string text = utf8 ? sjis::ToUtf8(plain) : plain;
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  return std::cout.flush() ? 0 : 1;
}

int ToShiftJis(const std::string& source, const std::string& dest) {
  const auto text = ReadText(source, true);
  return text && WriteFile(dest, *text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Lists are written to standard output byte for byte, and paths arrive as UTF-8.
  platform::SetBinaryMode(stdout);
  const std::vector<std::string> args = platform::Arguments(argc, argv);
  if (args.size() < 2) return Usage();
  const std::string& command = args[1];
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") {
    std::cout << "cvdata " << SORANIX_VERSION << '\n';
    return 0;
  }
  bool utf8 = false;
  bool packed = false;
  std::vector<std::string> paths;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--utf8") {
      utf8 = true;
    } else if (arg == "--packed") {
      packed = true;
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      paths.push_back(arg);
    }
  }
  if (command == "pack" && paths.size() == 2 && !packed) return Pack(paths[0], paths[1], utf8);
  if (command == "unpack" && paths.size() == 1 && !packed) return Unpack(paths[0], utf8);
  if (command == "check" && paths.size() == 1) return Check(paths[0], utf8, packed);
  if (command == "sjis" && paths.size() == 2 && !utf8 && !packed) return ToShiftJis(paths[0], paths[1]);
  return Usage();
}
