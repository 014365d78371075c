#include "ui/edit_file_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "text/fields.h"
#include "ui/file_dialog.h"
#include "ui/images.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/role_keys.h"
#include "ui/sjis_edit.h"
#include "ui/system_font.h"

namespace soranix {

using ui::FromSjis;

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int width, int height, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, width, height);
  return label;
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& text, int x, int y, const char* name) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(x, y, 130, 19);
  return box;
}

QFrame* MakeBevel(QWidget* parent, int y) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(8, y, 629, 4);
  return line;
}

QColor RoleColour(int role) {
  switch (role) {
    case CustomerName:
      return QColor(0xFF, 0x99, 0x99);
    case Address1:
      return QColor(0xFF, 0xFF, 0x99);
    case Address2:
      return QColor(0x99, 0xFF, 0x99);
    case Address3:
      return QColor(0x99, 0xFF, 0xFF);
  }
  return Qt::white;
}

QDate ToQDate(const Date& date) { return QDate(date.year, date.month, date.day); }
Date FromQDate(const QDate& date) { return Date{date.year(), date.month(), date.day()}; }

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

TEditFileForm::TEditFileForm(QWidget* owner, ImportSettings& settings) : QDialog(owner), settings_(settings) {
  setObjectName(QStringLiteral("TEditFileForm"));
  setWindowTitle(QStringLiteral("更新対象ファイル設定"));
  setFixedSize(647, 510);
  BuildControls();
  SetTabOrder();
  FormCreate();
}

