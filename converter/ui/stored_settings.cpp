/*
 * Keeps the window layout, the last import, the columns of single files and the file lists in one
 * QSettings object. Delimiters, encodings, dates and column positions are checked when they are
 * read back, and a bad value is dropped instead of reaching the caller. The columns of single
 * files form one array, newest first, which is read whole and written anew at each save. Every
 * save ends with sync(), so the values are written out at once.
 */
#include "ui/stored_settings.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>
#include <algorithm>

#include "ui/qt_text.h"
#include "ui/version_info.h"

namespace soranix::ui {

namespace {

constexpr int kRecentFiles = 8;
constexpr int kRememberedFiles = 32;  // files whose columns are kept, the recent ones among them
constexpr int kMostColumns = 100000;  // a column position beyond this is not a real one

// Decimal texts in the form ParsePositions reads back: {0, 2, -1, 5} becomes "0", "2", "-1", "5".
QStringList PositionsText(const std::array<std::int32_t, 4>& positions) {
  QStringList columns;
  for (const std::int32_t position : positions) columns << QString::number(position);
  return columns;
}

// Four positions, each -1 or a column; nothing for anything else.
std::optional<std::array<std::int32_t, 4>> ParsePositions(const QStringList& columns) {
  std::array<std::int32_t, 4> positions{};
  if (columns.size() != static_cast<qsizetype>(positions.size())) return std::nullopt;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    bool ok = false;
    positions[i] = columns[static_cast<qsizetype>(i)].toInt(&ok);
    // One bad column discards all four: 99999 still passes, 100000 does not.
    if (!ok || positions[i] < -1 || positions[i] >= kMostColumns) return std::nullopt;
  }
  return positions;
}

// Matches exactly the names that SaveImport and SaveColumns write. A missing setting arrives as an
// empty text and gives nothing unless an encoding has that name.
std::optional<TextEncoding> ParseEncoding(const QString& name) {
  if (name == Utf8(EncodingName(TextEncoding::Utf8))) return TextEncoding::Utf8;
  if (name == Utf8(EncodingName(TextEncoding::ShiftJis))) return TextEncoding::ShiftJis;
  return std::nullopt;
}

}  // namespace

// The values are matched by place, so they must follow the order of the fields in FileColumns.
FileColumns ColumnsOf(const ImportSettings& settings) {
  return {settings.Delimiters, settings.FirstRowIsHeader, settings.Encoding, settings.ColumnPositions};
}

// The company name is part of where QSettings keeps its data: if it changes, the settings saved so
// far are no longer found.
StoredSettings::StoredSettings()
    : settings_(std::make_unique<QSettings>(ReadVersionString(QStringLiteral("CompanyName")), QStringLiteral("soranix"))) {}

StoredSettings::StoredSettings(const QString& iniFile) : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
StoredSettings::~StoredSettings() = default;

void StoredSettings::SaveWindow(const QMainWindow& window, const QSplitter& splitter, const QHeaderView& columns) {
  settings_->setValue(QStringLiteral("window/geometry"), window.saveGeometry());
  settings_->setValue(QStringLiteral("window/splitter"), splitter.saveState());
  settings_->setValue(QStringLiteral("window/columns"), columns.saveState());
  settings_->sync();
}

void StoredSettings::RestoreWindow(QMainWindow& window, QSplitter& splitter, QHeaderView& columns) const {
  // Each restore checks its data and leaves the widget as it was when the data do not fit.
  window.restoreGeometry(settings_->value(QStringLiteral("window/geometry")).toByteArray());
  splitter.restoreState(settings_->value(QStringLiteral("window/splitter")).toByteArray());
  // Taken before restoreState(), which can itself change the number of columns.
  const int count = columns.count();
  QByteArray state = settings_->value(QStringLiteral("window/columns")).toByteArray();
  if (!state.isEmpty() && columns.restoreState(state) && columns.count() != count) {
    // Saved by a program with other columns: back to the designed widths.
    columns.reset();
  }
}

