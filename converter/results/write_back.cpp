#include "results/write_back.h"

#include <algorithm>
#include <filesystem>

#include "data/comma_text.h"
#include "results/file_ops.h"
#include "settings/fields.h"
#include "settings/sjis.h"
#include "settings/source_lines.h"

namespace soranix {

namespace fs = std::filesystem;

RewriteResult RewriteLines(std::string_view original, const ImportSettings& settings, const ResultsList& results) {
  RewriteResult result;
  const std::vector<std::string_view> lines = SourceLineViews(original);
  // The rows of each line, in list order: a line is rewritten by its rows one after the other.
  const auto& rows = results.Rows();
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rows[a].LineIndex < rows[b].LineIndex; });
  for (const std::size_t i : order) {
    if (rows[i].LineIndex < 0 || static_cast<std::size_t>(rows[i].LineIndex) >= lines.size()) {
      result.error = "行 " + std::to_string(rows[i].LineIndex) + " がファイルにありません (ファイルは " + std::to_string(lines.size()) +
                     " 行です)。読み込み後にファイルが変わっています。";
      return result;
    }
  }

  result.bytes.reserve(original.size() + lines.size() * 2);
  std::size_t next = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (next >= order.size() || static_cast<std::size_t>(rows[order[next]].LineIndex) != k) {
      result.bytes += lines[k];
      result.bytes += "\r\n";
      continue;
    }
    // Each row cuts the line as the rows before it left it.
    std::string line(lines[k]);
    for (; next < order.size() && static_cast<std::size_t>(rows[order[next]].LineIndex) == k; ++next) {
      const ConversionResult& row = rows[order[next]];
      std::vector<std::string> pieces = SplitRawPieces(line, settings.Delimiters);
      for (std::size_t part = 0; part < 3; ++part) {
        const int column = settings.ColumnPositions[part + 1];
        if (column < 0 || static_cast<std::size_t>(column) >= pieces.size()) continue;
        std::size_t offset = 0;
        bool changed = false;
        std::string& piece = pieces[static_cast<std::size_t>(column)];
        piece = ReplaceFirst(row.OldAddress[part], row.NewAddress[part], piece, offset, changed);
      }
      line.clear();
      for (const std::string& piece : pieces) line += piece;
    }
    result.bytes += line;
    result.bytes += "\r\n";
  }
  return result;
}

std::string WriteBack(const std::string& path, const ImportSettings& settings, const ResultsList& results, UiHost& host) {
  std::error_code ignored;
  if (!fs::exists(path, ignored)) return {};
  host.LogAdd("□データの更新処理中...");
  host.Repaint();
  std::string original;
  std::string error = fileops::ReadWhole(path, original);
  if (error.empty()) {
    RewriteResult rewritten = RewriteLines(original, settings, results);
    error = rewritten.error.empty() ? fileops::WriteWhole(path, rewritten.bytes) : rewritten.error;
  }
  host.LogReplaceLast("■データの更新処理完了");
  return error;
}

std::string BackupPathFor(const std::string& source) {
  fs::path path(source);
  if (path.extension() == ".old") return source + ".old";
  path.replace_extension(".old");
  return path.string();
}

