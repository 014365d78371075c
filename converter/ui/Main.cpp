/*
 * Builds the main window in code and wires its commands: a result table above a log pane, with
 * menus, a tool bar and a popup that share the same action objects, so that enabling or disabling
 * an action shows wherever it appears. The table's model and delegate read results_, and the
 * model's signals drive the title, the selection handling and the undo stack. After construction,
 * FormCreate shows the splash, runs the server check and sets the default settings. The first
 * activation of the window after that calls the splash's Start.
 */
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include "settings/platform.h"
#include "ui/images.h"
#include "ui/qt_text.h"
#include "ui/recent_files_menu.h"
#include "ui/results_view.h"
#include "ui/shortcuts.h"
#include "ui/splash.h"
#include "ui/uVistaFuncs.h"
#include "ui/warning_navigation.h"

namespace soranix {

namespace {

// A negative `image` leaves the action without an icon. The actions placed on the icon-only tool
// bar must therefore pass 0 or more, as they do in BuildActions. `parent` owns the action.
QAction* MakeAction(QObject* parent, const QString& caption, const QString& hint, int image, const char* name) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(hint);
  action->setStatusTip(hint);
  if (image >= 0) action->setIcon(ui::CommandImage(image));
  return action;
}

}  // namespace

// The order of the Build calls matters. BuildViews connects to the undo stack and fills the popup
// with actions, both made by BuildActions; BuildMenus hands ListView1 to the warning navigation,
// so the table must exist by then. Shortcuts are assigned once all of these are in place.
TMainForm::TMainForm() {
  setObjectName(QStringLiteral("TMainForm"));
  setWindowTitle(QStringLiteral("ソラニア"));
  setWindowIcon(ui::ProgramIcon());
  programFolder_ = ui::FromPath(platform::ExecutableDirectory());
  BuildActions();
  BuildViews();
  BuildMenus();
  BuildToolBar();
  ui::AssignShortcuts(*this);
  setAcceptDrops(true);
  resize(1040, 600);
}

// Takes things down from the outside in: the list's observer is cut first, so that a change in
// results_ can no longer call an object being deleted, then the view goes, then the model it
// reads.
TMainForm::~TMainForm() {
  if (splash_) delete splash_.data();
  // The view and the model read the list, which goes before the window's children do.
  results_.SetObserver({});
  // takeCentralWidget passes ownership of the splitter to the caller, hence the delete. The table
  // with its delegate and the log pane are its descendants and go with it.
  delete takeCentralWidget();
  // The model is a child of the window. Deleting it here also takes it off the window's list of
  // children, so it is not deleted a second time.
  delete model_;
}

