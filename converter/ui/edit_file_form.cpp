/*
 * Runs the dialog that chooses an input file and says how to read it: delimiters, encoding, header
 * line, date range, prefectures and which column plays which role. The constructor builds the
 * controls, lays them out and then loads them from settings_. RefreshPreview is the centre: it
 * reads the first lines of path_, rebuilds the table and resets roles_, which holds one role per
 * column, so roles have to be put back after it has run. Header clicks set selectedColumn_, and
 * the role menu acts on that column. OkClicked checks the input and only then writes it to
 * settings_.
 */
#include "ui/edit_file_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "text/fields.h"
#include "ui/images.h"
#include "ui/qt_text.h"
#include "ui/role_keys.h"
#include "ui/sjis_edit.h"
#include "ui/system_font.h"

namespace soranix {

using ui::FromSjis;

namespace {

// The parent given here owns the label and deletes it, as with the other two helpers, so callers
// may drop the returned pointer.
QLabel* MakeLabel(QWidget* parent, const QString& text, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& text, const char* name) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QFrame* MakeBevel(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// The prefectures in four columns, filled top to bottom, then left to right, with as many
// rows showing as the font needs for seven.
class PrefectureList : public QListWidget {
 public:
  using QListWidget::QListWidget;

  // Depends on the grid size, which BuildControls sets before any layout asks for the hint. A list
  // that wraps from top to bottom grows to the right and scrolls sideways, so the scroll bar's
  // thickness is added to the height and does not cover the seventh row. With cells of 100 by 20,
  // a frame of 1 and a bar of 16 this gives 404 by 160.
  QSize sizeHint() const override {
    const QSize cell = gridSize();
    const int frame = 2 * frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {4 * cell.width() + frame + 2, 7 * cell.height() + frame + scrollBar + 2};
  }
  // The same as the hint, so the layout does not squeeze the list below four columns and seven
  // rows.
  QSize minimumSizeHint() const override { return sizeHint(); }
};

// The cell background for a column's role; a column without a role falls through to white, which
// is also how RedrawRows wipes the colour of a role taken away.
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

// True for a regular file only, so a folder or an empty path counts as no file. The error_code
// overload reports failures such as a denied folder as false instead of throwing.
bool FileExists(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

// Holds settings_ by reference, so the caller's object has to outlive the dialog. The steps depend
// on their order: FormCreate fills controls that BuildControls made, and the preview needs the
// width that the layout gives it.
TEditFileForm::TEditFileForm(QWidget* owner, ImportSettings& settings, ui::Dialogs& dialogs)
    : QDialog(owner), settings_(settings), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TEditFileForm"));
  setWindowTitle(QStringLiteral("更新対象ファイル設定"));
  BuildControls();
  SetTabOrder();
  // Laid out before the preview is filled: its width caps the columns' widths.
  resize(sizeHint());
  layout()->activate();
  FormCreate();
}

void TEditFileForm::BuildControls() {
  ui::ApplyIconTitleFont(this);
  fileEdit = new QLineEdit(this);
  fileEdit->setObjectName(QStringLiteral("Edit1"));
  fileEdit->setReadOnly(true);
  QLabel* fileLabel = MakeLabel(this, QStringLiteral("対象ファイル(&F)"), "Label5");
  fileLabel->setBuddy(fileEdit);
  browseButton = new QPushButton(QStringLiteral("参照(&Q)..."), this);
  browseButton->setObjectName(QStringLiteral("Button4"));
  // With autoDefault off, Enter still means OK while this button has the focus; Space presses it.
  browseButton->setAutoDefault(false);
  connect(browseButton, &QPushButton::clicked, this, &TEditFileForm::BrowseClicked);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(fileEdit, 1);
  fileRow->addWidget(browseButton);

  prefectureList = new PrefectureList(this);
  prefectureList->setObjectName(QStringLiteral("CheckListBox1"));
  prefectureList->setFlow(QListView::TopToBottom);
  prefectureList->setWrapping(true);
  prefectureList->setResizeMode(QListView::Adjust);
  prefectureList->setUniformItemSizes(true);
  {
    // A cell holds the check box and the longest name, four characters.
    const QFontMetrics metrics = prefectureList->fontMetrics();
    const int check = prefectureList->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, prefectureList);
    // With an indicator of 13, a name 60 wide and a font height of 16, a cell is 13 + 60 + 8 + 6 =
    // 87 wide and 18 high.
    prefectureList->setGridSize(
        QSize(check + metrics.horizontalAdvance(QStringLiteral("神奈川県")) + metrics.height() / 2 + 6, metrics.height() + 2));
  }
  prefectureList->setTextElideMode(Qt::ElideNone);
  for (const std::string& name : PrefectureTable()) {
    auto* item = new QListWidgetItem(FromSjis(name), prefectureList);
    // Without ItemIsSelectable an entry has no selected state beside its tick, and the tick is
    // what OkClicked collects.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  QLabel* prefectureLabel = MakeLabel(this, QStringLiteral("コンバート対象都道府県(&O)"), "Label2");
  prefectureLabel->setBuddy(prefectureList);
  togglePrefecturesButton = new QPushButton(QStringLiteral("選択切替(&G)"), this);
  togglePrefecturesButton->setObjectName(QStringLiteral("Button3"));
  togglePrefecturesButton->setAutoDefault(false);
  connect(togglePrefecturesButton, &QPushButton::clicked, this, &TEditFileForm::TogglePrefecturesClicked);

  auto* delimiterGroup = new QGroupBox(QStringLiteral("CSV区切り文字指定(&W)"), this);
  delimiterGroup->setObjectName(QStringLiteral("GroupBox1"));
  spaceBox = MakeCheckBox(delimiterGroup, QStringLiteral("スペース(&S)"), "CheckBox1");
  tabBox = MakeCheckBox(delimiterGroup, QStringLiteral("タブ文字(&T)"), "CheckBox2");
  commaBox = MakeCheckBox(delimiterGroup, QStringLiteral("カンマ(&C)"), "CheckBox3");
  auto* delimiters = new QVBoxLayout(delimiterGroup);
  for (QCheckBox* box : {spaceBox, tabBox, commaBox}) delimiters->addWidget(box);
  delimiters->addStretch();

  auto* optionsGroup = new QGroupBox(QStringLiteral("その他オプション(&N)"), this);
  optionsGroup->setObjectName(QStringLiteral("GroupBox2"));
  defaultPrefectureBox = new QComboBox(optionsGroup);
  defaultPrefectureBox->setObjectName(QStringLiteral("ComboBox1"));
  defaultPrefectureBox->setEditable(true);
  defaultPrefectureBox->setCompleter(nullptr);
  defaultPrefectureBox->setInsertPolicy(QComboBox::NoInsert);
  // Each entry carries its Shift-JIS bytes as item data; OkClicked takes them as the origin when
  // the box shows that entry's text.
  for (const std::string& name : PrefectureTable()) defaultPrefectureBox->addItem(FromSjis(name), QByteArray::fromStdString(name));
  QLabel* defaultLabel = MakeLabel(optionsGroup, QStringLiteral("都道府県がない行は(&P)"), "Label3");
  defaultLabel->setBuddy(defaultPrefectureBox);
  headerBox = MakeCheckBox(optionsGroup, QStringLiteral("先頭行は項目名(&L)"), "CheckBox4");
  auto* options = new QVBoxLayout(optionsGroup);
  options->setSpacing(2);
  options->addWidget(defaultLabel);
  options->addWidget(defaultPrefectureBox);
  options->addWidget(MakeLabel(optionsGroup, QStringLiteral("と見なす"), "Label4"), 0, Qt::AlignRight);
  options->addStretch();
  options->addWidget(headerBox);

  // The prefectures between the two groups, their caption and the toggle above them.
  auto* settingsRow = new QGridLayout;
  settingsRow->addWidget(prefectureLabel, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
  settingsRow->addWidget(togglePrefecturesButton, 0, 1, Qt::AlignRight);
  settingsRow->addWidget(delimiterGroup, 1, 0);
  settingsRow->addWidget(prefectureList, 1, 1);
  settingsRow->addWidget(optionsGroup, 1, 2);
  settingsRow->setColumnStretch(1, 1);
  settingsRow->setVerticalSpacing(2);

  dateFromPicker = new QDateEdit(this);
  dateFromPicker->setObjectName(QStringLiteral("DateTimePicker1"));
  dateToPicker = new QDateEdit(this);
  dateToPicker->setObjectName(QStringLiteral("DateTimePicker2"));
  for (QDateEdit* picker : {dateFromPicker, dateToPicker}) {
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  }
  QLabel* dateLabel = MakeLabel(this, QStringLiteral("施行日付範囲(&D)"), "Label7");
  dateLabel->setBuddy(dateFromPicker);
  // The file's encoding: detected when the file is read, and the user's choice where the
  // detection is wrong (a short file of rare characters can read as either).
  encodingBox = new QComboBox(this);
  encodingBox->setObjectName(QStringLiteral("encodingBox"));
  encodingBox->addItems({QStringLiteral("自動判定"), QStringLiteral("Shift-JIS"), QStringLiteral("UTF-8")});
  QLabel* encodingLabel = MakeLabel(this, QStringLiteral("文字コード(&E)"), "encodingLabel");
  encodingLabel->setBuddy(encodingBox);
  detectedLabel = MakeLabel(this, QString(), "detectedLabel");
  // Mergers outside the range are not applied: the count is shown, so that none go unseen.
  rangeNoteLabel = MakeLabel(this, QString(), "rangeNoteLabel");
  // Connected before FormCreate sets the dates, so loading the settings already updates the note.
  for (QDateEdit* picker : {dateFromPicker, dateToPicker})
    connect(picker, &QDateEdit::dateChanged, this, &TEditFileForm::ShowRangeNote);
  auto* rangeRow = new QGridLayout;
  rangeRow->setVerticalSpacing(0);
  rangeRow->addWidget(dateLabel, 0, 0);
  rangeRow->addWidget(dateFromPicker, 0, 1);
  rangeRow->addWidget(MakeLabel(this, QStringLiteral("～"), "Label8"), 0, 2);
  rangeRow->addWidget(dateToPicker, 0, 3);
  rangeRow->setColumnMinimumWidth(4, fontMetrics().height());
  rangeRow->addWidget(encodingLabel, 0, 5);
  rangeRow->addWidget(encodingBox, 0, 6);
  rangeRow->addWidget(detectedLabel, 0, 7);
  rangeRow->setColumnStretch(8, 1);
  rangeRow->addWidget(rangeNoteLabel, 1, 1, 1, 8);

  previewView = new QTableWidget(this);
  previewView->setObjectName(QStringLiteral("ListView1"));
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
  // The header and seven lines of the preview, whatever the font; a taller dialog shows all ten.
  previewView->setMinimumHeight((1 + 7) * previewView->verticalHeader()->defaultSectionSize() + 2 * previewView->frameWidth());
  // Ignored drops the table's own height hint, so the dialog opens with the minimum set above and
  // the layout's stretch gives the table any extra height. With lines of 22 and a frame of 1 that
  // minimum is 8 * 22 + 2 = 178.
  previewView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  QLabel* previewLabel = MakeLabel(this, QStringLiteral("住所列の位置指定(&R)"), "Label1");
  previewLabel->setBuddy(previewView);
  roleHintLabel = MakeLabel(this, QStringLiteral("リストのヘッダをクリックして更新の対象列を指定してください。"), "Label6");
  auto* previewRow = new QHBoxLayout;
  previewRow->addWidget(previewLabel);
  previewRow->addWidget(roleHintLabel, 1);

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("Button2"));
  okButton->setDefault(true);
  // Stays off until RefreshPreview has found a file it accepts.
  okButton->setEnabled(false);
  connect(okButton, &QPushButton::clicked, this, &TEditFileForm::OkClicked);
  cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
  cancelButton->setObjectName(QStringLiteral("Button1"));
  cancelButton->setAutoDefault(false);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addWidget(MakeBevel(this));
  layout->addLayout(settingsRow);
  layout->addLayout(rangeRow);
  layout->addWidget(MakeBevel(this));
  layout->addLayout(previewRow);
  layout->addWidget(previewView, 1);
  layout->addWidget(buttons);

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
    // The lambda captures this copy by value, because item refers to a local array that is gone by
    // the time the menu is used.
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
  // Qt takes the order in pairs, so each widget is linked to the one before it; a new control has
  // to be put into the list at its place or it falls outside this chain.
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// Loads the controls from settings_. The order matters: the delimiters and the encoding have to be
// in place before the file is read, and the file has to be read before its columns can get their
// roles back.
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
  // Filling the list made its first entry current. Deselecting it clears the edit line, so this
  // comes before the remembered text is put in.
  defaultPrefectureBox->setCurrentIndex(-1);
  defaultPrefectureBox->setEditText(FromSjis(settings_.DefaultPrefecture));
  headerBox->setChecked(settings_.FirstRowIsHeader);
  if (FileExists(settings_.SourceFileName)) {
    path_ = settings_.SourceFileName;
    // The encoding accepted last time: shown as the user's choice where it is not the detected one.
    // An unreadable file is reported by the preview.
    if (const auto detected = DetectFileEncoding(path_); detected && EncodingOf(*detected) != settings_.Encoding) {
      // Index 0 is automatic, 1 Shift-JIS and 2 UTF-8. Where detection and settings agree the box
      // stays on automatic, so a file detected differently later is followed.
      encodingBox->setCurrentIndex(settings_.Encoding == TextEncoding::Utf8 ? 2 : 1);
    }
    fileEdit->setText(ui::FromPath(path_));
    RefreshPreview();
    // Has to follow RefreshPreview, which sizes roles_ to the columns of the file and sets them
    // all to None.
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
  // Connected last, so that the index set above does not run EncodingChosen and read the file an
  // extra time.
  connect(encodingBox, &QComboBox::currentIndexChanged, this, &TEditFileForm::EncodingChosen);
}

// The encoding in force: the user's choice if there is one, otherwise what ShowDetectedEncoding
// last stored in detected_. On automatic the answer is therefore current only after that method
// has run for path_.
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
  // Clears roles_, which is why they were copied first.
  RefreshPreview();
  // A different number of columns means that the old positions no longer fit, and the roles are
  // dropped. This also covers a file refused by the detection, which leaves no columns at all.
  if (roles.size() != roles_.size()) return;
  for (std::size_t c = 0; c < roles.size(); ++c) SetRole(static_cast<int>(c), roles[c]);
  RedrawRows();
}

// Detects the encoding of path_ again, stores it in detected_ and shows its name. Returns false
// for a file that cannot be converted, which makes RefreshPreview stop with an empty table.
bool TEditFileForm::ShowDetectedEncoding() {
  const Result<DetectedEncoding> detected = DetectFileEncoding(path_);
  if (!detected) {
    // A fixed value, so that Encoding() does not go on using the detection of an earlier file.
    detected_ = DetectedEncoding::ShiftJis;
    detectedLabel->clear();
    return true;  // reading the file fails again below, and says so
  }
  detected_ = *detected;
  detectedLabel->setText(QStringLiteral("(判定: %1)").arg(ui::Utf8(EncodingName(detected_))));
  if (IsConvertible(detected_)) return true;
  // The preview is rebuilt at each change of a box, so the path is remembered and the warning is
  // not repeated at each of those rebuilds.
  if (refusedPath_ != path_) {
    refusedPath_ = path_;
    dialogs_.Show(this, ui::MessageKind::Warning, ui::Utf8(RefusalText(detected_)));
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
  // Starts in the folder of the current file, or in startFolder_ while no file is chosen.
  const QString folder = path_.empty() ? startFolder_ : ui::FromPath(std::filesystem::path(path_).parent_path().string());
  const QString chosen = dialogs_.OpenFileName(this, folder);
  if (!chosen.isEmpty()) ChooseFile(chosen);
}

// Takes over the dates and recounts at once, since the pickers send no signal when only the data
// behind the note changes.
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
    // First() can be dereferenced here because an empty list of dates has already returned above.
    const Date first = *recordDates_.First();
    rangeNoteLabel->setText(
        QStringLiteral("変換データの合併 %1 件のうち %2 件はこの範囲の外のため変換しません（データは %3 から）。")
            .arg(all)
            .arg(outside)
            .arg(ui::Utf8(FormatDate(first))));
  }
  // Starts from the dialog's own palette each time, so the red goes away once the range covers
  // everything. With 120 mergers and 30 of them outside, the note names both numbers in red; with
  // none outside, it names the 120 in the normal colour.
  QPalette palette = this->palette();
  if (outside > 0) palette.setColor(QPalette::WindowText, Qt::red);
  rangeNoteLabel->setPalette(palette);
}

// Makes a file the current one. A file without remembered columns is read with the boxes as they
// stand; for a remembered one the boxes are set first, then the file is read, and the roles come
// last because reading resets them.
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
    // Back to automatic, so that the comparison below sets what was detected against what was
    // remembered, and an explicit choice made for the previous file does not carry over.
    encodingBox->setCurrentIndex(0);
  }
  RefreshPreview();
  if (EncodingOf(detected_) != remembered->Encoding) {
    // Read against the detection last time: the same choice again.
    const QSignalBlocker encoding(encodingBox);
    encodingBox->setCurrentIndex(remembered->Encoding == TextEncoding::Utf8 ? 2 : 1);
    // The second read is needed because the first one decoded the captions and cells in the
    // detected encoding. The blocker keeps the new index from starting yet another read through
    // EncodingChosen.
    RefreshPreview();
  }
  GiveRolesBack(remembered->ColumnPositions);
}

