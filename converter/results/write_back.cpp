#include "results/write_back.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "text/comma_text.h"
#include "text/fields.h"
#include "text/file_ops.h"
#include "text/file_read.h"
#include "text/platform.h"
#include "text/sjis.h"
#include "text/source_lines.h"
#include "text/text_encoding.h"

namespace soranix {

namespace fs = std::filesystem;

namespace {

// Rewrites the lines of the loaded file one after the other by their results.
class LineRewriter {
 public:
  LineRewriter(const ImportSettings& settings, const ResultsList& results) : settings_(settings), results_(results) {
    // The rows of each line, in list order: a line is rewritten by its rows one after the other.
    order_.resize(results.Count());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return LineOf(a) < LineOf(b); });
  }

  // Why the results do not fit a file of `lineCount` lines; empty when they do.
  std::string Misfit(std::size_t lineCount) const {
    for (const std::size_t i : order_) {
      if (LineOf(i) >= 0 && static_cast<std::size_t>(LineOf(i)) < lineCount) continue;
      // Counted from 1, as the list and an editor show lines.
      return "行 " + std::to_string(LineOf(i) + 1) + " がファイルにありません (ファイルは " + std::to_string(lineCount) +
             " 行です)。読み込み後にファイルが変わっています。";
    }
    return {};
  }

  // Appends line `k` (without its line end) as its rows leave it, and a CR LF.
  void Add(std::size_t k, std::string_view text, std::string& out) {
    if (next_ >= order_.size() || static_cast<std::size_t>(LineOf(order_[next_])) != k) {
      out += text;
      out += "\r\n";
      return;
    }
    // Each row cuts the line as the rows before it left it. A UTF-8 byte order mark is no
    // part of the first field, as loading read it.
    const BomSplit bom = SplitBom(text, k == 0 ? settings_.Encoding : TextEncoding::ShiftJis);
    std::string line(bom.rest);
    for (; next_ < order_.size() && static_cast<std::size_t>(LineOf(order_[next_])) == k; ++next_) {
      const ConversionResult row = results_.At(order_[next_]);
      std::vector<std::string> pieces = SplitRawPieces(line, settings_.Delimiters);
      for (std::size_t part = 0; part < 3; ++part) {
        const int column = settings_.ColumnPositions[part + 1];
        if (column < 0 || static_cast<std::size_t>(column) >= pieces.size()) continue;
        std::string& piece = pieces[static_cast<std::size_t>(column)];
        piece = ReplaceInField(row.OldAddress[part], row.NewAddress[part], piece, settings_.Encoding);
      }
      line.clear();
      for (const std::string& piece : pieces) line += piece;
    }
    out += bom.bom;
    out += line;
    out += "\r\n";
  }

 private:
  RowKey LineOf(std::size_t i) const { return results_.LineIndexAt(i); }

  const ImportSettings& settings_;
  const ResultsList& results_;
  std::vector<std::size_t> order_;
  std::size_t next_ = 0;
};

}  // namespace

RewriteResult RewriteLines(std::string_view original, const ImportSettings& settings, const ResultsList& results) {
  RewriteResult result;
  const std::vector<std::string_view> lines = SourceLineViews(original);
  LineRewriter rewriter(settings, results);
  if (result.error = rewriter.Misfit(lines.size()); !result.error.empty()) return result;
  result.bytes.reserve(original.size() + lines.size() * 2);
  for (std::size_t k = 0; k < lines.size(); ++k) rewriter.Add(k, lines[k], result.bytes);
  return result;
}

