// The key index of CUSTOMERS during a load. Keeping a unique index up to date row by row
// costs the load more than building it once from the stored rows, so in embedded mode a load
// turns it off on the empty table and turns it on again once every row is in, before
// anything looks a row up by its key. Turning an index on or off is a change of the table's
// definition, which the programs' user may not make: the embedded engine, which trusts the
// name it is given, attaches as the table's owner for just that statement. A server asks
// for the owner's password, which the programs never hold: there the index stays on and is
// kept up to date during the load.

#include <algorithm>

#include "db/work_database_impl.h"

namespace soranix::db {

namespace {

constexpr const char* kKeyIndex = "CUSTOMERS_KEY";

// The owner of CUSTOMERS, and whether its key index is there and on; the owner is empty
// when the database has no such index (made before the table had it).
struct KeyIndexState {
  std::string owner;
  bool active = false;
};

std::string Trimmed(std::string text) {
  text.erase(std::find_if(text.rbegin(), text.rend(), [](char c) { return c != ' '; }).base(), text.end());
  return text;
}

KeyIndexState ReadKeyIndexState(Connection& connection) {
  connection.Prepare(
      "SELECT R.RDB$OWNER_NAME AS OWNER_NAME, I.RDB$INDEX_INACTIVE AS INACTIVE\n"
      "  FROM RDB$INDICES I JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME\n"
      " WHERE I.RDB$INDEX_NAME = :NAME");
  connection.SetText("NAME", kKeyIndex);
  connection.Execute();
  KeyIndexState state;
  if (connection.Fetch()) {
    state.owner = Trimmed(connection.Column("OWNER_NAME"));
    const std::string inactive = connection.Column("INACTIVE");
    state.active = inactive.empty() || inactive == "0";
  }
  connection.CloseCursor();
  return state;
}

// Runs ALTER INDEX on a connection of the table's owner of its own, and commits it.
void AlterKeyIndex(const WorkDatabase::Impl& impl, const std::string& owner, bool active) {
  AttachOptions options = impl.Options();
  options.Login = {owner, {}};
  Connection ownerConnection;
  ownerConnection.Attach(options);
  ownerConnection.Prepare(std::string("ALTER INDEX ") + kKeyIndex + (active ? " ACTIVE" : " INACTIVE"));
  ownerConnection.Execute();
  ownerConnection.Commit();
  ownerConnection.Detach();
}

}  // namespace

void KeyIndexOffForLoad(WorkDatabase::Impl& impl) {
  if (impl.mode != EngineMode::Embedded) return;
  Connection& connection = impl.connection;
  const KeyIndexState state = ReadKeyIndexState(connection);
  connection.Commit();
  // A statement of this connection that uses the index would keep the owner's change waiting.
  connection.DropStatements();
  if (state.owner.empty()) return;
  impl.keyIndexOwner = state.owner;
  // Already off when a run ended before it could turn it on: this load's end does. On an
  // index that is on, ACTIVE would build it once more, so only what was turned off is.
  if (state.active) AlterKeyIndex(impl, state.owner, false);
  impl.keyIndexOff = true;
}

void RestoreKeyIndex(WorkDatabase::Impl& impl) {
  if (!impl.keyIndexOff) return;
  impl.connection.DropStatements();
  AlterKeyIndex(impl, impl.keyIndexOwner, true);
  impl.keyIndexOff = false;
}

}  // namespace soranix::db