// The file named in settings_ is answered from there, without asking rememberedColumns_. That
// callback may be unset, and then the file counts as not remembered.
std::optional<ui::FileColumns> TEditFileForm::RememberedColumns(const std::string& path) const {
  if (!settings_.SourceFileName.empty() && path == settings_.SourceFileName) return ui::ColumnsOf(settings_);
  if (rememberedColumns_) return rememberedColumns_(path);
  return std::nullopt;
}

// The role values themselves are the indexes into positions, and -1 there means that no column had
// the role. Positions beyond the columns now present are passed over: with three columns, a
// remembered position 5 gives no role. Roles already set are not cleared, so callers run
// RefreshPreview first.
void TEditFileForm::GiveRolesBack(const std::array<std::int32_t, 4>& positions) {
  for (int role = CustomerName; role <= Address3; ++role) {
    const int column = positions[static_cast<std::size_t>(role)];
    if (column >= 0 && column < static_cast<int>(roles_.size())) SetRole(column, role);
  }
  RedrawRows();
}

// Inverts each tick on its own instead of setting them all alike: with two prefectures ticked,
// those two become clear and all the others ticked.
void TEditFileForm::TogglePrefecturesClicked() {
  for (int i = 0; i < prefectureList->count(); ++i) {
    QListWidgetItem* item = prefectureList->item(i);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

// Rebuilds the preview from path_ with the current boxes. All roles and the selected column are
// lost here; ChooseFile, EncodingChosen and FormCreate put roles back afterwards, while a toggled
// delimiter or header box leaves the columns without any.
void TEditFileForm::RefreshPreview() {
  if (!FileExists(path_)) {
    okButton->setEnabled(false);
    return;
  }
  // Painting is held back while the table is rebuilt. Each way out below has to switch it on
  // again, or the table would stay frozen.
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
      // The byte order mark can stand only at the start of the file, so only the first line is
      // stripped of it; left in, it would become part of the first caption or cell.
      const std::vector<std::string> fields = SplitFields(i == 0 ? SplitBom(line, encoding).rest : line, delimiters);
      if (i == 0) {
        // The first line alone decides the number of columns, and roles_ is sized with it, so that
        // a column number is a valid index into both.
        previewView->setColumnCount(static_cast<int>(fields.size()));
        roles_.assign(fields.size(), None);
        for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
          // Without a header line the columns are numbered from 0, so the first one reads 列 0.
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
        // With five columns, a line of three fields leaves the last two cells blank, and of a line
        // of seven the last two fields are not shown.
        const QString cell = c < static_cast<int>(fields.size()) ? text(fields[static_cast<std::size_t>(c)]) : QString();
        previewView->setItem(row, c, new QTableWidgetItem(cell));
        // Columns start at 50 and only grow, to the widest cell plus 12 for its margins. Captions
        // are not measured.
        const int width = metrics.horizontalAdvance(cell) + 12;
        if (width > previewView->columnWidth(c)) previewView->setColumnWidth(c, width);
      }
    }
    // Reaching the end of the file sets eofbit and failbit but not badbit, so a short file is not
    // reported as a read error.
    if (file.bad()) failure = QStringLiteral("ファイルを読み込めません: ") + ui::FromPath(path_);
  } else {
    failure = QStringLiteral("ファイルを開けません: ") + ui::FromPath(path_);
  }
  // One long column may take no more than half the table: at a width of 600, a column measured at
  // 900 is cut to 300.
  const int half = previewView->width() / 2;
  for (int c = 0; c < previewView->columnCount(); ++c) {
    if (previewView->columnWidth(c) > half) previewView->setColumnWidth(c, half);
  }
  okButton->setEnabled(true);
  previewView->setUpdatesEnabled(true);
  RedrawRows();
  // The message waits until painting is on again, so the table behind it is up to date.
  if (!failure.isEmpty()) dialogs_.ShowError(this, failure);
}

