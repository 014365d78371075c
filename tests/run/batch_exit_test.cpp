// The batch converter's exit status and log tell what happened to the user's files: refused
// outputs fail with their reason, a written file is a success whatever the clean-up after
// it meets, and a retry keeps the backup of the original.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../core/test_files.h"
#include "../db/db_fixture.h"
#include "db/fb_connection.h"

namespace fs = std::filesystem;
using soranix::db::test::S;

namespace {

struct Finished {
  int status = -1;  // the exit status, or -1 when a signal ended it
  std::string log;  // standard error
};

// The README's example: 新居町 joined 湖西市 in 2010.
const std::string kOriginal = S("コード,名前,住所1,住所2\n1,山田 太郎,静岡県浜名郡新居町,新居1234\n");
const std::string kConverted = S("コード,名前,住所1,住所2\r\n1,山田 太郎,静岡県湖西市新居町,新居1234\r\n");

// A copy of the batch converter with the shipped merger list and a work database of its own.
class BatchExit : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path built = SORANIX_BIN_DIR;
    program = database.Folder() / "bin";
    fs::create_directories(program);
    fs::copy_file(built / "soranix-batch", program / "soranix-batch");
    fs::copy_file(built / "database.ini", program / "database.ini");
    fs::copy_file(built / "data" / "CV_data.dat", database.Folder() / "CV_data.dat");
    fs::create_directory_symlink(database.Folder(), program / "data");  // data/DAT.FDB is the private copy
    source = database.WriteSource("s.csv", kOriginal);
  }

  // Runs it with the source's columns and `args`; `onLine` sees each log line as it comes.
  Finished Run(std::vector<std::string> args, const std::function<void(pid_t, const std::string&)>& onLine = {}) {
    std::vector<std::string> all = {(program / "soranix-batch").string(),
                                    "--source",
                                    source,
                                    "--header",
                                    "--name-column",
                                    "1",
                                    "--address1-column",
                                    "2",
                                    "--address2-column",
                                    "3",
                                    "--from",
                                    "2003-04-01"};
    all.insert(all.end(), args.begin(), args.end());
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(pipeEnds[1], STDERR_FILENO);
      close(pipeEnds[0]);
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    Finished finished;
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        finished.log += line + "\n";
        if (onLine) onLine(child, line);
      }
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
  }

  soranix::db::test::TempDatabase database;
  fs::path program;
  std::string source;
};

}  // namespace

TEST_F(BatchExit, EveryRefusedOutputFailsWithItsReason) {
  const std::string copy = (database.Folder() / "copy.csv").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* reason;
  };
  const Case cases[] = {
      {"report is the output", {"--output", copy, "--report", copy}, 2, "--report names the file the converted addresses go to"},
      {"report is the overwritten source", {"--overwrite", "--report", source}, 2, "--report names the file"},
      {"report is the source", {"--output", copy, "--report", source}, 1, "report not written"},
      {"output is the source", {"--output", source}, 1, "converted file not written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished finished = Run(c.args);
    EXPECT_EQ(finished.status, c.status) << finished.log;
    EXPECT_NE(finished.log.find(c.reason), std::string::npos) << finished.log;
    EXPECT_EQ(FileBytes(source), kOriginal);
    EXPECT_FALSE(fs::exists(copy));
  }
}

// An interrupt once the file is written (the run was asked to stop while it cleaned up) is
// a warning; a second run over the converted file keeps the original's backup.
TEST_F(BatchExit, AnInterruptAfterTheWriteIsASuccessAndARetryKeepsTheBackup) {
  const fs::path backup = database.Folder() / "s.old";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const Finished finished = Run({"--overwrite"}, [signal](pid_t child, const std::string& line) {
      if (line == "■データの更新処理完了") kill(child, signal);
    });
    EXPECT_EQ(finished.status, 0) << finished.log;
    EXPECT_NE(finished.log.find("written: " + source), std::string::npos) << finished.log;
    EXPECT_EQ(FileBytes(source), kConverted);
    EXPECT_EQ(FileBytes(backup), kOriginal);
  }
  EXPECT_FALSE(fs::exists(database.Folder() / "s-3.old"));  // the retry's backup of the converted file
  EXPECT_EQ(FileBytes(database.Folder() / "s-2.old"), kConverted);
}

// The report and the converted file are written while the work database commits; when the
// commit fails, the user's files are as they were, with no backup and nothing half-made.
TEST_F(BatchExit, AFailedCommitLeavesTheFilesAsTheyWere) {
  {
    // Every row the run stores is refused, which the run meets only when it commits.
    soranix::db::Connection connection;
    soranix::db::AttachOptions options;
    options.DatabaseName = database.File();
    options.Login = {"SYSDBA", {}};  // the embedded engine trusts the name; the run's own user may not change the schema
    options.EmbeddedOnly = true;
    connection.Attach(options);
    for (const char* ddl : {"CREATE EXCEPTION NO_ROWS 'no rows'",
                            "CREATE TRIGGER NO_ROWS_IN FOR CUSTOMERS BEFORE INSERT AS BEGIN EXCEPTION NO_ROWS; END"}) {
      connection.StartTransaction();
      connection.Prepare(ddl);
      connection.Execute();
      connection.Commit();
    }
    connection.Detach();
  }
  const std::string copy = (database.Folder() / "copy.csv").string();
  const std::string report = (database.Folder() / "report.csv").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"overwrite", {"--overwrite", "--report", report}},
      {"save as over earlier files", {"--output", copy, "--report", report}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(copy, std::ios::binary) << "earlier copy\n";
    std::ofstream(report, std::ios::binary) << "earlier report\n";
    const Finished finished = Run(c.args);
    EXPECT_EQ(finished.status, 1) << finished.log;
    EXPECT_NE(finished.log.find("NO_ROWS"), std::string::npos) << finished.log;
    EXPECT_EQ(finished.log.find("written:"), std::string::npos) << finished.log;
    EXPECT_EQ(FileBytes(source), kOriginal);
    EXPECT_EQ(FileBytes(copy), "earlier copy\n");
    EXPECT_EQ(FileBytes(report), "earlier report\n");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(database.Folder())) {
      const std::string name = entry.path().filename().string();
      if (name != "DAT.FDB.lock" && name != "lock") files.push_back(name);  // the embedded engine's
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"CV_data.dat", "DAT.FDB", "bin", "copy.csv", "report.csv", "s.csv"}));
  }
}
