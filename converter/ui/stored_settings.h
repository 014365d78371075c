#pragma once
// What the converter remembers between its starts (QSettings, under the program's company and
// program names): the main window's size and place, the splitter and the result columns, the
// last import settings, the last folder and the recently opened files.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "text/import_settings.h"

class QHeaderView;
class QMainWindow;
class QSettings;
class QSplitter;

namespace soranix::ui {

// How a file's columns were read when it was last accepted: the column roles hold only for
// the same delimiters, header line and encoding.
struct FileColumns {
  DelimiterSet Delimiters = kDelimiterComma;
  bool FirstRowIsHeader = false;
  TextEncoding Encoding = TextEncoding::ShiftJis;
  std::array<std::int32_t, 4> ColumnPositions{-1, -1, -1, -1};
};
FileColumns ColumnsOf(const ImportSettings& settings);

class StoredSettings {
 public:
  // The user's settings of the program.
  StoredSettings();
  // The settings in a file of their own (tests).
  explicit StoredSettings(const QString& iniFile);
  ~StoredSettings();

  void SaveWindow(const QMainWindow& window, const QSplitter& splitter, const QHeaderView& columns);
  void RestoreWindow(QMainWindow& window, QSplitter& splitter, QHeaderView& columns) const;

  // Everything of an accepted import but the end date, which starts as today at every start,
  // so that the mergers of an updated list are never left out unseen.
  void SaveImport(const ImportSettings& settings);
  // Overlays what was saved on `settings`; a value that is missing or out of range keeps
  // the default it had.
  void RestoreImport(ImportSettings& settings) const;

  // The columns of each file accepted lately, so that a file opened again from the recent
  // files, by dropping it or with "参照(&Q)..." shows its roles again.
  void SaveColumns(const QString& file, const FileColumns& columns);
  std::optional<FileColumns> Columns(const QString& file) const;

  QString LastFolder() const;
  QStringList RecentFiles() const;
  void SetRecentFiles(const QStringList& files);

 private:
  std::unique_ptr<QSettings> settings_;
};

// `file` first, without duplicates, at most `limit` entries.
QStringList WithRecentFile(QStringList files, const QString& file, int limit = 8);

}  // namespace soranix::ui
