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
constexpr int kMostColumns = 100000;  // a column position beyond this is not a real one

}  // namespace

StoredSettings::StoredSettings()
    : settings_(std::make_unique<QSettings>(ReadVersionString(QStringLiteral("CompanyName")), QStringLiteral("soranix"))) {}

StoredSettings::StoredSettings(const QString& iniFile) : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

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
  for (const std::string& name : settings.TargetPrefectures) prefectures << FromSjis(name);
  settings_->setValue(QStringLiteral("prefectures"), prefectures);
  QStringList columns;
  for (const std::int32_t position : settings.ColumnPositions) columns << QString::number(position);
  settings_->setValue(QStringLiteral("columns"), columns);
  settings_->endGroup();
  if (!settings.SourceFileName.empty()) {
    settings_->setValue(QStringLiteral("lastFolder"), QFileInfo(FromPath(settings.SourceFileName)).absolutePath());
  }
  settings_->sync();
}

void StoredSettings::RestoreImport(ImportSettings& settings) const {
  settings_->beginGroup(QStringLiteral("import"));
  bool ok = false;
  if (const int delimiters = settings_->value(QStringLiteral("delimiters")).toInt(&ok); ok && delimiters >= 0 && delimiters <= 7) {
    settings.Delimiters = static_cast<DelimiterSet>(delimiters);
  }
  if (const QVariant header = settings_->value(QStringLiteral("header")); header.isValid()) {
    settings.FirstRowIsHeader = header.toBool();
  }
  // The file's encoding as last accepted, so that a choice against the detection is shown again.
  const QString encoding = settings_->value(QStringLiteral("encoding")).toString();
  if (encoding == Utf8(EncodingName(TextEncoding::Utf8))) settings.Encoding = TextEncoding::Utf8;
  if (encoding == Utf8(EncodingName(TextEncoding::ShiftJis))) settings.Encoding = TextEncoding::ShiftJis;
  if (const QVariant prefecture = settings_->value(QStringLiteral("defaultPrefecture")); prefecture.isValid()) {
    settings.DefaultPrefecture = prefecture.toByteArray().toStdString();
  }
  if (const QVariant source = settings_->value(QStringLiteral("sourceFile")); source.isValid()) {
    settings.SourceFileName = ToPath(source.toString());
  }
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
  if (!prefectures.empty()) settings.TargetPrefectures = std::move(prefectures);
  const QStringList columns = settings_->value(QStringLiteral("columns")).toStringList();
  if (columns.size() == static_cast<qsizetype>(settings.ColumnPositions.size())) {
    std::array<std::int32_t, 4> positions{};
    bool valid = true;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      positions[i] = columns[static_cast<qsizetype>(i)].toInt(&ok);
      valid = valid && ok && positions[i] >= -1 && positions[i] < kMostColumns;
    }
    if (valid) settings.ColumnPositions = positions;
  }
  settings_->endGroup();
}

QString StoredSettings::LastFolder() const { return settings_->value(QStringLiteral("lastFolder")).toString(); }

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

QStringList WithRecentFile(QStringList files, const QString& file, int limit) {
  files.removeAll(file);
  files.prepend(file);
  return files.mid(0, limit);
}

}  // namespace soranix::ui
