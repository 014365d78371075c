#pragma once
// The converter's main window: the results list, the log pane, the status panel, the
// commands (one action each, shared by the menus, the tool bar and the right-click menu),
// the state flags and the close handling. It is the window the run and the write-back
// talk to (UiHost, UserDialogs).

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "mergerlist/record_dates.h"
#include "results/conversion_run.h"
#include "results/results_list.h"
#include "results/run_log.h"
#include "results/ui_host.h"
#include "results/user_dialogs.h"
#include "text/import_settings.h"
#include "ui/dialogs.h"
#include "ui/threaded_host.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTableView;
class QToolBar;
class QUndoStack;

namespace soranix {

class TSplashForm;

namespace ui {
class LogJumps;
class RecentFilesMenu;
class ResultsDesk;
class ResultsModel;
class RunThread;
class StoredSettings;
class WorkStore;
}  // namespace ui

class TMainForm : public QMainWindow, public UiHost, public UserDialogs {
  Q_OBJECT

 public:
  // Every message box, file dialog and document the window and its dialogs open goes through `dialogs`.
  explicit TMainForm(ui::Dialogs& dialogs);
  ~TMainForm() override;

  // The start of the window: font, splash, the database check (false from it ends the
  // program, the splash still up), then the settings defaults, the range starting at the
  // merger list's first date, and the commands' first state.
  bool FormCreate(const std::function<bool()>& checkServer);
  // After the message loop: empties the list and starts the updater when it was asked for.
  void FormDestroy();

  void SetWorkStore(ui::WorkStore* store) { store_ = store; }
  void SetDataLoader(ConversionRun::DataLoader loader) { dataLoader_ = std::move(loader); }
  void SetPostalLoader(ConversionRun::PostalLoader loader) { postalLoader_ = std::move(loader); }
  // The folder of help/ and tornel, with a trailing separator; the executable's by default.
  void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
  // Remembers the window, the import settings and the recent files there from now on, and
  // restores what it holds; call after FormCreate, before the window is shown.
  void UseStoredSettings(ui::StoredSettings* stored);
  // soranix FILE: the import dialog for that file, as a drop of it on the window.
  void OpenFileFromCommandLine(const QString& file) { OpenSourceFile(file); }

  // What the work database reports to: the run's log lines and the stop question, here.
  WorkProgress& Progress() { return runLog_; }
  ImportSettings& Settings() { return settings_; }
  ResultsList& Results() { return results_; }
  bool UpdateRequested() const { return updateRequested_; }
  // A conversion run is on its way, on the run thread; RunFinished follows.
  bool RunActive() const { return runActive_; }
  int SelectedRow() const;
  // The hidden report item reads as disabled to Qt; this is the state the run gave it.
  bool ReportEnabled() const { return reportEnabled_; }

  // UiHost
  void LogSetText(std::string_view text) override;
  void LogAdd(std::string_view line) override;
  void LogReplaceLast(std::string_view line) override;
  void LogAddAboutLine(std::string_view line, long lineIndex) override;
  void LogRemoveLast() override;
  void Repaint() override;
  void ProcessMessages() override;
  void SetStatus(std::string_view text) override;
  void ShowRunPhase(RunPhase phase, long done, long total) override;
  void SetBusyCursor(bool busy) override;
  void SetActionEnabled(ActionId action, bool enabled) override;
  bool Confirm(std::string_view question) override;
  RunFlags& Flags() override { return flags_; }

  // UserDialogs
  void Information(std::string_view message) override;
  void Error(std::string_view message) override;
  std::optional<std::string> SaveFileName(const std::string& folder, const std::string& suggestedName) override;

  // The actions.
  QAction* loadAction = nullptr;
  QAction* convertAction = nullptr;
  QAction* abortAction = nullptr;
  QAction* saveAction = nullptr;
  QAction* saveAsAction = nullptr;
  QAction* editAction = nullptr;
  QAction* excludeAction = nullptr;
  QAction* chooseAction = nullptr;  // picks one of the selected row's alternatives (F4)
  QAction* checkAction = nullptr;   // marks the selected row as checked, or not (Space)
  QAction* findAction = nullptr;    // to the search box (Ctrl+F)
  QAction* undoAction = nullptr;    // takes back the last edit, pick, check or exclusion
  QAction* redoAction = nullptr;
  QAction* reportAction = nullptr;  // the report export, kept hidden
  QAction* exitAction = nullptr;
  QAction* helpAction = nullptr;
  QAction* updateAction = nullptr;
  QAction* aboutAction = nullptr;