// Opens the role menu for a column and notes the column for GiveRole and TakeRole. Also reached
// from the keyboard. The menu is placed at the first row, so a table without rows gets no menu.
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
  // A role belongs to one column at most. If column 2 holds Address1 and the user gives it to
  // column 4, column 2 falls back to None first; whatever role column 4 had is replaced, since a
  // column has only one.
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

// Sets one column's role and its header icon. The column has to be a valid index into roles_,
// which is not checked here, and the cell colours change only with the RedrawRows that callers run
// after their last SetRole.
void TEditFileForm::SetRole(int column, int role) {
  roles_[static_cast<std::size_t>(column)] = role;
  if (QTableWidgetItem* header = previewView->horizontalHeaderItem(column)) {
    header->setIcon(role == None ? QIcon() : ui::RoleImage(role));
  }
}

// Recolours all cells from roles_, which needs at least as many entries as the table has columns;
// RefreshPreview sets both from the same line.
void TEditFileForm::RedrawRows() {
  for (int row = 0; row < previewView->rowCount(); ++row) {
    for (int c = 0; c < previewView->columnCount(); ++c) {
      if (QTableWidgetItem* item = previewView->item(row, c)) item->setBackground(RoleColour(roles_[static_cast<std::size_t>(c)]));
    }
  }
  previewView->viewport()->update();
}