void TEditFileForm::BuildControls() {
  ui::ApplyIconTitleFont(this);
  fileEdit = new QLineEdit(this);
  fileEdit->setObjectName(QStringLiteral("Edit1"));
  fileEdit->setReadOnly(true);
  fileEdit->setGeometry(112, 22, 417, 24);
  MakeLabel(this, QStringLiteral("対象ファイル(&F)"), 12, 26, 96, 16, "Label5")->setBuddy(fileEdit);
  browseButton = new QPushButton(QStringLiteral("参照(&Q)..."), this);
  browseButton->setObjectName(QStringLiteral("Button4"));
  browseButton->setGeometry(531, 22, 98, 25);
  browseButton->setAutoDefault(false);
  connect(browseButton, &QPushButton::clicked, this, &TEditFileForm::BrowseClicked);
  MakeBevel(this, 54);

  prefectureList = new QListWidget(this);
  prefectureList->setObjectName(QStringLiteral("CheckListBox1"));
  prefectureList->setGeometry(162, 91, 294, 129);
  // Four columns of names, filled top to bottom, then left to right.
  prefectureList->setFlow(QListView::TopToBottom);
  prefectureList->setWrapping(true);
  prefectureList->setResizeMode(QListView::Adjust);
  prefectureList->setUniformItemSizes(true);
  prefectureList->setGridSize(QSize(72, prefectureList->fontMetrics().height() + 2));
  prefectureList->setTextElideMode(Qt::ElideNone);
  for (const std::string& name : PrefectureTable()) {
    auto* item = new QListWidgetItem(FromSjis(name), prefectureList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  MakeLabel(this, QStringLiteral("コンバート対象都道府県(&O)"), 162, 72, 190, 16, "Label2")->setBuddy(prefectureList);
  togglePrefecturesButton = new QPushButton(QStringLiteral("選択切替(&G)"), this);
  togglePrefecturesButton->setObjectName(QStringLiteral("Button3"));
  togglePrefecturesButton->setGeometry(356, 64, 103, 25);
  togglePrefecturesButton->setAutoDefault(false);
  connect(togglePrefecturesButton, &QPushButton::clicked, this, &TEditFileForm::TogglePrefecturesClicked);

  auto* delimiterGroup = new QGroupBox(QStringLiteral("CSV区切り文字指定(&W)"), this);
  delimiterGroup->setObjectName(QStringLiteral("GroupBox1"));
  delimiterGroup->setGeometry(4, 86, 153, 133);
  spaceBox = MakeCheckBox(delimiterGroup, QStringLiteral("スペース(&S)"), 16, 33, "CheckBox1");
  tabBox = MakeCheckBox(delimiterGroup, QStringLiteral("タブ文字(&T)"), 16, 61, "CheckBox2");
  commaBox = MakeCheckBox(delimiterGroup, QStringLiteral("カンマ(&C)"), 16, 89, "CheckBox3");

  auto* optionsGroup = new QGroupBox(QStringLiteral("その他オプション(&N)"), this);
  optionsGroup->setObjectName(QStringLiteral("GroupBox2"));
  optionsGroup->setGeometry(468, 86, 173, 136);
  defaultPrefectureBox = new QComboBox(optionsGroup);
  defaultPrefectureBox->setObjectName(QStringLiteral("ComboBox1"));
  defaultPrefectureBox->setEditable(true);
  defaultPrefectureBox->setCompleter(nullptr);
  defaultPrefectureBox->setInsertPolicy(QComboBox::NoInsert);
  defaultPrefectureBox->setGeometry(16, 44, 145, 22);
  for (const std::string& name : PrefectureTable()) defaultPrefectureBox->addItem(FromSjis(name), QByteArray::fromStdString(name));
  MakeLabel(optionsGroup, QStringLiteral("都道府県がない行は(&P)"), 16, 24, 150, 16, "Label3")->setBuddy(defaultPrefectureBox);
  MakeLabel(optionsGroup, QStringLiteral("と見なす"), 110, 72, 60, 16, "Label4");
  headerBox = MakeCheckBox(optionsGroup, QStringLiteral("先頭行は項目名(&L)"), 16, 100, "CheckBox4");
  headerBox->resize(150, 19);

  dateFromPicker = new QDateEdit(this);
  dateFromPicker->setObjectName(QStringLiteral("DateTimePicker1"));
  dateToPicker = new QDateEdit(this);
  dateToPicker->setObjectName(QStringLiteral("DateTimePicker2"));
  for (QDateEdit* picker : {dateFromPicker, dateToPicker}) {
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  }
  dateFromPicker->setGeometry(120, 229, 101, 22);
  dateToPicker->setGeometry(242, 229, 101, 22);
  MakeLabel(this, QStringLiteral("施行日付範囲(&D)"), 16, 234, 100, 16, "Label7")->setBuddy(dateFromPicker);
  MakeLabel(this, QStringLiteral("～"), 226, 234, 14, 16, "Label8");
  // The file's encoding: detected when the file is read, and the user's choice where the
  // detection is wrong (a short file of rare characters can read as either).
  encodingBox = new QComboBox(this);
  encodingBox->setObjectName(QStringLiteral("encodingBox"));
  encodingBox->addItems({QStringLiteral("自動判定"), QStringLiteral("Shift-JIS"), QStringLiteral("UTF-8")});
  encodingBox->setGeometry(440, 229, 96, 22);
  MakeLabel(this, QStringLiteral("文字コード(&E)"), 356, 234, 84, 16, "encodingLabel")->setBuddy(encodingBox);
  detectedLabel = MakeLabel(this, QString(), 542, 234, 100, 16, "detectedLabel");
  // Mergers outside the range are not applied: the count is shown, so that none go unseen.
  rangeNoteLabel = MakeLabel(this, QString(), 120, 251, 520, 14, "rangeNoteLabel");
  for (QDateEdit* picker : {dateFromPicker, dateToPicker})
    connect(picker, &QDateEdit::dateChanged, this, &TEditFileForm::ShowRangeNote);
  MakeBevel(this, 266);

  previewView = new QTableWidget(this);
  previewView->setObjectName(QStringLiteral("ListView1"));
  previewView->setGeometry(8, 292, 628, 170);
  previewView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  previewView->setSelectionBehavior(QAbstractItemView::SelectRows);
  previewView->setSelectionMode(QAbstractItemView::SingleSelection);
  previewView->verticalHeader()->hide();
  previewView->verticalHeader()->setDefaultSectionSize(previewView->fontMetrics().height() + 6);
  previewView->setWordWrap(false);
  previewView->horizontalHeader()->setSectionsClickable(true);
  previewView->horizontalHeader()->setHighlightSections(false);
  previewView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  previewView->horizontalHeader()->setMinimumSectionSize(8);
  previewView->setIconSize(QSize(12, 12));
  // Tab leaves the preview; the arrow keys move within it.
  previewView->setTabKeyNavigation(false);
  connect(previewView->horizontalHeader(), &QHeaderView::sectionClicked, this, &TEditFileForm::HeaderClicked);
  ui::OpenRoleMenuByKeyboard(previewView, [this](int column) { HeaderClicked(column); });
  MakeLabel(this, QStringLiteral("住所列の位置指定(&R)"), 12, 272, 128, 16, "Label1")->setBuddy(previewView);
  roleHintLabel =
      MakeLabel(this, QStringLiteral("リストのヘッダをクリックして更新の対象列を指定してください。"), 144, 272, 420, 16, "Label6");

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("Button2"));
  okButton->setGeometry(376, 472, 121, 25);
  okButton->setDefault(true);
  okButton->setEnabled(false);
  connect(okButton, &QPushButton::clicked, this, &TEditFileForm::OkClicked);
  cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
  cancelButton->setObjectName(QStringLiteral("Button1"));
  cancelButton->setGeometry(508, 472, 121, 25);
  cancelButton->setAutoDefault(false);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  roleMenu = new QMenu(this);
  roleMenu->setObjectName(QStringLiteral("PopupMenu1"));
  const struct {
    const char16_t* caption;
    int role;
    const char* name;
  } roleItems[] = {
      {u"名称表示欄に設定", CustomerName, "N3"},
      {u"住所欄 １ に設定", Address1, "N11"},
      {u"住所欄 ２ に設定", Address2, "N1"},
      {u"住所欄 ３ に設定", Address3, "N2"},
  };
  for (const auto& item : roleItems) {
    QAction* action = roleMenu->addAction(ui::RoleImage(item.role), QString::fromUtf16(item.caption));
    action->setObjectName(QString::fromLatin1(item.name));
    const int role = item.role;
    connect(action, &QAction::triggered, this, [this, role] { GiveRole(role); });
  }
  roleMenu->addSeparator()->setObjectName(QStringLiteral("N4"));
  QAction* release = roleMenu->addAction(QStringLiteral("設定を解除"));
  release->setObjectName(QStringLiteral("N5"));
  connect(release, &QAction::triggered, this, &TEditFileForm::TakeRole);
}

void TEditFileForm::SetTabOrder() {
  // Top to bottom, left to right, as the dialog reads.
  const QList<QWidget*> order{
      fileEdit,       browseButton,
      spaceBox,       tabBox,
      commaBox,       togglePrefecturesButton,
      prefectureList, defaultPrefectureBox,
      headerBox,      dateFromPicker,
      dateToPicker,   encodingBox,
      previewView,    okButton,
      cancelButton,
  };
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TEditFileForm::FormCreate() {
  selectedColumn_ = -1;
  QPalette red = roleHintLabel->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  roleHintLabel->setPalette(red);

  // A change of a delimiter or of the header box rebuilds the preview, also when set here.
  for (QCheckBox* box : {spaceBox, tabBox, commaBox, headerBox}) {
    connect(box, &QCheckBox::toggled, this, &TEditFileForm::RefreshPreview);
  }
  spaceBox->setChecked(settings_.Delimiters & kDelimiterSpace);
  tabBox->setChecked(settings_.Delimiters & kDelimiterTab);
  commaBox->setChecked(settings_.Delimiters & kDelimiterComma);
  defaultPrefectureBox->setCurrentIndex(-1);
  defaultPrefectureBox->setEditText(FromSjis(settings_.DefaultPrefecture));
  headerBox->setChecked(settings_.FirstRowIsHeader);
  if (FileExists(settings_.SourceFileName)) {
    path_ = settings_.SourceFileName;
    // The encoding accepted last time: shown as the user's choice where it is not the detected one.
    // An unreadable file is reported by the preview.
    if (const auto detected = DetectFileEncoding(path_); detected && EncodingOf(*detected) != settings_.Encoding) {
      encodingBox->setCurrentIndex(settings_.Encoding == TextEncoding::Utf8 ? 2 : 1);
    }
    fileEdit->setText(ui::FromPath(path_));
    RefreshPreview();
    GiveRolesBack(settings_.ColumnPositions);
  }
  for (int i = 0; i < prefectureList->count(); ++i) {
    const std::string& name = PrefectureTable()[static_cast<std::size_t>(i)];
    const bool ticked = std::find(settings_.TargetPrefectures.begin(), settings_.TargetPrefectures.end(), name) !=
                        settings_.TargetPrefectures.end();
    prefectureList->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  dateFromPicker->setDate(ToQDate(settings_.DateFrom));
  dateToPicker->setDate(ToQDate(settings_.DateTo));
  connect(encodingBox, &QComboBox::currentIndexChanged, this, &TEditFileForm::EncodingChosen);
}

TextEncoding TEditFileForm::Encoding() const {
  switch (encodingBox->currentIndex()) {
    case 1:
      return TextEncoding::ShiftJis;
    case 2:
      return TextEncoding::Utf8;
  }
  return EncodingOf(detected_);
}

void TEditFileForm::EncodingChosen() {
  // The columns stay where they are in either encoding: keep their roles.
  const std::vector<int> roles = roles_;
  RefreshPreview();
  if (roles.size() != roles_.size()) return;
  for (std::size_t c = 0; c < roles.size(); ++c) SetRole(static_cast<int>(c), roles[c]);
  RedrawRows();
}

bool TEditFileForm::ShowDetectedEncoding() {
  const Result<DetectedEncoding> detected = DetectFileEncoding(path_);
  if (!detected) {
    detected_ = DetectedEncoding::ShiftJis;
    detectedLabel->clear();
    return true;  // reading the file fails again below, and says so
  }
  detected_ = *detected;
  detectedLabel->setText(QStringLiteral("(判定: %1)").arg(ui::Utf8(EncodingName(detected_))));
  if (IsConvertible(detected_)) return true;
  if (refusedPath_ != path_) {
    refusedPath_ = path_;
    ui::MessageBox::Show(this, ui::MessageKind::Warning, ui::Utf8(RefusalText(detected_)));
  }
  return false;
}

DelimiterSet TEditFileForm::Delimiters() const {
  DelimiterSet delimiters = 0;
  if (spaceBox->isChecked()) delimiters |= kDelimiterSpace;
  if (tabBox->isChecked()) delimiters |= kDelimiterTab;
  if (commaBox->isChecked()) delimiters |= kDelimiterComma;
  return delimiters;
}

void TEditFileForm::BrowseClicked() {
  const QString folder = path_.empty() ? startFolder_ : ui::FromPath(std::filesystem::path(path_).parent_path().string());
  const QString chosen = ui::FileDialog::OpenFileName(this, folder);
  if (!chosen.isEmpty()) ChooseFile(chosen);
}

void TEditFileForm::SetRecordDates(RecordDates dates) {
  recordDates_ = std::move(dates);
  ShowRangeNote();
}

void TEditFileForm::ShowRangeNote() {
  if (recordDates_.dates.empty()) {
    rangeNoteLabel->clear();
    return;
  }
  const std::size_t outside = recordDates_.Outside(FromQDate(dateFromPicker->date()), FromQDate(dateToPicker->date()));
  const std::size_t all = recordDates_.dates.size();
  if (outside == 0) {
    rangeNoteLabel->setText(QStringLiteral("変換データの合併 %1 件すべてが対象です。").arg(all));
  } else {
    const Date first = *recordDates_.First();
    rangeNoteLabel->setText(
        QStringLiteral("変換データの合併 %1 件のうち %2 件はこの範囲の外のため変換しません（データは %3 から）。")
            .arg(all)
            .arg(outside)
            .arg(ui::Utf8(FormatDate(first))));
  }
  QPalette palette = this->palette();
  if (outside > 0) palette.setColor(QPalette::WindowText, Qt::red);
  rangeNoteLabel->setPalette(palette);
}

void TEditFileForm::ChooseFile(const QString& file) {
  path_ = ui::ToPath(file);
  fileEdit->setText(file);
  const std::optional<ui::FileColumns> remembered = RememberedColumns(path_);
  if (!remembered) {
    RefreshPreview();
    return;
  }
  {
    // One refresh for all of them, below.
    const QSignalBlocker space(spaceBox), tab(tabBox), comma(commaBox), header(headerBox), encoding(encodingBox);
    spaceBox->setChecked(remembered->Delimiters & kDelimiterSpace);
    tabBox->setChecked(remembered->Delimiters & kDelimiterTab);
    commaBox->setChecked(remembered->Delimiters & kDelimiterComma);
    headerBox->setChecked(remembered->FirstRowIsHeader);
    encodingBox->setCurrentIndex(0);
  }
  RefreshPreview();
  if (EncodingOf(detected_) != remembered->Encoding) {
    // Read against the detection last time: the same choice again.
    const QSignalBlocker encoding(encodingBox);
    encodingBox->setCurrentIndex(remembered->Encoding == TextEncoding::Utf8 ? 2 : 1);
    RefreshPreview();
  }
  GiveRolesBack(remembered->ColumnPositions);
}

std::optional<ui::FileColumns> TEditFileForm::RememberedColumns(const std::string& path) const {
  if (!settings_.SourceFileName.empty() && path == settings_.SourceFileName) return ui::ColumnsOf(settings_);
  if (rememberedColumns_) return rememberedColumns_(path);
  return std::nullopt;
}

void TEditFileForm::GiveRolesBack(const std::array<std::int32_t, 4>& positions) {
  for (int role = CustomerName; role <= Address3; ++role) {
    const int column = positions[static_cast<std::size_t>(role)];
    if (column >= 0 && column < static_cast<int>(roles_.size())) SetRole(column, role);
  }
  RedrawRows();
}

void TEditFileForm::TogglePrefecturesClicked() {
  for (int i = 0; i < prefectureList->count(); ++i) {
    QListWidgetItem* item = prefectureList->item(i);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

void TEditFileForm::RefreshPreview() {
  if (!FileExists(path_)) {
    okButton->setEnabled(false);
    return;
  }
  previewView->setUpdatesEnabled(false);
  previewView->clear();
  previewView->setRowCount(0);
  previewView->setColumnCount(0);
  roles_.clear();
  selectedColumn_ = -1;
  if (!ShowDetectedEncoding()) {
    // A UTF-16 or binary file cannot be converted: nothing to preview, nothing to accept.
    previewView->setUpdatesEnabled(true);
    okButton->setEnabled(false);
    return;
  }
  const TextEncoding encoding = Encoding();
  const auto text = [encoding](const std::string& field) {
    return encoding == TextEncoding::Utf8 ? ui::Utf8(field) : FromSjis(field);
  };

  const DelimiterSet delimiters = Delimiters();
  const bool header = headerBox->isChecked();
  QString failure;
  // Lines end at LF; a CR right before it belongs to the line end, as loading reads them.
  if (std::ifstream file(path_, std::ios::binary); file) {
    std::string line;
    const QFontMetrics metrics = previewView->fontMetrics();
    for (int i = 0; i <= 10 && std::getline(file, line); ++i) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::vector<std::string> fields = SplitFields(i == 0 ? SplitBom(line, encoding).rest : line, delimiters);
      if (i == 0) {
        previewView->setColumnCount(static_cast<int>(fields.size()));
        roles_.assign(fields.size(), None);
        for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
          const QString caption = header ? text(fields[static_cast<std::size_t>(c)]) : QStringLiteral("列 %1").arg(c);
          previewView->setHorizontalHeaderItem(c, new QTableWidgetItem(caption));
          previewView->setColumnWidth(c, 50);
        }
        if (fields.empty()) break;
        if (header) continue;
      }
      if (i == 10 && !header) break;
      const int row = previewView->rowCount();
      previewView->insertRow(row);
      const int columns = previewView->columnCount();
      for (int c = 0; c < columns; ++c) {
        const QString cell = c < static_cast<int>(fields.size()) ? text(fields[static_cast<std::size_t>(c)]) : QString();
        previewView->setItem(row, c, new QTableWidgetItem(cell));
        const int width = metrics.horizontalAdvance(cell) + 12;
        if (width > previewView->columnWidth(c)) previewView->setColumnWidth(c, width);
      }
    }
    if (file.bad()) failure = QStringLiteral("ファイルを読み込めません: ") + ui::FromPath(path_);
  } else {
    failure = QStringLiteral("ファイルを開けません: ") + ui::FromPath(path_);
  }
  const int half = previewView->width() / 2;
  for (int c = 0; c < previewView->columnCount(); ++c) {
    if (previewView->columnWidth(c) > half) previewView->setColumnWidth(c, half);
  }
  okButton->setEnabled(true);
  previewView->setUpdatesEnabled(true);
  RedrawRows();
  if (!failure.isEmpty()) ui::MessageBox::ShowError(this, failure);
}

void TEditFileForm::HeaderClicked(int column) {
  if (previewView->rowCount() == 0) {
    selectedColumn_ = -1;
    return;
  }
  selectedColumn_ = column;
  const QWidget* viewport = previewView->viewport();
  const int left = viewport->mapToGlobal(QPoint(0, 0)).x();
  int x = left;
  for (int c = 0; c < column; ++c) x += previewView->columnWidth(c);
  x -= previewView->horizontalScrollBar() ? previewView->horizontalScrollBar()->value() : -1;
  x = std::max(x, left);
  const int y = viewport->mapToGlobal(QPoint(0, previewView->visualRect(previewView->model()->index(0, 0)).top())).y();
  roleMenu->popup(QPoint(x, y));
}

void TEditFileForm::GiveRole(int role) {
  roleMenu->hide();
  if (selectedColumn_ < 0) return;
  for (std::size_t c = 0; c < roles_.size(); ++c) {
    if (roles_[c] == role) SetRole(static_cast<int>(c), None);
  }
  SetRole(selectedColumn_, role);
  RedrawRows();
}

void TEditFileForm::TakeRole() {
  roleMenu->hide();
  if (selectedColumn_ < 0) return;
  SetRole(selectedColumn_, None);
  RedrawRows();
}

void TEditFileForm::SetRole(int column, int role) {
  roles_[static_cast<std::size_t>(column)] = role;
  if (QTableWidgetItem* header = previewView->horizontalHeaderItem(column)) {
    header->setIcon(role == None ? QIcon() : ui::RoleImage(role));
  }
}

void TEditFileForm::RedrawRows() {
  for (int row = 0; row < previewView->rowCount(); ++row) {
    for (int c = 0; c < previewView->columnCount(); ++c) {
      if (QTableWidgetItem* item = previewView->item(row, c)) item->setBackground(RoleColour(roles_[static_cast<std::size_t>(c)]));
    }
  }
  previewView->viewport()->update();
}

int TEditFileForm::RoleOf(int column) const {
  return column >= 0 && column < static_cast<int>(roles_.size()) ? roles_[static_cast<std::size_t>(column)] : None;
}

void TEditFileForm::OkClicked() {
  std::array<std::int32_t, 4> positions{-1, -1, -1, -1};
  for (std::size_t c = 0; c < roles_.size(); ++c) {
    if (roles_[c] != None) positions[static_cast<std::size_t>(roles_[c])] = static_cast<std::int32_t>(c);
  }
  if (positions[Address1] < 0 && positions[Address2] < 0 && positions[Address3] < 0) {
    ui::MessageBox::Show(this, ui::MessageKind::Warning, QStringLiteral("住所列の位置指定が選択されていません"));
    return;
  }
  std::vector<std::string> prefectures;
  for (int i = 0; i < prefectureList->count(); ++i) {
    if (prefectureList->item(i)->checkState() == Qt::Checked) prefectures.push_back(PrefectureTable()[static_cast<std::size_t>(i)]);
  }
  if (prefectures.empty()) {
    ui::MessageBox::Show(this, ui::MessageKind::Warning, QStringLiteral("コンバート対象都道府県が選択されていません"));
    return;
  }
  // The default prefecture keeps the bytes it had (or the picked entry's) where the text is unchanged.
  const int picked = defaultPrefectureBox->findText(defaultPrefectureBox->currentText(), Qt::MatchExactly);
  const std::string origin =
      picked >= 0 ? defaultPrefectureBox->itemData(picked).toByteArray().toStdString() : settings_.DefaultPrefecture;
  const QByteArray typed = defaultPrefectureBox->currentText().toUtf8();
  const ui::EditedSjis prefecture =
      ui::EncodeEdited(origin, std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
  if (!prefecture.ok()) {
    ui::MessageBox::Show(this, ui::MessageKind::Warning,
                         QStringLiteral("「%1」は Shift-JIS で表せない文字のため使えません。").arg(ui::Utf8(prefecture.refused)));
    return;
  }

  settings_.ColumnPositions = positions;
  settings_.TargetPrefectures = std::move(prefectures);
  settings_.DateFrom = FromQDate(dateFromPicker->date());
  settings_.DateTo = FromQDate(dateToPicker->date());
  settings_.DefaultPrefecture = prefecture.bytes;
  settings_.FirstRowIsHeader = headerBox->isChecked();
  settings_.Delimiters = Delimiters();
  settings_.SourceFileName = path_;
  settings_.Encoding = Encoding();
  accept();
}

}  // namespace soranix
