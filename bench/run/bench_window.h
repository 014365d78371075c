#pragma once
// The converter's window on the work database that a batch's options name, for the programs
// that drive the real window (window_run, window_gaps): the window, its database and store,
// created and shown. Nobody is at it: its message boxes and file dialogs are answered from
// `dialogs`.

#include "batch/batch_options.h"
#include "db/work_database.h"
#include "ui/database_store.h"
#include "ui/main_form.h"
#include "ui/scripted_dialogs.h"

namespace soranix {

class BenchWindow {
 public:
  explicit BenchWindow(const BatchOptions& options)
      : settings_(db::ReadDatabaseSettings(db::DatabaseSettingsPath())),
        database_(db::WorkDatabasePath(), options.embedded ? db::EngineMode::Embedded : settings_.Mode, form.Progress()),
        store_(database_, options.reference || settings_.ReferenceSearch) {
    database_.Login() = settings_.Login;
    form.SetWorkStore(&store_);
  }

  // Creates the window as at start and shows it; false when it could not start.
  bool Show() {
    if (!form.FormCreate([] { return true; })) return false;
    form.show();
    return true;
  }

  ui::ScriptedDialogs dialogs;
  TMainForm form{dialogs};  // before the database: it reports to the window

 private:
  db::DatabaseSettings settings_;
  db::WorkDatabase database_;
  ui::DatabaseStore store_;
};

}  // namespace soranix