void TMainForm::BuildActions() {
  LoadAction = MakeAction(this, QStringLiteral("開く(&O)..."), QStringLiteral("オリジナルデータの選択とコンバートの設定"), 0, "LoadAction");
  ConvertAction = MakeAction(this, QStringLiteral("コンバート開始(&C)"), QStringLiteral("コンバート処理の開始"), 2, "ConvertAction");
  AbortAction = MakeAction(this, QStringLiteral("コンバート中止(&A)"), QStringLiteral("コンバート処理の中止"), 3, "AbortAction");
  SaveAction = MakeAction(this, QStringLiteral("上書き保存(&S)"), QStringLiteral("オリジナルデータの上書き更新"), 1, "SaveAction");
  SaveAsAction = MakeAction(this, QStringLiteral("名前をつけて保存(&A)"), QStringLiteral("別名で更新データを作成"), -1, "SaveAsAction");
  EditAction = MakeAction(this, QStringLiteral("選択データの編集(&E)"), QStringLiteral("選択中データの編集"), 4, "EditAction");
  DelAction = MakeAction(this, QStringLiteral("選択データの除外(&D)"), QStringLiteral("選択中データの除外"), 5, "DelAction");
  E3 = MakeAction(this, QStringLiteral("結果表示の保存(&E)"), QString(), -1, "E3");
  Exit1 = MakeAction(this, QStringLiteral("終了(&Q)"), QString(), -1, "Exit1");
  H1 = MakeAction(this, QStringLiteral("ヘルプを開く(&H)"), QString(), -1, "H1");
  U1 = MakeAction(this, QStringLiteral("アップデート(&U)..."), QString(), -1, "U1");
  About1 = MakeAction(this, QStringLiteral("バージョン情報(&A)..."), QString(), -1, "About1");
  // Excluding a row can be taken back, row by row, until the list is reset.
  undoStack_ = new QUndoStack(this);
  UndoAction = MakeAction(this, QStringLiteral("除外を元に戻す(&U)"), QStringLiteral("最後に除外したデータを一覧に戻す"), -1, "UndoAction");
  UndoAction->setShortcut(QKeySequence::Undo);
  // canUndoChanged reports only changes, so the state that matches the empty stack has to be set
  // by hand.
  UndoAction->setEnabled(false);
  // Undo goes straight to the stack, which is why UndoAction has no entry in the handler table
  // below.
  connect(UndoAction, &QAction::triggered, undoStack_, &QUndoStack::undo);
  connect(undoStack_, &QUndoStack::canUndoChanged, UndoAction, &QAction::setEnabled);

  const std::pair<QAction*, void (TMainForm::*)()> handlers[] = {
      {LoadAction, &TMainForm::Button3Click},       {ConvertAction, &TMainForm::Button1Click},
      {AbortAction, &TMainForm::Button2Click},      {SaveAction, &TMainForm::SaveActionExecute},
      {SaveAsAction, &TMainForm::SaveAsActionExecute}, {EditAction, &TMainForm::E1Click},
      {DelAction, &TMainForm::DelActionExecute},    {E3, &TMainForm::E3Click},
      {Exit1, &TMainForm::Exit1Click},              {H1, &TMainForm::H1Click},
      {U1, &TMainForm::U1Click},                    {About1, &TMainForm::About1Click},
  };
  for (const auto& [action, handler] : handlers) {
    // The init-capture copies the structured binding, which C++17 does not let a lambda capture by
    // plain name. Capturing by value also matters because the signal comes long after the loop has
    // ended. Guard wraps the call for each command in the table.
    connect(action, &QAction::triggered, this, [this, handler = handler] { Guard([this, handler] { (this->*handler)(); }); });
  }
  // The end of a run sets the report item's enabled state.
  for (QAction* action : {ConvertAction, AbortAction, SaveAction, SaveAsAction, EditAction, DelAction, E3}) {
    // LoadAction is not in this list: it keeps the enabled state of a new action, and FormCreate
    // enables it explicitly.
    action->setEnabled(false);
  }
}

void TMainForm::BuildViews() {
  ListView1 = new QTableView;
  ListView1->setObjectName(QStringLiteral("ListView1"));
  model_ = new ui::ResultsModel(results_, this);
  // Setting the model gives the table its selection model and its columns. The column widths and
  // the selectionModel() connection below must come after it; another setModel later would replace
  // the selection model and lose that connection.
  ListView1->setModel(model_);
  ListView1->setItemDelegate(new ui::ResultsDelegate(results_, ListView1));
  ListView1->setShowGrid(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setWordWrap(false);
  ListView1->setIconSize(QSize(12, 12));
  ListView1->verticalHeader()->hide();
  // Row height follows the font: a font height of 15 gives rows of 21 pixels.
  ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
  ListView1->horizontalHeader()->setSectionsClickable(false);
  ListView1->horizontalHeader()->setHighlightSections(false);
  ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int c = 0; c < kResultColumns; ++c) ListView1->setColumnWidth(c, ui::ResultsModel::ColumnWidth(c));
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in viewport coordinates, so it is mapped through the viewport and not the
  // table, whose header would shift it. PopupMenu1 is created further down; the lambda reads the
  // member only when the signal arrives.
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
  connect(ListView1, &QAbstractItemView::doubleClicked, this, [this] { Guard([this] { E1Click(); }); });
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TMainForm::SelectionChanged);
  // The selection model reports a removed selection before the rows are gone, and a model reset
  // without any selectionChanged. These two connections run the handler again once the list has
  // its new content.
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &TMainForm::SelectionChanged);
  connect(model_, &QAbstractItemModel::modelReset, this, &TMainForm::SelectionChanged);
  // Rows come and go during a run and by excluding: the title's unsaved mark follows them.
  connect(model_, &QAbstractItemModel::rowsInserted, this, &TMainForm::UpdateTitle);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &TMainForm::UpdateTitle);
  connect(model_, &QAbstractItemModel::modelReset, this, &TMainForm::UpdateTitle);
  // Undo steps recorded before a reset must not be applied to the list that follows it. Clearing
  // the stack also disables UndoAction through canUndoChanged.
  connect(model_, &QAbstractItemModel::modelReset, undoStack_, &QUndoStack::clear);

  Memo1 = new QPlainTextEdit;
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

  Splitter1 = new QSplitter(Qt::Vertical);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(3);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(ListView1);
  Splitter1->addWidget(Memo1);
  // Stretch 1 against 0 gives extra height to the table: a window made 100 pixels taller leaves
  // the log pane as high as it was.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({500, 42});
  // Together with the non-collapsible children this stops the splitter handle from squeezing the
  // log pane below its starting height.
  Memo1->setMinimumHeight(42);
  setCentralWidget(Splitter1);

  StatusBar1 = new QStatusBar;
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);
  StatusPanel = new QLabel;
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  StatusPanel->setFixedWidth(50);
  StatusBar1->addWidget(StatusPanel);
  setStatusBar(StatusBar1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addAction(EditAction);
  PopupMenu1->addAction(DelAction);
  PopupMenu1->addSeparator();
  PopupMenu1->setDefaultAction(EditAction);  // drawn bold
  connect(PopupMenu1, &QMenu::triggered, this, [this](QAction* entry) {
    // QMenu::triggered fires for every entry, EditAction and DelAction included. Those two already
    // run through their own connections and lack the property, which then reads as false, so only
    // marked entries reach PopupClick.
    if (entry->property("alternative").toBool()) Guard([this, entry] { PopupClick(entry); });
  });
}

