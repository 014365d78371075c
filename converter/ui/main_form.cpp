/*
 * Builds the main window, brings it to its first state and takes it apart again. The constructor
 * makes the actions, then the views, then the menus and the tool bar that share those actions;
 * FormCreate follows separately, because the database check may end the program there. Signals tie
 * the parts together: the results model drives the selection, the title and the undo stack, and
 * each command runs its handler through Guard. The results list and the run flags are members that
 * the views and the run thread also use, so the destructor has an order of its own to keep.
 */
#include "ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include "text/platform.h"
#include "ui/images.h"
#include "ui/menu_keys.h"
#include "ui/qt_text.h"
#include "ui/recent_files_menu.h"
#include "ui/results_desk.h"
#include "ui/results_view.h"
#include "ui/run_thread.h"
#include "ui/shortcuts.h"
#include "ui/splash.h"
#include "ui/system_font.h"
#include "ui/warning_navigation.h"

namespace soranix {

namespace {

// The action belongs to `parent`. A negative `image` means no icon, and with an empty `hint` Qt
// uses the caption as the tool tip.
QAction* MakeAction(QObject* parent, const QString& caption, const QString& hint, int image, const char* name) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(hint);
  action->setStatusTip(hint);
  if (image >= 0) action->setIcon(ui::CommandImage(image));
  return action;
}

}  // namespace

// The order of the Build calls matters. BuildViews puts the edit and exclude actions into the
// right-click menu, so BuildActions goes first. BuildMenus hands the results view on and adds the
// choose, check, find and redo actions, which neither BuildActions nor BuildViews creates, so it
// comes after BuildReview.
TMainForm::TMainForm(ui::Dialogs& dialogs) : dialogs_(dialogs) {
  setObjectName(QStringLiteral("TMainForm"));
  setWindowTitle(QStringLiteral("ソラニア"));
  setWindowIcon(ui::ProgramIcon());
  programFolder_ = ui::FromPath(platform::ExecutableDirectory());
  runThread_ = std::make_unique<ui::RunThread>();
  BuildActions();
  BuildViews();
  BuildReview();
  BuildMenus();
  BuildToolBar();
  ui::AssignShortcuts(*this);
  setAcceptDrops(true);
  resize(1040, 600);
}

TMainForm::~TMainForm() {
  // A run still on its way (a window dropped without closing) ends before what it reports to.
  flags_.AbortRequested = true;
  flags_.RunStopped = true;
  threadedHost_.Detach();
  // As the last member the thread would end before the other members anyway, but that is after
  // this body: it has to end here, before the splash, the view and the model are deleted below.
  runThread_.reset();
  // The QPointer is null when the splash has already been deleted elsewhere, so it is not deleted
  // twice.
  if (splash_) delete splash_.data();
  // The view and the model read the list, which goes before the window's children do.
  results_.SetObserver({});
  // Members are destroyed before QMainWindow deletes its children, so left to Qt the view and the
  // model would outlive results_. The splitter goes first, with the desk, the view and the log
  // pane in it, and then the model they show.
  delete takeCentralWidget();
  delete model_;
}

