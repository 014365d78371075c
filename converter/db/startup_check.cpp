// Proving the connection while the program starts.

#include "db/work_database.h"

namespace soranix::db {

bool CheckServerAtStartup(WorkDatabase& database, const DatabaseLogin& configured, LoginPrompt& prompt) {
  database.Login() = configured;
  for (;;) {
    try {
      database.Connect();
      break;
    } catch (const DatabaseError& error) {
      // Told apart by meaning, not by SQL code: Firebird gives -902 both for a server that
      // cannot be reached and for a refused login.
      if (error.FileBusy()) {
        prompt.ShowDatabaseBusy(error.what());
        return false;
      }
      if (error.Unreachable()) {
        prompt.ShowServerUnreachable();
        return false;
      }
      DatabaseLogin entered{database.Login().UserName, {}};
      if (!prompt.AskLogin(entered)) return false;
      database.Login() = entered;
    }
  }
  database.Disconnect();
  return true;
}

}  // namespace soranix::db