namespace {

using SaveStatus = SaveOutcome::Status;

SaveOutcome Failed(std::string error) { return {SaveStatus::Failed, std::move(error)}; }

std::string ChangedText(const std::string& path) {
  return "ファイル「" + path +
         "」は、読み込んだ後に変更されています。\n結果の行番号が別の行を指すおそれがあるため、保存しませんでした（ファイルは変更し"
         "ていません）。\n"
         "ファイルを開き直して、もう一度コンバートしてください。";
}

const char* const kNoLoadRecorded = "読み込んだファイルの記録がありません。もう一度コンバートしてください。";

// Where the bytes that the run loaded are: the source file, or after an overwrite its backup.
const std::string& LoadedPath(const std::string& source, const SourceState& state) {
  return state.backup.empty() ? source : state.backup;
}

// Why the loaded bytes could not be read from `path`.
std::string LoadedReadError(const SourceState& state, const std::string& path, const std::string& error) {
  return state.backup.empty() ? error : "オリジナルファイルのバックアップ「" + path + "」を読めません。\n" + error;
}

// The bytes that the run loaded; refused when that file is no longer byte for byte the one
// that was loaded.
std::string ReadLoadedBytes(const std::string& source, const SourceState& state, std::string& bytes) {
  if (!state.loaded) return kNoLoadRecorded;
  const std::string& path = LoadedPath(source, state);
  FileFingerprint now;
  if (const auto read = ReadFingerprinted(path, bytes, now); !read) return LoadedReadError(state, path, read.error());
  if (now != *state.loaded) return ChangedText(path);
  return {};
}

// The converted file made from the bytes that the run loaded as they are read, handed to `put`
// piece by piece; refused as ReadLoadedBytes refuses, once the file has been read through.
std::string StreamConverted(const std::string& source, const SourceState& state, const ImportSettings& settings,
                            const ResultsList& results, const std::function<void(std::string_view)>& put) {
  if (!state.loaded) return kNoLoadRecorded;
  const std::string& path = LoadedPath(source, state);
  LineRewriter rewriter(settings, results);
  FileFingerprint now;
  ContentHash hash;
  std::string partial;  // a line cut by the end of a piece
  std::string out;
  std::size_t lines = 0;
  auto add = [&](std::string_view line) {
    // The same lines as SourceLineViews cuts.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rewriter.Add(lines++, line, out);
    if (out.size() >= (std::size_t{1} << 20)) {
      put(out);
      out.clear();
    }
  };
  const Status read = ReadFilePieces(
      path,
      [&](std::string_view piece) {
        hash.Add(piece);
        now.size += piece.size();
        for (std::size_t start = 0;;) {
          const std::size_t end = piece.find('\n', start);
          if (end == std::string_view::npos) {
            partial.append(piece.substr(start));
            return;
          }
          if (partial.empty()) {
            add(piece.substr(start, end - start));
          } else {
            partial.append(piece.substr(start, end - start));
            add(partial);
            partial.clear();
          }
          start = end + 1;
        }
      },
      &now.modifiedNs);
  if (!read) return LoadedReadError(state, path, read.error());
  if (!partial.empty()) add(partial);
  now.hash = hash.Value();
  if (now != *state.loaded) return ChangedText(path);
  if (std::string misfit = rewriter.Misfit(lines); !misfit.empty()) return misfit;
  put(out);
  return {};
}

// Whether the loaded file (the source, or after an overwrite its backup) still has the size
// and the modification time it had when it was loaded.
bool UnchangedSinceChecked(const std::string& source, const SourceState& state) {
  if (!state.loaded) return false;
  const std::string& path = LoadedPath(source, state);
  std::error_code error;
  const auto size = fs::file_size(platform::PathOf(path), error);
  const std::optional<std::int64_t> modified = platform::ModifiedNs(path);
  return !error && modified && size == state.loaded->size && *modified == state.loaded->modifiedNs;
}

bool SameContent(const std::optional<FileFingerprint>& a, const FileFingerprint& b) {
  return a && a->size == b.size && a->hash == b.hash;
}

std::string NumberedBackupPath(const std::string& backup, int number) {
  return backup.substr(0, backup.size() - 4) + "-" + std::to_string(number) + ".old";
}

// Makes the backup of the loaded bytes and returns its name; empty with `error` set when none
// could be made. An existing file is never replaced (link and O_EXCL fail on it).
std::string MakeBackup(const std::string& source, const std::string& bytes, const FileFingerprint& loaded, std::string& error) {
  const std::string first = BackupPathFor(source);
  std::string name = first;
  for (int number = 2; number < 1000; ++number) {
    // The backup is the very file that was loaded, with its time stamps.
    const auto linked = platform::HardLink(source, name);
    if (!linked) {
      error = linked.error();
      return {};
    }
    if (*linked == platform::LinkResult::Linked) return name;
    if (*linked == platform::LinkResult::Exists) {
      // An earlier backup stays. When it holds these very bytes, it serves as this one.
      std::error_code ignored;
      if (fs::is_regular_file(platform::PathOf(name), ignored) && SameContent(FingerprintOf(name), loaded)) return name;
      name = NumberedBackupPath(first, number);
      continue;
    }
    // A file system without hard links: a complete copy with the same time.
    bool exists = false;
    const auto copied = fileops::WriteNew(name, bytes, loaded.modifiedNs, &exists);
    if (copied) return name;
    if (!exists) {
      error = copied.error();
      return {};
    }
    name = NumberedBackupPath(first, number);
  }
  error = "No free name for the backup of \"" + source + "\"";
  return {};
}

// Converts the loaded bytes and writes them to `path` (replaced only once complete), or
// saves them as written ahead.
std::string WriteConverted(const std::string& path, std::string_view loaded, const ImportSettings& settings,
                           const ResultsList& results, UiHost& host, WrittenAhead* ahead, FileFingerprint* written = nullptr,
                           const fileops::StepDone& stepDone = {}) {
  host.LogAdd("□データの更新処理中...");
  host.Repaint();
  std::string error;
  std::size_t size = 0;
  std::uint64_t hash = 0;
  if (ahead != nullptr && ahead->Ready()) {
    size = ahead->Size();
    hash = ahead->Hash();
    error = ahead->MoveTo(path, stepDone);
  } else {
    RewriteResult rewritten = RewriteLines(loaded, settings, results);
    error = rewritten.error.empty() ? fileops::WriteWhole(path, rewritten.bytes, stepDone).error() : rewritten.error;
    ContentHash content;
    content.Add(rewritten.bytes);
    size = rewritten.bytes.size();
    hash = content.Value();
  }
  host.LogReplaceLast("■データの更新処理完了");
  if (error.empty() && written != nullptr) {
    const std::optional<std::int64_t> modified = platform::ModifiedNs(path);
    if (!modified) return "Cannot read \"" + path + "\"";
    *written = {size, *modified, hash};
  }
  return error;
}

}  // namespace