void TMainForm::BuildActions() {
  loadAction =
      MakeAction(this, QStringLiteral("開く(&O)..."), QStringLiteral("オリジナルデータの選択とコンバートの設定"), 0, "LoadAction");
  convertAction =
      MakeAction(this, QStringLiteral("コンバート開始(&C)"), QStringLiteral("コンバート処理の開始"), 2, "ConvertAction");
  abortAction = MakeAction(this, QStringLiteral("コンバート中止(&A)"), QStringLiteral("コンバート処理の中止"), 3, "AbortAction");
  saveAction = MakeAction(this, QStringLiteral("上書き保存(&S)"), QStringLiteral("オリジナルデータの上書き更新"), 1, "SaveAction");
  saveAsAction =
      MakeAction(this, QStringLiteral("名前をつけて保存(&A)"), QStringLiteral("別名で更新データを作成"), -1, "SaveAsAction");
  editAction = MakeAction(this, QStringLiteral("選択データの編集(&E)"), QStringLiteral("選択中データの編集"), 4, "EditAction");
  excludeAction = MakeAction(this, QStringLiteral("選択データの除外(&D)"), QStringLiteral("選択中データの除外"), 5, "DelAction");
  reportAction = MakeAction(this, QStringLiteral("結果表示の保存(&E)"), QString(), -1, "E3");
  exitAction = MakeAction(this, QStringLiteral("終了(&Q)"), QString(), -1, "Exit1");
  helpAction = MakeAction(this, QStringLiteral("ヘルプを開く(&H)"), QString(), -1, "H1");
  updateAction = MakeAction(this, QStringLiteral("アップデート(&U)..."), QString(), -1, "U1");
  aboutAction = MakeAction(this, QStringLiteral("バージョン情報(&A)..."), QString(), -1, "About1");
  // Edits, picks, checks and exclusions can be taken back, step by step, until the list is
  // reset. No state of the stack is the saved one until a save writes the list.
  undoStack_ = new QUndoStack(this);
  // A new stack counts index 0 as its clean state; this leaves it with no clean state at all.
  undoStack_->resetClean();
  undoAction = MakeAction(this, QStringLiteral("元に戻す(&U)"), QStringLiteral("最後の編集・候補の選択・確認・除外を取り消す"), -1,
                          "UndoAction");
  undoAction->setShortcut(QKeySequence::Undo);
  // canUndoChanged reports only changes, so the state for the empty stack is set by hand.
  undoAction->setEnabled(false);
  connect(undoAction, &QAction::triggered, undoStack_, &QUndoStack::undo);
  connect(undoStack_, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
  connect(undoStack_, &QUndoStack::indexChanged, this, &TMainForm::FollowUndo);

  const std::pair<QAction*, void (TMainForm::*)()> handlers[] = {
      {loadAction, &TMainForm::LoadActionExecute},     {convertAction, &TMainForm::ConvertActionExecute},
      {abortAction, &TMainForm::AbortActionExecute},   {saveAction, &TMainForm::SaveActionExecute},
      {saveAsAction, &TMainForm::SaveAsActionExecute}, {editAction, &TMainForm::EditActionExecute},
      {excludeAction, &TMainForm::DelActionExecute},   {reportAction, &TMainForm::ReportClicked},
      {exitAction, &TMainForm::ExitClicked},           {helpAction, &TMainForm::HelpClicked},
      {updateAction, &TMainForm::UpdateClicked},       {aboutAction, &TMainForm::AboutClicked},
  };
  for (const auto& [action, handler] : handlers) {
    // Guard shows an exception in a dialog instead of letting it escape into Qt's event loop, and
    // refreshes the title afterwards. The handler is captured by an initializer because C++17
    // lambdas cannot capture a structured binding by name.
    connect(action, &QAction::triggered, this, [this, handler = handler] { Guard([this, handler] { (this->*handler)(); }); });
  }
  // The end of a run sets the report item's enabled state.
  for (QAction* action : {convertAction, abortAction, saveAction, saveAsAction, editAction, excludeAction, reportAction}) {
    action->setEnabled(false);
  }
}

// The right-click menu is made last, yet the lambdas above it already use it: they read the member
// when they run, not when they are connected.
void TMainForm::BuildViews() {
  resultsView = new QTableView;
  resultsView->setObjectName(QStringLiteral("ListView1"));
  model_ = new ui::ResultsModel(results_, this);
  // The view shows the list through the desk's filter and sort; the list keeps its order.
  resultsDesk = new ui::ResultsDesk(results_, model_, resultsView);
  resultsView->setItemDelegate(new ui::ResultsDelegate(results_, resultsView));
  resultsView->setShowGrid(true);
  resultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
  resultsView->setSelectionMode(QAbstractItemView::SingleSelection);
  resultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultsView->setWordWrap(false);
  resultsView->setIconSize(QSize(12, 12));
  resultsView->verticalHeader()->hide();
  // One height for the rows, from the font: a font 16 pixels high gives rows of 22.
  resultsView->verticalHeader()->setDefaultSectionSize(resultsView->fontMetrics().height() + 6);
  resultsView->horizontalHeader()->setHighlightSections(false);
  resultsView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int c = 0; c < kResultColumns; ++c) resultsView->setColumnWidth(c, ui::ResultsModel::ColumnWidth(c));
  // Tab goes on to the log pane; the arrow keys move within the list.
  resultsView->setTabKeyNavigation(false);
  resultsView->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the signal's point is in viewport coordinates, so it is mapped from the
  // viewport; mapping from the view would be off by the height of the header.
  connect(resultsView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { resultsMenu->popup(resultsView->viewport()->mapToGlobal(at)); });
  ui::OpenContextMenuByKeyboard(resultsView, [this](const QPoint& global) { resultsMenu->popup(global); });
  connect(resultsView, &QAbstractItemView::doubleClicked, this, [this] { Guard([this] { EditActionExecute(); }); });
  // setModel gives a view a new selection model, so this connection must be made after the view
  // has its final model; a later setModel would leave it on the old one.
  connect(resultsView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TMainForm::SelectionChanged);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &TMainForm::SelectionChanged);
  // A reset clears the selection without a selectionChanged signal. Without this call the
  // right-click menu would keep the alternatives of a row that is gone.
  connect(model_, &QAbstractItemModel::modelReset, this, &TMainForm::SelectionChanged);
  // Rows come and go during a run and by excluding: the title's unsaved mark follows them.
  connect(model_, &QAbstractItemModel::rowsInserted, this, &TMainForm::UpdateTitle);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &TMainForm::UpdateTitle);
  connect(model_, &QAbstractItemModel::modelReset, this, &TMainForm::UpdateTitle);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // clear() emits indexChanged, which calls FollowUndo at once; the flag is up during that call
    // to tell emptying from a step of the user's. clear() also makes index 0 the clean state
    // again, so resetClean has to come after it.
    undoResetting_ = true;
    undoStack_->clear();
    undoStack_->resetClean();
    undoResetting_ = false;
  });

  logPane = new QPlainTextEdit;
  logPane->setObjectName(QStringLiteral("Memo1"));
  logPane->setReadOnly(true);
  logPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  logPane->setLineWrapMode(QPlainTextEdit::NoWrap);

  logSplitter = new QSplitter(Qt::Vertical);
  logSplitter->setObjectName(QStringLiteral("Splitter1"));
  logSplitter->setHandleWidth(3);
  logSplitter->setChildrenCollapsible(false);
  logSplitter->addWidget(resultsDesk);
  logSplitter->addWidget(logPane);
  // Height gained when the window grows goes to the list; the log pane keeps its size, 42 pixels
  // at the least, until the handle is dragged.
  logSplitter->setStretchFactor(0, 1);
  logSplitter->setStretchFactor(1, 0);
  logSplitter->setSizes({500, 42});
  logPane->setMinimumHeight(42);
  setCentralWidget(logSplitter);

  mainStatusBar = new QStatusBar;
  mainStatusBar->setObjectName(QStringLiteral("StatusBar1"));
  mainStatusBar->setSizeGripEnabled(true);
  statusPanel = new QLabel;
  statusPanel->setObjectName(QStringLiteral("StatusPanel"));
  statusPanel->setMinimumWidth(50);
  mainStatusBar->addWidget(statusPanel);
  mainStatusBar->addWidget(resultsDesk->CountsPanel(), 1);
  runProgress = new QProgressBar;
  runProgress->setObjectName(QStringLiteral("RunProgress"));
  runProgress->setMaximumWidth(220);
  runProgress->setTextVisible(true);
  runProgress->hide();
  // A permanent widget stays visible while a temporary message, such as an action's status tip,
  // covers the panels added with addWidget.
  mainStatusBar->addPermanentWidget(runProgress);
  setStatusBar(mainStatusBar);

  resultsMenu = new QMenu(this);
  resultsMenu->setObjectName(QStringLiteral("PopupMenu1"));
  // These two actions and the separator are the entries 0 to 2 that kFixedPopupEntries counts in
  // main_form_commands.cpp. RemoveAlternativeEntries deletes everything from index 3 on, so a
  // further fixed entry needs that constant raised, or its action is deleted with the
  // alternatives.
  resultsMenu->addAction(editAction);
  resultsMenu->addAction(excludeAction);
  resultsMenu->addSeparator();
  resultsMenu->setDefaultAction(editAction);  // drawn bold
  // The menu's signal also comes for edit and exclude, which already run through their own
  // connections. The property, set by SelectionChanged on the entries it adds, keeps them from
  // being handled here as well.
  connect(resultsMenu, &QMenu::triggered, this, [this](QAction* entry) {
    if (entry->property("alternative").toBool()) Guard([this, entry] { PopupClick(entry); });
  });
}