void StoredSettings::SaveImport(const ImportSettings& settings) {
  settings_->beginGroup(QStringLiteral("import"));
  settings_->setValue(QStringLiteral("delimiters"), int(settings.Delimiters));
  settings_->setValue(QStringLiteral("header"), settings.FirstRowIsHeader);
  settings_->setValue(QStringLiteral("encoding"), Utf8(EncodingName(settings.Encoding)));
  // Shift-JIS bytes as they are: the text the user typed comes back byte for byte.
  settings_->setValue(QStringLiteral("defaultPrefecture"), QByteArray::fromStdString(settings.DefaultPrefecture));
  settings_->setValue(QStringLiteral("sourceFile"), FromPath(settings.SourceFileName));
  settings_->setValue(QStringLiteral("dateFrom"), Utf8(FormatDate(settings.DateFrom)));
  QStringList prefectures;
  // Stored as Unicode text, the form in which RestoreImport compares them with the table.
  for (const std::string& name : settings.TargetPrefectures) prefectures << FromSjis(name);
  settings_->setValue(QStringLiteral("prefectures"), prefectures);
  settings_->setValue(QStringLiteral("columns"), PositionsText(settings.ColumnPositions));
  settings_->endGroup();
  // Written after endGroup(), so the key lies outside "import", where LastFolder() reads it. An
  // import without a source file leaves the earlier folder in place.
  if (!settings.SourceFileName.empty()) {
    settings_->setValue(QStringLiteral("lastFolder"), QFileInfo(FromPath(settings.SourceFileName)).absolutePath());
  }
  settings_->sync();
}

// The open group is state of the shared QSettings object even in this const method. A return
// before endGroup() would put every later key under "import".
void StoredSettings::RestoreImport(ImportSettings& settings) const {
  settings_->beginGroup(QStringLiteral("import"));
  bool ok = false;
  // A missing value converts with `ok` false, so it keeps the present delimiters just as -1 or 8
  // does.
  if (const int delimiters = settings_->value(QStringLiteral("delimiters")).toInt(&ok); ok && delimiters >= 0 && delimiters <= 7) {
    settings.Delimiters = static_cast<DelimiterSet>(delimiters);
  }
  // isValid() tells a stored false from a value that was never saved.
  if (const QVariant header = settings_->value(QStringLiteral("header")); header.isValid()) {
    settings.FirstRowIsHeader = header.toBool();
  }
  // The file's encoding as last accepted, so that a choice against the detection is shown again.
  if (const auto encoding = ParseEncoding(settings_->value(QStringLiteral("encoding")).toString())) settings.Encoding = *encoding;
  // An empty prefecture that was saved is restored as empty; only a missing one keeps the default.
  if (const QVariant prefecture = settings_->value(QStringLiteral("defaultPrefecture")); prefecture.isValid()) {
    settings.DefaultPrefecture = prefecture.toByteArray().toStdString();
  }
  if (const QVariant source = settings_->value(QStringLiteral("sourceFile")); source.isValid()) {
    settings.SourceFileName = ToPath(source.toString());
  }
  // Holds the bytes that the view passed to ParseDate points into.
  const QByteArray from = settings_->value(QStringLiteral("dateFrom")).toString().toUtf8();
  if (const auto date = ParseDate(std::string_view(from.constData(), static_cast<std::size_t>(from.size())))) {
    settings.DateFrom = *date;
  }
  // Only names of the prefecture table, in its order.
  const QStringList names = settings_->value(QStringLiteral("prefectures")).toStringList();
  std::vector<std::string> prefectures;
  for (const std::string& name : PrefectureTable()) {
    if (names.contains(FromSjis(name))) prefectures.push_back(name);
  }
  // Nothing saved, an empty selection saved and no name recognised look alike here, and each keeps
  // the list already in `settings`.
  if (!prefectures.empty()) settings.TargetPrefectures = std::move(prefectures);
  if (const auto positions = ParsePositions(settings_->value(QStringLiteral("columns")).toStringList())) {
    settings.ColumnPositions = *positions;
  }
  settings_->endGroup();
}