  QToolBar* mainToolBar = nullptr;
  QTableView* resultsView = nullptr;
  ui::ResultsDesk* resultsDesk = nullptr;  // the list with its filter and search
  QSplitter* logSplitter = nullptr;
  QPlainTextEdit* logPane = nullptr;
  QStatusBar* mainStatusBar = nullptr;
  QLabel* statusPanel = nullptr;
  QProgressBar* runProgress = nullptr;  // the run's phase and rows, shown while it runs
  QMenu* resultsMenu = nullptr;

 signals:
  // A conversion run has ended and the window is ready for the next command.
  void RunFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildViews();
  void BuildReview();  // the review commands, the log's jumps to rows (main_form_review.cpp)
  void Guard(const std::function<void()>& handler);
  // What the run leaves when it has ended on its thread: the source it read, the commands, the error.
  struct RunJob;
  void RunEnded(RunJob& job);

  // Command handlers.
  void LoadActionExecute();     // open a source file
  void ConvertActionExecute();  // the conversion run
  void AbortActionExecute();    // abort request
  void SaveActionExecute();
  void SaveAsActionExecute();
  void ReportClicked();
  void EditActionExecute();
  void DelActionExecute();
  void PopupClick(QAction* entry);
  void ChooseActionExecute();
  void CheckActionExecute();
  // The review's changes to row `row` of the list, as undo steps.
  void SetNewAddress(int row, const AddressParts& parts, const QString& what);
  void SetRowChecked(int row, bool checked);
  // After a step was done or undone: `row` of the list (-1: none) is selected when shown.
  void RowStepDone(int row);
  // The unsaved-work flag follows the undo stack: saved exactly at the step last written.
  void FollowUndo();
  // A save wrote the list as it stands.
  void ResultsWritten();
  // Selects the last result of the source line `lineIndex` (from 0), clearing a filter that hides it.
  void JumpToLine(long lineIndex);
  // Today's postal areas, for checking an edited address; null when they cannot be read.
  const PostalCheck* ReviewCheck();
  void HelpClicked();
  void UpdateClicked();
  void AboutClicked();
  void ExitClicked();
  void FormActivate();
  // Runs the import settings dialog, with `file` already chosen when it is not empty.
  void OpenSourceFile(const QString& file);
  // The opened file's name in the title, with "*" while its results are unsaved.
  void UpdateTitle();
  // After an accepted open: the settings and the recent files remember the file.
  void RememberOpenedFile();
  void OpenRecentFile(const QString& file);

  bool FormCloseQuery();
  // Before unsaved results go (open, convert, close): asks whether to write them back. True when they
  // may go: written, or the user chose to discard them.
  bool ResultsMayGo();
  bool FormClose();
  void SelectionChanged();
  void RemoveAlternativeEntries();

  ui::Dialogs& dialogs_;
  ImportSettings settings_;
  ResultsList results_;
  RunFlags flags_;
  ui::ThreadedHost threadedHost_{*this, *this};  // what the run thread talks to
  RunLog runLog_{threadedHost_};
  ui::ResultsModel* model_ = nullptr;
  ui::LogJumps* logJumps_ = nullptr;
  QMenu* alternativesMenu_ = nullptr;  // the F4 menu
  std::shared_ptr<const PostalCheck> reviewCheck_;
  bool undoResetting_ = false;  // the stack is being emptied with the list
  ui::WorkStore* store_ = nullptr;
  ui::StoredSettings* stored_ = nullptr;
  ui::RecentFilesMenu* recentMenu_ = nullptr;
  ConversionRun::DataLoader dataLoader_ = LoadConversionData;
  ConversionRun::PostalLoader postalLoader_ = SharedPostalCheck;
  QString programFolder_;
  RecordDates recordDates_;  // of the merger list, read at the start
  QString openedFile_;       // the source file the import dialog last accepted
  QPointer<TSplashForm> splash_;
  bool updateRequested_ = false;
  bool firstActivation_ = true;
  bool runActive_ = false;
  bool closePending_ = false;    // a close confirmed during a run, carried out when it returns
  bool closeConfirmed_ = false;  // the close query already said yes
  bool destroyed_ = false;
  bool reportEnabled_ = false;
  int busy_ = 0;
  QUndoStack* undoStack_ = nullptr;
  // Open and convert, enabled by the run's end steps while it still empties the work table.
  std::optional<bool> loadAfterRun_;
  std::optional<bool> convertAfterRun_;
  std::unique_ptr<ui::RunThread> runThread_;  // declared last: it ends before what it uses
};

}  // namespace soranix
