// The main window's commands, its selection handling and its close handling.
#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <filesystem>
#include <utility>

#include "results/write_back.h"
#include "ui/about_info_form.h"
#include "ui/alternative_text.h"
#include "ui/desktop.h"
#include "ui/edit_address_form.h"
#include "ui/edit_file_form.h"
#include "ui/help_page.h"
#include "ui/installed_copy.h"
#include "ui/main_form.h"
#include "ui/qt_text.h"
#include "ui/result_commands.h"
#include "ui/results_desk.h"
#include "ui/run_thread.h"
#include "ui/stored_settings.h"
#include "ui/work_store.h"

namespace soranix {

using ui::MessageKind;
using ui::Utf8;

namespace {

constexpr int kFixedPopupEntries = 3;  // EditAction, DelAction, the separator

bool SourceExists(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

void TMainForm::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, Utf8(e.what()));
  }
  UpdateTitle();
}

int TMainForm::SelectedRow() const { return resultsDesk->SelectedSourceRow(); }

void TMainForm::LoadActionExecute() { OpenSourceFile(QString()); }

void TMainForm::OpenSourceFile(const QString& file) {
  // The import dialog changes the settings the results belong to: decide about them first.
  if (!ResultsMayGo()) return;
  TEditFileForm form(this, settings_, dialogs_);
  form.SetRecordDates(recordDates_);
  if (stored_) {
    form.SetStartFolder(stored_->LastFolder());
    form.SetRememberedColumns([this](const std::string& path) { return stored_->Columns(ui::FromPath(path)); });
  }
  if (!file.isEmpty()) form.ChooseFile(file);
  if (form.exec() == QDialog::Accepted && SourceExists(settings_.SourceFileName)) {
    RememberOpenedFile();
    ResetResults(results_, *this);
    loadAction->setEnabled(true);
    convertAction->setEnabled(true);
    LogAdd("■開始ボタンをクリックしてコンバートを開始してください");
    flags_.ResultsSaved = true;
  }
}

struct TMainForm::RunJob {
  ImportSettings settings;  // a copy: the window's may change while the run reads it
  ResultsList results;      // filled on the run thread, mirrored into the window's list
  RunOutcome outcome;
};

void TMainForm::ConvertActionExecute() {
  if (runActive_) return;
  // A run starts with an empty list: unsaved results are decided about first, as on open.
  if (!ResultsMayGo()) return;
  if (!store_) return;
  runActive_ = true;
  SelectionChanged();
  auto job = std::make_shared<RunJob>();
  job->settings = settings_;
  threadedHost_.Mirror(job->results, results_);
  runThread_->Start(
      [this, job] {
        ConversionRun run(threadedHost_, job->results, job->settings, store_->Table(), dataLoader_, postalLoader_);
        job->outcome = run.Run();
        if (!job->outcome.connected) return;
        // The rows go now, cheaply, rather than row by row at the start of the next run.
        try {
          store_->EmptyAfterRun();
        } catch (const std::exception& e) {
          if (job->outcome.error.empty()) job->outcome.error = e.what();
        }
      },
      this, [this, job] { RunEnded(*job); });
}