std::string BackupPathFor(const std::string& source) {
  fs::path path = platform::PathOf(source);
  if (path.extension() == ".old") return source + ".old";
  path.replace_extension(".old");
  return platform::Utf8Of(path);
}

std::string SuggestedCopyName(const std::string& source, std::string_view suffix) {
  const fs::path path = platform::PathOf(source);
  const std::string stem = platform::Utf8Of(path.stem()) + std::string(suffix);
  const std::string extension = path.has_extension() ? platform::Utf8Of(path.extension()) : ".csv";
  std::string name = stem + extension;
  std::error_code ignored;
  for (int n = 2; fs::exists(path.parent_path() / platform::PathOf(name), ignored); ++n) {
    name = stem + "-" + std::to_string(n) + extension;
  }
  return name;
}

std::string WrittenAhead::Write(const std::string& folder, std::string_view bytes) {
  return Write(folder, [bytes](const Put& put) {
    put(bytes);
    return std::string();
  });
}

std::string WrittenAhead::Write(const std::string& folder, const Producer& produce) {
  if (std::string error = Discard(); !error.empty()) return error;
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  for (int number = 1; number < 1000; ++number) {
    // A hidden name of its own, never one a user's file has.
    const std::string path =
        platform::Utf8Of(platform::PathOf(folder) / platform::PathOf(".soranix-" + std::to_string(number) + ".writing"));
    platform::NewFile file(path, platform::NewFile::Kind::Exclusive);
    if (file.AlreadyExists()) continue;
    ContentHash hash;
    std::size_t size = 0;
    std::string error = produce([&](std::string_view bytes) {
      file.Write(bytes);
      hash.Add(bytes);
      size += bytes.size();
    });
    if (!error.empty()) return error;  // the file goes with `file`
    file.SetModifiedNs(now.count());
    file.Sync();
    if (!file.Close()) return file.Error();
    file.Keep();
    path_ = path;
    size_ = size;
    hash_ = hash.Value();
    return {};
  }
  return "No free name for a new file in \"" + folder + "\"";
}