void TMainForm::BuildMenus() {
  QMenuBar* mainMenu = menuBar();
  mainMenu->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = mainMenu->addMenu(QStringLiteral("ファイル(&F)"));
  file->addAction(loadAction);
  recentMenu_ = new ui::RecentFilesMenu(this, [this](const QString& path) { Guard([this, path] { OpenRecentFile(path); }); });
  // Recent files open a source just as the open command does, so the menu is told of each change
  // in that command's enabled state.
  connect(loadAction, &QAction::enabledChanged, recentMenu_, &ui::RecentFilesMenu::SetAllowed);
  file->addMenu(recentMenu_);
  file->addActions({saveAction, saveAsAction, reportAction});
  file->addSeparator();
  file->addAction(exitAction);
  QMenu* edit = mainMenu->addMenu(QStringLiteral("編集(&E)"));
  edit->addActions({editAction, excludeAction, chooseAction, checkAction});
  ui::AddWarningNavigation(edit, resultsView, results_);
  edit->addSeparator();
  edit->addAction(findAction);
  edit->addSeparator();
  edit->addActions({undoAction, redoAction});
  QMenu* data = mainMenu->addMenu(QStringLiteral("データ(&D)"));
  data->addActions({convertAction, abortAction});
  QMenu* help = mainMenu->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->addAction(helpAction);
  help->addSeparator();
  help->addActions({updateAction, aboutAction});
}