void TMainForm::RunEnded(RunJob& job) {
  runActive_ = false;
  threadedHost_.SetStopForClose(false);
  results_.Source() = job.results.Source();
  ShowRunPhase(RunPhase::Idle, 0, 0);
  if (loadAfterRun_) loadAction->setEnabled(*std::exchange(loadAfterRun_, std::nullopt));
  if (convertAfterRun_) convertAction->setEnabled(*std::exchange(convertAfterRun_, std::nullopt));
  SelectionChanged();
  UpdateTitle();
  if (!job.outcome.error.empty()) dialogs_.ShowError(this, Utf8(job.outcome.error));
  emit RunFinished();
  if (closePending_) {
    // The run has committed and disconnected: now the close may touch the work table.
    closePending_ = false;
    closeConfirmed_ = true;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void TMainForm::AbortActionExecute() { flags_.AbortRequested = true; }

namespace {

// A save that failed is shown; a refusal was shown by the save itself.
bool ShowOutcome(ui::Dialogs& dialogs, QWidget* window, const SaveOutcome& outcome) {
  if (outcome.status == SaveOutcome::Status::Failed) dialogs.ShowError(window, Utf8(outcome.error));
  return outcome.Written();
}

}  // namespace

void TMainForm::SaveActionExecute() {
  if (ShowOutcome(dialogs_, this, Overwrite(settings_, results_, *this, *this))) ResultsWritten();
}

void TMainForm::SaveAsActionExecute() {
  if (ShowOutcome(dialogs_, this, SaveAs(settings_, results_, *this, *this))) ResultsWritten();
}

void TMainForm::ReportClicked() { ShowOutcome(dialogs_, this, ExportReport(settings_, results_, *this, *this)); }

bool TMainForm::ResultsMayGo() {
  if (results_.Count() == 0 || flags_.ResultsSaved) return true;
  const auto answer = dialogs_.Show(this, MessageKind::Confirmation, QStringLiteral("コンバート結果を元のファイルに反映しますか？"),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::No) return true;
  if (answer != QMessageBox::Yes) return false;
  // Declining the overwrite's own question, or a failed overwrite, keeps the results.
  const bool written = ShowOutcome(dialogs_, this, Overwrite(settings_, results_, *this, *this));
  if (written) ResultsWritten();
  return written;
}

void TMainForm::EditActionExecute() {
  const int row = SelectedRow();
  if (row < 0 || runActive_) return;
  const ConversionResult& result = results_.At(static_cast<std::size_t>(row));
  TEditAddressForm form(this, dialogs_);
  form.SetChoices(AlternativeChoices(result));
  form.SetTexts(result.NewAddress);
  if (form.exec() == QDialog::Accepted) SetNewAddress(row, form.Texts(), QStringLiteral("編集"));
}

void TMainForm::PopupClick(QAction* entry) {
  const int row = SelectedRow();
  if (row < 0 || runActive_) return;
  if (const auto parts = AlternativeParts(entry->data().toByteArray().toStdString())) {
    SetNewAddress(row, *parts, QStringLiteral("候補の選択"));
  }
}

void TMainForm::DelActionExecute() {
  const int row = SelectedRow();
  if (row < 0 || runActive_) return;
  undoStack_->push(new ui::ExcludeCommand(results_, static_cast<std::size_t>(row), [this](int selectRow) {
    SetStatus(RowCountText(results_.Count()));
    RowStepDone(selectRow);
  }));
}

void TMainForm::SelectionChanged() {
  RemoveAlternativeEntries();
  const int row = SelectedRow();
  if (row >= 0) {
    const ConversionResult& result = results_.At(static_cast<std::size_t>(row));
    if (result.Alternatives) {
      for (const std::string& alternative : *result.Alternatives) {
        // The caption reads as an address; the entry keeps the comma text it applies.
        // "&" is doubled so that it stays a character.
        QString caption = ui::ReadableAlternative(alternative);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = resultsMenu->addAction(caption);
        entry->setData(QByteArray::fromStdString(alternative));
        entry->setProperty("alternative", true);
      }
    }
  }
  // While the run lists rows on its thread they can be looked at; they change once it has ended.
  const bool changeable = row >= 0 && !runActive_;
  editAction->setEnabled(changeable);
  excludeAction->setEnabled(changeable);
  chooseAction->setEnabled(changeable && results_.At(static_cast<std::size_t>(row)).Alternatives.has_value());
  checkAction->setEnabled(changeable);
  checkAction->setChecked(row >= 0 && results_.At(static_cast<std::size_t>(row)).Checked);
}

void TMainForm::RemoveAlternativeEntries() {
  const QList<QAction*> entries = resultsMenu->actions();
  for (qsizetype i = entries.size() - 1; i >= kFixedPopupEntries; --i) {
    resultsMenu->removeAction(entries[i]);
    delete entries[i];
  }
}

void TMainForm::HelpClicked() { ui::ShowHelpPage(dialogs_, this, programFolder_ + QStringLiteral("help/index.html")); }

void TMainForm::UpdateClicked() {
  if (!ui::UpdaterCanReplaceFiles(programFolder_)) {
    dialogs_.Show(this, MessageKind::Information, ui::PackageManagerUpdatesText(programFolder_));
    return;
  }
  updateRequested_ = true;
  close();
}

void TMainForm::AboutClicked() {
  TAboutInfoForm form(this, programFolder_, dialogs_);
  form.exec();
}

void TMainForm::ExitClicked() { close(); }

bool TMainForm::FormCloseQuery() {
  if (!flags_.RunStopped) {
    if (!Confirm("中断しますか?")) return false;
    flags_.RunStopped = true;
    return true;
  }
  if (flags_.Loading) {
    dialogs_.Show(this, MessageKind::Confirmation, QStringLiteral("データ取り込み中は終了できません"));
    return false;
  }
  return ResultsMayGo();
}

bool TMainForm::FormClose() {
  if (!store_) return true;
  try {
    // On the run thread, like every use of the connection; the window repaints meanwhile.
    runThread_->RunAndWait([this] { store_->ClearCustomerRows(); });
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, Utf8(e.what()));
    return false;
  }
  return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  const bool asked = closeConfirmed_;
  closeConfirmed_ = false;
  if (!asked && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  if (runActive_) {
    // The run stops at its next check and runs its end steps on its thread; the close
    // follows when it has ended.
    closePending_ = true;
    threadedHost_.SetStopForClose(true);
    event->ignore();
    return;
  }
  if (!FormClose()) {
    event->ignore();
    return;
  }
  if (stored_) stored_->SaveWindow(*this, *logSplitter, *resultsView->horizontalHeader());
  event->accept();
}

void TMainForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  RemoveAlternativeEntries();
  ResetResults(results_, *this);
  if (!updateRequested_) return;
  const QString updater = programFolder_ + QStringLiteral("tornel");
  if (QFileInfo(updater).isFile()) {
    ui::StartDetached(updater);
  } else {
    dialogs_.Show(nullptr, MessageKind::Error, QStringLiteral("アップデート用プログラムが見つかりません"));
  }
}

}  // namespace soranix
