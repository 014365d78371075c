#pragma once
// The import settings dialog: the source file with a preview of its first lines, the column
// roles given by clicking the preview's headers, the delimiters, the header line, the
// prefectures, the default prefecture and the range of merger dates. It writes the
// ImportSettings only when its OK is accepted.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mergerlist/record_dates.h"
#include "text/import_settings.h"
#include "ui/dialogs.h"
#include "ui/stored_settings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;

namespace soranix {

class TEditFileForm : public QDialog {
  Q_OBJECT

 public:
  TEditFileForm(QWidget* owner, ImportSettings& settings, ui::Dialogs& dialogs);

  // The role of a preview column (ColumnRole), None when it has none.
  int RoleOf(int column) const;
  int SelectedColumn() const { return selectedColumn_; }
  // Chooses `file` as "参照(&Q)..." does (a file dropped on the main window, a recent file).
  // A file read before comes with its delimiters, header line, encoding and roles.
  void ChooseFile(const QString& file);
  // How files accepted earlier were read; the current source file needs no lookup.
  using ColumnsLookup = std::function<std::optional<ui::FileColumns>(const std::string& path)>;
  void SetRememberedColumns(ColumnsLookup lookup) { rememberedColumns_ = std::move(lookup); }
  // Where "参照(&Q)..." starts when no file is chosen yet.
  void SetStartFolder(const QString& folder) { startFolder_ = folder; }
  // The merger list's dates, so that the dialog says how many records the range leaves out.
  void SetRecordDates(RecordDates dates);
  // The encoding the preview reads the file in: the detected one unless the user chose one.
  TextEncoding Encoding() const;

 private:
  void BuildControls();
  void SetTabOrder();
  void FormCreate();
  void BrowseClicked();
  void TogglePrefecturesClicked();
  void OkClicked();
  void RefreshPreview();
  void EncodingChosen();
  void ShowRangeNote();
  // Shows the detected encoding; false (after saying why, once a file) for a file that is refused.
  bool ShowDetectedEncoding();
  void HeaderClicked(int column);
  void GiveRole(int role);
  void TakeRole();
  void SetRole(int column, int role);
  // Gives the roles of `positions` to the preview's columns that exist.
  void GiveRolesBack(const std::array<std::int32_t, 4>& positions);
  std::optional<ui::FileColumns> RememberedColumns(const std::string& path) const;
  void RedrawRows();
  DelimiterSet Delimiters() const;

  ImportSettings& settings_;
  ui::Dialogs& dialogs_;
  std::string path_;  // the chosen file, as the system names it
  std::vector<int> roles_;
  int selectedColumn_ = -1;
  QString startFolder_;
  ColumnsLookup rememberedColumns_;
  RecordDates recordDates_;
  DetectedEncoding detected_ = DetectedEncoding::ShiftJis;
  std::string refusedPath_;  // the refused file last explained, so that a refresh does not repeat it

  QLineEdit* fileEdit = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* togglePrefecturesButton = nullptr;
  QPushButton* browseButton = nullptr;
  QCheckBox* spaceBox = nullptr;
  QCheckBox* tabBox = nullptr;
  QCheckBox* commaBox = nullptr;
  QCheckBox* headerBox = nullptr;
  QListWidget* prefectureList = nullptr;
  QComboBox* defaultPrefectureBox = nullptr;
  QComboBox* encodingBox = nullptr;
  QLabel* detectedLabel = nullptr;
  QDateEdit* dateFromPicker = nullptr;
  QDateEdit* dateToPicker = nullptr;
  QLabel* roleHintLabel = nullptr;
  QLabel* rangeNoteLabel = nullptr;
  QTableWidget* previewView = nullptr;
  QMenu* roleMenu = nullptr;
};

}  // namespace soranix