void TMainForm::BuildMenus() {
  QMenuBar* MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
  file->addAction(LoadAction);
  recentMenu_ = new ui::RecentFilesMenu(this, [this](const QString& path) { Guard([this, path] { OpenRecentFile(path); }); });
  // The recent files follow LoadAction, so that a file cannot be opened from this submenu while
  // opening is disabled.
  connect(LoadAction, &QAction::enabledChanged, recentMenu_, &ui::RecentFilesMenu::SetAllowed);
  file->addMenu(recentMenu_);
  file->addActions({SaveAction, SaveAsAction, E3});
  file->addSeparator();
  file->addAction(Exit1);
  QMenu* edit = MainMenu1->addMenu(QStringLiteral("編集(&E)"));
  edit->addActions({EditAction, DelAction});
  // Needs the table built by BuildViews, and works on the same results_ that the table shows.
  ui::AddWarningNavigation(edit, ListView1, results_);
  edit->addSeparator();
  edit->addAction(UndoAction);
  QMenu* data = MainMenu1->addMenu(QStringLiteral("データ(&D)"));
  data->addActions({ConvertAction, AbortAction});
  QMenu* help = MainMenu1->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->addAction(H1);
  help->addSeparator();
  help->addActions({U1, About1});
}

void TMainForm::BuildToolBar() {
  ToolBar1 = new QToolBar;
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar1->setStyleSheet(QStringLiteral(
      "QToolBar { border: 1px solid #a0a0a0; spacing: 0px; padding: 1px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d8dce4); }"
      "QToolBar::separator { width: 8px; }"
      "QToolButton { width: 22px; height: 22px; }"));
  // The tool bar reuses the menu's actions and needs no connections or enabling of its own.
  ToolBar1->addAction(LoadAction);
  ToolBar1->addSeparator();
  ToolBar1->addActions({ConvertAction, AbortAction});
  ToolBar1->addSeparator();
  ToolBar1->addActions({EditAction, DelAction});
  ToolBar1->addSeparator();
  ToolBar1->addAction(SaveAction);
  addToolBar(Qt::TopToolBarArea, ToolBar1);
}

// Called after construction. An empty `checkServer` skips the check; when the check fails the
// method returns false before settings_ is filled, so the caller must not go on with the window.
bool TMainForm::FormCreate(const std::function<bool()>& checkServer) {
  // One taskbar button: Qt gives it to the main window alone; dialogs are its transients.
  ui::ApplyIconTitleFont(this);
  updateRequested_ = false;
  // Set before events are processed below, since an activation may already be delivered there.
  firstActivation_ = true;
  splash_ = new TSplashForm;  // it steps aside for any dialog, the login among them
  splash_->show();
  // Lets the splash paint before the server check, which may hold up the event loop.
  QApplication::processEvents();
  if (checkServer && !checkServer()) return false;
  settings_ = DefaultImportSettings(Today());
  LoadAction->setEnabled(true);
  for (QAction* action : {ConvertAction, AbortAction, SaveAction, SaveAsAction}) action->setEnabled(false);
  return true;
}

bool TMainForm::event(QEvent* event) {
  // The activation is only observed here; the event still goes to QMainWindow, which needs it for
  // its own handling.
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(event);
}

void TMainForm::FormActivate() {
  // The window is activated again whenever the user returns to it or a dialog closes. The flag
  // lets only the first activation after FormCreate through.
  if (!firstActivation_) return;
  firstActivation_ = false;
  if (splash_) splash_->Start();
}

}  // namespace soranix