void TMainForm::BuildToolBar() {
  mainToolBar = new QToolBar;
  mainToolBar->setObjectName(QStringLiteral("ToolBar1"));
  mainToolBar->setMovable(false);
  mainToolBar->setFloatable(false);
  mainToolBar->setIconSize(QSize(16, 16));
  // Buttons without text need a picture: the actions added below are those that BuildActions gave
  // an image number of 0 or more.
  mainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  mainToolBar->setStyleSheet(
      QStringLiteral("QToolBar { border: 1px solid #a0a0a0; spacing: 0px; padding: 1px;"
                     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d8dce4); }"
                     "QToolBar::separator { width: 8px; }"
                     "QToolButton { width: 22px; height: 22px; }"));
  mainToolBar->addAction(loadAction);
  mainToolBar->addSeparator();
  mainToolBar->addActions({convertAction, abortAction});
  mainToolBar->addSeparator();
  mainToolBar->addActions({editAction, excludeAction});
  mainToolBar->addSeparator();
  mainToolBar->addAction(saveAction);
  addToolBar(Qt::TopToolBarArea, mainToolBar);
}

// An empty `checkServer` counts as passed. The data loader is called in here, so a replacement
// must be set before; settings_ is overwritten, so stored settings can only be applied afterwards.
// When the check fails, neither has happened yet.
bool TMainForm::FormCreate(const std::function<bool()>& checkServer) {
  // One taskbar button: Qt gives it to the main window alone; dialogs are its transients.
  ui::ApplyIconTitleFont(this);
  updateRequested_ = false;
  firstActivation_ = true;
  splash_ = new TSplashForm;  // it steps aside for any dialog, the login among them
  splash_->show();
  // Lets the splash be painted before the check holds this thread.
  QApplication::processEvents();
  if (checkServer && !checkServer()) return false;
  settings_ = DefaultImportSettings(Today());
  // A list that cannot be read keeps the fixed default; the run says what is wrong with it.
  if (const ConversionDataFile data = dataLoader_(); data) recordDates_ = ReadRecordDates(*data);
  // A merger list without a date leaves the default start in place.
  if (const auto first = recordDates_.First()) settings_.DateFrom = *first;
  loadAction->setEnabled(true);
  // Convert stays off until OpenSourceFile has accepted a source file.
  for (QAction* action : {convertAction, abortAction, saveAction, saveAsAction}) action->setEnabled(false);
  return true;
}

// Only looks at the activation; the event still goes on to QMainWindow, whose answer is returned.
bool TMainForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(event);
}

// Activation comes again each time the user returns from a dialog or another program, but the
// splash is started only once. The flag drops before Start, so an activation caused by that call
// does nothing.
void TMainForm::FormActivate() {
  if (!firstActivation_) return;
  firstActivation_ = false;
  if (splash_) splash_->Start();
}

}  // namespace soranix
