// The load alone: the fast work table's load of a customer file into the work database, with
// nothing converted. Connects, reads the file, stores every row, commits and disconnects, as
// a conversion run does around its searches; the conversion bench compares the runs with it.
//
//   load_alone <soranix-batch options> [--embedded] [--connections N]
//
// --connections sets how many connections store the rows (the default follows the cores).

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "batch/batch_host.h"
#include "batch/batch_options.h"
#include "db/fast_work_table.h"
#include "db/work_database.h"
#include "results/run_log.h"

using namespace soranix;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t connections = 0;  // the default
  for (auto arg = args.begin(); arg != args.end(); ++arg) {
    if (*arg == "--connections" && arg + 1 != args.end()) {
      connections = std::stoul(*(arg + 1));
      args.erase(arg, arg + 2);
      break;
    }
  }
  std::string error;
  const auto options = ParseBatchOptions(args, Today(), error);
  if (!options) {
    std::cerr << "load_alone: " << error << '\n';
    return 2;
  }
  BatchHost host(false);
  RunLog log(host);
  try {
    db::DatabaseSettings settings = db::ReadDatabaseSettings(db::DatabaseSettingsPath());
    if (options->embedded) settings.Mode = db::EngineMode::Embedded;
    db::WorkDatabase database(db::PrepareWorkDatabase(settings), settings.Mode, log);
    database.Login() = settings.Login;
    if (connections > 0) database.SetLoadConnections(connections);
    FastWorkTable table(database);
    const auto start = std::chrono::steady_clock::now();
    table.Connect();
    table.LoadCustomerRows(options->settings);
    table.Commit();
    table.Disconnect();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::cerr << "load alone " << seconds.count() << " s\n";
    database.ClearCustomerRows();
  } catch (const std::exception& e) {
    std::cerr << "load_alone: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