namespace {

struct RememberedColumns {
  QString file;
  FileColumns columns;
};

// Returns the entries in stored order. A rejected entry only skips its own turn of the loop, so
// endArray() is always reached and the settings are left outside the array.
std::vector<RememberedColumns> ReadRemembered(QSettings& settings) {
  std::vector<RememberedColumns> entries;
  const int count = settings.beginReadArray(QStringLiteral("fileColumns"));
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    RememberedColumns entry;
    entry.file = settings.value(QStringLiteral("file")).toString();
    bool ok = false;
    const int delimiters = settings.value(QStringLiteral("delimiters")).toInt(&ok);
    const auto encoding = ParseEncoding(settings.value(QStringLiteral("encoding")).toString());
    const auto positions = ParsePositions(settings.value(QStringLiteral("columns")).toStringList());
    // An entry that does not read whole is left out, as if the file had never been opened.
    if (entry.file.isEmpty() || !ok || delimiters < 0 || delimiters > 7 || !encoding || !positions) continue;
    // The header flag is not checked: when missing it reads as false and the entry still counts.
    entry.columns = {static_cast<DelimiterSet>(delimiters), settings.value(QStringLiteral("header")).toBool(), *encoding,
                     *positions};
    entries.push_back(std::move(entry));
  }
  settings.endArray();
  return entries;
}

}  // namespace

// Reads everything, changes the list and writes it back. Entries that ReadRemembered rejected are
// therefore gone after this save.
void StoredSettings::SaveColumns(const QString& file, const FileColumns& columns) {
  std::vector<RememberedColumns> entries = ReadRemembered(*settings_);
  // Removing the old entry first keeps one entry per name and moves the file to the front. Names
  // are compared as plain text, so two spellings of one path are two files.
  std::erase_if(entries, [&file](const RememberedColumns& entry) { return entry.file == file; });
  entries.insert(entries.begin(), {file, columns});
  // With 32 entries stored, a new file makes 33 and the last, the one saved longest ago, is
  // dropped.
  if (entries.size() > kRememberedFiles) entries.resize(kRememberedFiles);
  // Cleared first, or a shorter array would leave old elements behind its new end.
  settings_->remove(QStringLiteral("fileColumns"));
  settings_->beginWriteArray(QStringLiteral("fileColumns"), static_cast<int>(entries.size()));
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const RememberedColumns& entry = entries[static_cast<std::size_t>(i)];
    settings_->setArrayIndex(i);
    settings_->setValue(QStringLiteral("file"), entry.file);
    settings_->setValue(QStringLiteral("delimiters"), int(entry.columns.Delimiters));
    settings_->setValue(QStringLiteral("header"), entry.columns.FirstRowIsHeader);
    settings_->setValue(QStringLiteral("encoding"), Utf8(EncodingName(entry.columns.Encoding)));
    settings_->setValue(QStringLiteral("columns"), PositionsText(entry.columns.ColumnPositions));
  }
  settings_->endArray();
  settings_->sync();
}

// Reads the array afresh at each call. The first match is enough, since SaveColumns keeps one
// entry per name.
std::optional<FileColumns> StoredSettings::Columns(const QString& file) const {
  for (const RememberedColumns& entry : ReadRemembered(*settings_)) {
    if (entry.file == file) return entry.columns;
  }
  return std::nullopt;
}

// Empty when no import with a source file has been saved.
QString StoredSettings::LastFolder() const { return settings_->value(QStringLiteral("lastFolder")).toString(); }

// Cleans up on reading, because SetRecentFiles stores the list as given. Empty names and
// duplicates go before the cut, so they take none of the eight places.
QStringList StoredSettings::RecentFiles() const {
  QStringList files = settings_->value(QStringLiteral("recentFiles")).toStringList();
  files.removeAll(QString());
  files.removeDuplicates();
  return files.mid(0, kRecentFiles);
}

void StoredSettings::SetRecentFiles(const QStringList& files) {
  settings_->setValue(QStringLiteral("recentFiles"), files);
  settings_->sync();
}

// Works on its own copy of the list. With {a, b, c}, file c and limit 2, c is taken out and put
// first, giving {c, a, b}, and the cut leaves {c, a}.
QStringList WithRecentFile(QStringList files, const QString& file, int limit) {
  files.removeAll(file);
  files.prepend(file);
  return files.mid(0, limit);
}

}  // namespace soranix::ui
