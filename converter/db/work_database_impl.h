#pragma once
// What a WorkDatabase holds; shared by the files that implement its operations.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/fb_connection.h"
#include "db/run_lock.h"
#include "db/work_database.h"

namespace soranix::db {

// The background store's connections: four, or none of its own on a single core. The engine
// serialises the inserts, so more gain nothing; but four kept it busier than two, on two
// cores as on eight (a million rows: two took 1.2x the time of four on both).
std::size_t DefaultLoadConnections();

struct WorkDatabase::Impl {
  Impl(std::string file, EngineMode engine, WorkProgress& reports)
      : databaseFile(std::move(file)), mode(engine), progress(reports) {}

  // How Connect attaches; the batched load's extra connections attach the same way.
  AttachOptions Options() const;

  std::string databaseFile;
  EngineMode mode;
  WorkProgress& progress;
  std::string server = "localhost";
  DatabaseLogin login;
  Connection connection;
  std::optional<FileFingerprint> loadedSource;  // the file the last complete load read
  std::unique_ptr<RunLock> runLock;             // held from a load until the disconnect
  std::vector<RowKey> standInRows;              // rows of the last load with a stand-in character, ascending
  std::size_t loadConnections = DefaultLoadConnections();
  // Set while a load has the key index of CUSTOMERS turned off, with the owner who turns it on.
  bool keyIndexOff = false;
  std::string keyIndexOwner;
};

// Empties CUSTOMERS and commits, on the work database's own connection.
void EmptyCustomerTable(WorkDatabase::Impl& impl);

// In embedded mode, turns the key index of CUSTOMERS off for a load into the empty table
// (where the database has that index); RestoreKeyIndex builds it again from the stored rows.
// Both commit the run's transaction and throw the database's error.
void KeyIndexOffForLoad(WorkDatabase::Impl& impl);
void RestoreKeyIndex(WorkDatabase::Impl& impl);

// With no connection open and the run lock held, puts a copy of the empty template
// (EmptyTemplatePath) in the place of the work database. False, with the file untouched,
// when there is no template or the copy fails: the caller empties the table instead, so the
// reason is not kept.
bool ReplaceWithEmptyTemplate(const std::string& databaseFile);

}  // namespace soranix::db