std::string Overwrite(const ImportSettings& settings, const ResultsList& results, UiHost& host, UserDialogs& dialogs) {
  if (!dialogs.Confirm("オリジナルファイルを更新します\nよろしいですか？")) return {};
  const std::string& source = settings.SourceFileName;
  const std::string backup = BackupPathFor(source);
  host.LogAdd("□バックアップファイルの作成中...");
  host.Repaint();

  // The backup is the very file that was the source (renamed, with its time stamps); a
  // complete copy of it is in place at the source path before the rename, so that at no
  // moment is the source missing or half written, and a failure leaves it as it was.
  const std::string copy = fileops::UniqueFileBeside(source);
  std::string error = copy.empty() ? "Cannot create a file beside \"" + source + "\"" : fileops::CopyWhole(source, copy);
  if (error.empty() && std::rename(source.c_str(), backup.c_str()) != 0) {
    error = "Cannot rename \"" + source + "\" to \"" + backup + "\"";
  } else if (error.empty() && std::rename(copy.c_str(), source.c_str()) != 0) {
    error = "Cannot rename \"" + copy + "\" to \"" + source + "\"";
    std::rename(backup.c_str(), source.c_str());
  }
  std::error_code ignored;
  if (!copy.empty()) fs::remove(copy, ignored);
  if (error.empty() && !(fs::is_regular_file(backup, ignored) && fs::is_regular_file(source, ignored))) {
    error = "Cannot find the backup \"" + backup + "\"";
  }
  if (!error.empty()) {
    host.LogReplaceLast("■バックアップファイルを作成できませんでした");
    return "バックアップファイルを作成できませんでした。ファイルは変更していません。\n" + error;
  }
  host.LogReplaceLast("■バックアップファイルの作成完了");

  error = WriteBack(source, settings, results, host);
  if (!error.empty()) return error;
  dialogs.Information("ファイル名「" + fs::absolute(backup).string() + "」にオリジナルファイルをバックアップしました");
  host.Flags().ResultsSaved = true;
  return {};
}

namespace {

// Steps 1-4 shared by save as and the report: the chosen name with ".csv" added when it has
// no extension, refused when it is the source file, confirmed when it exists. Nothing when
// the user cancelled or was refused.
std::optional<std::string> ChooseTarget(const ImportSettings& settings, UserDialogs& dialogs) {
  const std::string folder = fs::path(settings.SourceFileName).parent_path().string();
  std::optional<std::string> chosen = dialogs.SaveFileName(folder);
  if (!chosen) return std::nullopt;
  if (!fs::path(*chosen).has_extension()) *chosen += ".csv";
  if (*chosen == settings.SourceFileName || fileops::SameFile(*chosen, settings.SourceFileName)) {
    dialogs.Error("オリジナルファイルと同名では保存できません。");
    return std::nullopt;
  }
  std::error_code ignored;
  if (fs::exists(*chosen, ignored) && !dialogs.Confirm("同名ファイルを上書きしますか？")) return std::nullopt;
  return chosen;
}

}  // namespace

std::string SaveAs(const ImportSettings& settings, const ResultsList& results, UiHost& host, UserDialogs& dialogs) {
  const auto target = ChooseTarget(settings, dialogs);
  if (!target) return {};
  host.LogAdd("□複製ファイルの作成中...");
  host.Repaint();
  if (std::string error = fileops::CopyWhole(settings.SourceFileName, *target); !error.empty()) return error;
  host.LogReplaceLast("■複製ファイルの作成完了");
  if (std::string error = WriteBack(*target, settings, results, host); !error.empty()) return error;
  host.Flags().ResultsSaved = true;
  return {};
}

std::string ReportText(const ResultsList& results) {
  std::string text = sjis::Literal("警告,行番号,名称,旧住所１,旧住所２,旧住所３,新住所１,新住所２,新住所３,日付,理由") + "\r\n";
  for (const ConversionResult& row : results.Rows()) {
    text += JoinCommaText({ReportMark(row.Mark), std::to_string(row.LineIndex), row.Name, row.OldAddress[0], row.OldAddress[1],
                           row.OldAddress[2], row.NewAddress[0], row.NewAddress[1], row.NewAddress[2], row.MergerDate,
                           MarkReason(row)});
    text += "\r\n";
  }
  return text;
}

std::string ExportReport(const ImportSettings& settings, const ResultsList& results, UiHost& host, UserDialogs& dialogs) {
  const auto target = ChooseTarget(settings, dialogs);
  if (!target) return {};
  host.LogAdd("□結果表示の保存中...");
  if (std::string error = fileops::WriteWhole(*target, ReportText(results)); !error.empty()) return error;
  host.LogReplaceLast("■結果表示の保存完了");
  return {};
}

}  // namespace soranix
