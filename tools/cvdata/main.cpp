// cvdata: packs, unpacks and checks the converter's merger list.
//
//   cvdata pack [--utf8] SOURCE DEST   check a plain-text list, add the closing line, scramble it into DEST
//   cvdata unpack [--utf8] FILE        print a packed list as text
//   cvdata check [--utf8] [--packed] FILE
//   cvdata sjis SOURCE DEST            write a UTF-8 text file (the postal index) as Shift-JIS
//
// Lists are Shift-JIS; --utf8 reads (or, for unpack, prints) UTF-8 instead.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/conversion_data.h"
#include "data/data_check.h"
#include "settings/sjis.h"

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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cvdata: cannot open " << path << "\n";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  bytes = buffer.str();
  return true;
}

// The list's lines in Shift-JIS, from a plain or packed file.
bool ReadList(const std::string& path, bool utf8, bool packed, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return false;
  if (packed) {
    lines = DecodeConversionData(bytes);
    return true;
  }
  if (utf8 && bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  lines = SplitLines(bytes.substr(0, bytes.find('\0')));
  if (!utf8) return true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto converted = sjis::FromUtf8(lines[i]);
    if (!converted) {
      std::cerr << path << ": line " << i << ": not UTF-8, or a character that Shift-JIS (code page 932) cannot hold\n";
      return false;
    }
    lines[i] = std::move(*converted);
  }
  return true;
}

bool Check(const std::string& path, const std::vector<std::string>& lines) {
  const auto problems = CheckConversionData(lines);
  for (const std::string& problem : problems) std::cerr << path << ": " << sjis::ToUtf8(problem) << "\n";
  return problems.empty();
}

bool WriteFile(const std::string& dest, const std::string& bytes) {
  const std::string temporary = dest + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << "cvdata: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), dest.c_str()) != 0) {
    std::cerr << "cvdata: cannot replace " << dest << "\n";
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

int ToShiftJis(const std::string& source, const std::string& dest) {
  std::string bytes;
  if (!ReadFile(source, bytes)) return 1;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  const auto converted = sjis::FromUtf8(bytes);
  if (!converted) {
    std::cerr << source << ": not UTF-8, or a character that Shift-JIS (code page 932) cannot hold\n";
    return 1;
  }
  return WriteFile(dest, *converted) ? 0 : 1;
}

int Pack(const std::string& source, const std::string& dest, bool utf8) {
  std::vector<std::string> lines;
  if (!ReadList(source, utf8, false, lines)) return 1;
  if (EnsureClosingLine(lines)) std::cerr << source << ": closing line added after the last record\n";
  if (!Check(source, lines)) return 1;
  const std::string temporary = dest + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string packed = PackConversionData(lines);
    out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    if (!out.flush()) {
      std::cerr << "cvdata: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), dest.c_str()) != 0) {
    std::cerr << "cvdata: cannot replace " << dest << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}

int Unpack(const std::string& path, bool utf8) {
  std::vector<std::string> lines;
  if (!ReadList(path, false, true, lines)) return 1;
  for (const std::string& line : lines) {
    const std::string text = utf8 ? sjis::ToUtf8(line) : line;
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout << (utf8 ? "\n" : "\r\n");
  }
  return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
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
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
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
  if (command == "pack" && paths.size() == 2) return Pack(paths[0], paths[1], utf8);
  if (command == "sjis" && paths.size() == 2 && !utf8 && !packed) return ToShiftJis(paths[0], paths[1]);
  if (command == "unpack" && paths.size() == 1) return Unpack(paths[0], utf8);
  if (command == "check" && paths.size() == 1) {
    std::vector<std::string> lines;
    if (!ReadList(paths[0], utf8, packed, lines)) return 1;
    if (!Check(paths[0], lines)) return 1;
    std::cerr << paths[0] << ": " << lines.size() << " lines, no problems\n";
    return 0;
  }
  return Usage();
}