std::string WrittenAhead::MoveTo(const std::string& target, const fileops::StepDone& stepDone) {
  std::error_code ignored;
  if (fs::exists(platform::PathOf(target), ignored)) platform::CopyPermissions(target, path_);
  if (stepDone) stepDone("written");
  if (const Status replaced = fileops::ReplaceFile(path_, target); !replaced) return replaced.error();
  path_.clear();
  if (stepDone) stepDone("replaced");
  return {};
}

std::string WrittenAhead::Discard() {
  if (path_.empty()) return {};
  std::error_code error;
  fs::remove(platform::PathOf(path_), error);
  if (error) return "Cannot remove \"" + path_ + "\": " + error.message();
  path_.clear();
  return {};
}

std::string WriteConvertedAhead(const std::string& folder, const ImportSettings& settings, const ResultsList& results,
                                WrittenAhead& ahead) {
  // Line by line: a file of millions of lines is never held whole, neither as read nor as written.
  return ahead.Write(folder, [&](const WrittenAhead::Put& put) {
    return StreamConverted(settings.SourceFileName, results.Source(), settings, results, put);
  });
}

std::string WriteReportAhead(const std::string& folder, const ResultsList& results, WrittenAhead& ahead) {
  return ahead.Write(folder, [&](const WrittenAhead::Put& put) {
    WriteReport(results, put);
    return std::string();
  });
}

SaveOutcome Overwrite(const ImportSettings& settings, ResultsList& results, UiHost& host, UserDialogs& dialogs, WrittenAhead* ahead,
                      const fileops::StepDone& stepDone) {
  if (!dialogs.Confirm("オリジナルファイルを更新します\nよろしいですか？")) return {};
  const std::string& source = settings.SourceFileName;
  SourceState& state = results.Source();
  host.LogAdd("□バックアップファイルの作成中...");
  host.Repaint();

  std::string loaded;
  std::string error = ReadLoadedBytes(source, state, loaded);
  std::string backup = state.backup;
  if (error.empty() && backup.empty()) {
    backup = MakeBackup(source, loaded, *state.loaded, error);
  } else if (error.empty() && FingerprintOf(source) != state.written) {
    // The source is no longer the file the last save wrote: someone else's work is in it.
    error = ChangedText(source);
  }
  if (!error.empty()) {
    host.LogReplaceLast("■バックアップファイルを作成できませんでした");
    return Failed("ファイルは変更していません。\n" + error);
  }
  if (stepDone) stepDone("backup");
  host.LogReplaceLast("■バックアップファイルの作成完了");
  state.backup = backup;

  FileFingerprint written;
  if (error = WriteConverted(source, loaded, settings, results, host, ahead, &written, stepDone); !error.empty())
    return Failed(error);
  state.written = written;
  dialogs.Information("ファイル名「" + platform::Utf8Of(fs::absolute(platform::PathOf(backup))) +
                      "」にオリジナルファイルをバックアップしました");
  host.Flags().ResultsSaved = true;
  return {SaveStatus::Written, {}};
}