// A column outside the table simply has no role, so callers need not check the range.
int TEditFileForm::RoleOf(int column) const {
  return column >= 0 && column < static_cast<int>(roles_.size()) ? roles_[static_cast<std::size_t>(column)] : None;
}

// All checks come before the first write to settings_, so a refused OK leaves the caller's
// settings as they were and the dialog open.
void TEditFileForm::OkClicked() {
  std::array<std::int32_t, 4> positions{-1, -1, -1, -1};
  for (std::size_t c = 0; c < roles_.size(); ++c) {
    // Turns the role per column into a column per role: roles None, Address1, None, Address2 give
    // Address1 position 1 and Address2 position 3, and the others stay at -1.
    if (roles_[c] != None) positions[static_cast<std::size_t>(roles_[c])] = static_cast<std::int32_t>(c);
  }
  // One address column of any kind is enough; the name column is optional.
  if (positions[Address1] < 0 && positions[Address2] < 0 && positions[Address3] < 0) {
    dialogs_.Show(this, ui::MessageKind::Warning, QStringLiteral("住所列の位置指定が選択されていません"));
    return;
  }
  std::vector<std::string> prefectures;
  for (int i = 0; i < prefectureList->count(); ++i) {
    if (prefectureList->item(i)->checkState() == Qt::Checked) prefectures.push_back(PrefectureTable()[static_cast<std::size_t>(i)]);
  }
  if (prefectures.empty()) {
    dialogs_.Show(this, ui::MessageKind::Warning, QStringLiteral("コンバート対象都道府県が選択されていません"));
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
    dialogs_.Show(this, ui::MessageKind::Warning,
                  QStringLiteral("「%1」は Shift-JIS で表せない文字のため使えません。").arg(ui::Utf8(prefecture.refused)));
    return;
  }

  // From here on nothing can be refused. Encoding() stores the encoding actually in use, not
  // whether it was detected or chosen; FormCreate works that out again by comparing it with a new
  // detection.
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