namespace {

// Steps 1-4 shared by save as and the report: the chosen name with ".csv" added when it has
// no extension, refused when it is the source file or the backup of it, confirmed when it
// exists; a No to replacing it offers the dialog again at that name.
SaveOutcome ChooseTarget(const ImportSettings& settings, const SourceState& state, std::string_view suffix, UserDialogs& dialogs,
                         std::string& target) {
  std::string folder = platform::Utf8Of(platform::PathOf(settings.SourceFileName).parent_path());
  std::string suggestion = SuggestedCopyName(settings.SourceFileName, suffix);
  for (;;) {
    std::optional<std::string> chosen = dialogs.SaveFileName(folder, suggestion);
    if (!chosen) return {};
    if (!platform::PathOf(*chosen).has_extension()) *chosen += ".csv";
    if (*chosen == settings.SourceFileName || fileops::SameFile(*chosen, settings.SourceFileName) ||
        (!state.backup.empty() && fileops::SameFile(*chosen, state.backup))) {
      const std::string refusal = "オリジナルファイルと同名では保存できません。";
      dialogs.Error(refusal);
      return {SaveStatus::Refused, refusal + " (" + *chosen + ")"};
    }
    std::error_code ignored;
    if (!fs::exists(platform::PathOf(*chosen), ignored) ||
        dialogs.Confirm("同名ファイル「" + *chosen + "」が既にあります。\n上書きしますか？")) {
      target = *chosen;
      return {SaveStatus::Written, {}};
    }
    folder = platform::Utf8Of(platform::PathOf(*chosen).parent_path());
    suggestion = platform::Utf8Of(platform::PathOf(*chosen).filename());
  }
}

}  // namespace

SaveOutcome SaveAs(const ImportSettings& settings, ResultsList& results, UiHost& host, UserDialogs& dialogs, WrittenAhead* ahead) {
  std::string target;
  if (SaveOutcome chosen = ChooseTarget(settings, results.Source(), "_変換後", dialogs, target); !chosen.Written()) {
    return chosen;
  }
  host.LogAdd("□複製ファイルの作成中...");
  host.Repaint();
  std::string loaded;
  // A file written ahead was made from the loaded bytes as they were read, checked against
  // the load then; the file's size and time since say that it is still the same.
  const bool aheadStillValid =
      ahead != nullptr && ahead->Ready() && UnchangedSinceChecked(settings.SourceFileName, results.Source());
  if (!aheadStillValid) {
    if (std::string error = ReadLoadedBytes(settings.SourceFileName, results.Source(), loaded); !error.empty()) {
      return Failed(error);
    }
  }
  std::error_code ignored;
  const bool isNew = !fs::exists(platform::PathOf(target), ignored);
  host.LogReplaceLast("■複製ファイルの作成完了");
  if (std::string error = WriteConverted(target, loaded, settings, results, host, ahead); !error.empty()) return Failed(error);
  // A new copy is as private as the source.
  if (isNew) platform::CopyPermissions(settings.SourceFileName, target);
  host.Flags().ResultsSaved = true;
  return {SaveStatus::Written, {}};
}

void WriteReport(const ResultsList& results, const std::function<void(std::string_view)>& put) {
  std::string text = sjis::Literal("警告,行番号,名称,旧住所１,旧住所２,旧住所３,新住所１,新住所２,新住所３,日付,理由") + "\r\n";
  for (std::size_t i = 0; i < results.Count(); ++i) {
    const ConversionResult& row = results.At(i);
    text += JoinCommaText({ReportMark(row.Mark), std::to_string(row.LineIndex), row.Name, row.OldAddress[0], row.OldAddress[1],
                           row.OldAddress[2], row.NewAddress[0], row.NewAddress[1], row.NewAddress[2], row.MergerDate,
                           MarkReason(row)});
    text += "\r\n";
    if (text.size() >= (std::size_t{1} << 20)) {
      put(text);
      text.clear();
    }
  }
  put(text);
}

std::string ReportText(const ResultsList& results) {
  std::string text;
  WriteReport(results, [&text](std::string_view piece) { text += piece; });
  return text;
}

SaveOutcome ExportReport(const ImportSettings& settings, const ResultsList& results, UiHost& host, UserDialogs& dialogs,
                         WrittenAhead* ahead) {
  std::string target;
  if (SaveOutcome chosen = ChooseTarget(settings, results.Source(), "_結果", dialogs, target); !chosen.Written()) {
    return chosen;
  }
  host.LogAdd("□結果表示の保存中...");
  const std::string error =
      ahead != nullptr && ahead->Ready() ? ahead->MoveTo(target) : fileops::WriteWhole(target, ReportText(results)).error();
  if (!error.empty()) return Failed(error);
  host.LogReplaceLast("■結果表示の保存完了");
  return {SaveStatus::Written, {}};
}

}  // namespace soranix
