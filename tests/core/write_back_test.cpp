/*
 * Checks the way from converted rows to the bytes on disk. RewriteLines is tried on texts in
 * memory; Overwrite, SaveAs and ExportReport then run on real files in a folder of the test's own,
 * with a TestHost giving the user's answers. A test that saves writes its source first and takes
 * the fingerprint into results.Source() after that, because a save refuses a source that no longer
 * matches it. Tests of repeated saves keep one results object throughout, since a later save has
 * to start from the original bytes and not from the file as last written.
 */
#include "results/write_back.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "test_files.h"
#include "test_host.h"
#include "test_text.h"
#include "text/file_ops.h"
#include "text/platform.h"
#include "text/source_lines.h"

using namespace soranix;
namespace fs = std::filesystem;

namespace {

// The line counts from 0. The date is fixed because the expected report text spells it out; name
// and mark keep their defaults unless a test sets them.
ConversionResult Row(long line, const AddressParts& oldParts, const AddressParts& newParts) {
  ConversionResult r;
  r.LineIndex = line;
  r.OldAddress = oldParts;
  r.NewAddress = newParts;
  r.MergerDate = "2005/09/20";
  return r;
}

// Address parts 1 to 3 take slots 1 to 3, with columns counted from 0 and -1 for a part that has
// no column. The fixed date keeps the defaults independent of the day the tests run.
ImportSettings Settings(int a1, int a2 = -1, int a3 = -1) {
  ImportSettings s = DefaultImportSettings(Date{2026, 1, 1});
  s.ColumnPositions = {0, a1, a2, a3};
  return s;
}

// Binary mode keeps Windows from turning \n into \r\n, which would spoil the byte comparisons. The
// stream closes on return, so a fingerprint taken next sees the whole file.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Windows files take the permissions of their folder: no mode bits to keep.
#ifdef _WIN32
constexpr bool kPosixModes = false;
#else
constexpr bool kPosixModes = true;
#endif

#ifdef _WIN32
// The exit code by which the parent tells a killed child from one that ran to its end, as Windows
// has no signal to ask for.
constexpr UINT kKilled = 137;
#endif

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return ::getpid();
#endif
}

// Gives a test an empty folder named after the process and the test, so that test programs running
// side by side do not share files.
class TempFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("soranix_wb_" + std::to_string(ProcessId()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed leaves its folder behind, and a later process may get the same id.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A results list for the source file as it is now, as a run that loaded it leaves it.
  static ResultsList Loaded(const ImportSettings& settings) {
    ResultsList results;
    results.Source().loaded = FingerprintOf(settings.SourceFileName);
    return results;
  }

  // Writes the source file and gives settings that name it, address part 1 in column `a1`.
  ImportSettings SourceSettings(const std::string& name, const std::string& bytes, int a1) {
    Write(folder / name, bytes);
    ImportSettings settings = Settings(a1);
    settings.SourceFileName = (folder / name).string();
    return settings;
  }

  fs::path folder;
};

}  // namespace

TEST(RewriteLines, TouchesOnlyTheOldTextInTheAddressFields) {
  ResultsList results;
  results.Append(Row(1, {S("北山郡南川町"), "", ""}, {S("東原市南川町"), "", ""}));
  results.Append(Row(2, {S("南川町"), S("大字中野"), ""}, {S("東原市"), S("中野"), ""}));
  const std::string file = S("名前,住所1,住所2\n山田, \"長野県北山郡南川町1\" ,x\n\"a,b\",南川町,大字中野\r\n");
  const auto out = RewriteLines(file, Settings(1, 2), results);
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.bytes, S("名前,住所1,住所2\r\n山田, \"長野県東原市南川町1\" ,x\r\n\"a,b\",東原市,中野\r\n"));
}

TEST(RewriteLines, SkipsWhatCannotApply) {
  ResultsList results;
  results.Append(Row(0, {"a", "", "z"}, {"A", "new", "Z"}));  // empty old part 2: its field stays
  results.Append(Row(1, {"q", "", ""}, {"Q", "", ""}));       // line 1 has no field 3 for part 1
  const auto out = RewriteLines("a,b\nx,y", Settings(0, 1, 5), results);
  EXPECT_EQ(out.bytes, "A,b\r\nx,y\r\n");
}

TEST(RewriteLines, ChainedRowsEndInTheLastStateAndAnExcludedFirstRowStopsTheChain) {
  ResultsList results;
  results.Append(Row(0, {"old", "", ""}, {"mid", "", ""}));
  results.Append(Row(0, {"mid", "", ""}, {"new", "", ""}));
  EXPECT_EQ(RewriteLines("old1", Settings(0), results).bytes, "new1\r\n");
  // With the first row out, the second looks for "mid" in "old1", finds nothing and leaves the
  // line alone.
  results.Exclude(0);
  EXPECT_EQ(RewriteLines("old1", Settings(0), results).bytes, "old1\r\n");
}

TEST(RewriteLines, KeepsEveryByteOfOddLines) {
  // A lone CR, a NUL and a Ctrl-Z are bytes of their lines: line 1 is still line 1.
  ResultsList results;
  results.Append(Row(1, {"old", "", ""}, {"new", "", ""}));
  // The lengths are given because the texts hold a NUL, where a plain literal would end. The 11
  // bytes become 15: two line ends grow by a CR, and the last line, a lone Ctrl-Z, gains a CR LF.
  const std::string file("a\rb\nold\0\x1A\n\x1A", 11);
  EXPECT_EQ(RewriteLines(file, Settings(0), results).bytes, std::string("a\rb\r\nnew\0\x1A\r\n\x1A\r\n", 15));
}

TEST(RewriteLines, LinePastTheEndIsAnErrorNamingIt) {
  ResultsList results;
  results.Append(Row(5, {"a", "", ""}, {"b", "", ""}));
  const auto out = RewriteLines("a\na\n", Settings(0), results);
  EXPECT_NE(out.error.find("行 6 "), std::string::npos);  // counted from 1, as the list shows it
}

TEST_F(TempFolder, OverwriteBacksUpTheOriginalThenRewrites) {
  const fs::path source = folder / "customers.csv";
  ImportSettings settings = SourceSettings("customers.csv", "x,old\n", 1);
  ResultsList results = Loaded(settings);
  // Part 2 has no column in these settings, so this row changes nothing; the next one does the
  // work.
  results.Append(Row(0, {"", "old", ""}, {"", "new", ""}));
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  // Read before the save, to compare with the time of the backup afterwards.
  const auto loadedTime = fs::last_write_time(source);
  TestHost host;
  host.flags.ResultsSaved = false;
  host.answers = {true};
  EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(source), "x,new\r\n");
  EXPECT_EQ(FileBytes(folder / "customers.old"), "x,old\n");
  EXPECT_EQ(fs::last_write_time(folder / "customers.old"), loadedTime);  // the very file that was loaded
  EXPECT_EQ(host.questions, (std::vector<std::string>{"オリジナルファイルを更新します\nよろしいですか？"}));
  ASSERT_EQ(host.informations.size(), 1u);
  EXPECT_EQ(host.informations[0],
            "ファイル名「" + (folder / "customers.old").string() + "」にオリジナルファイルをバックアップしました");
  EXPECT_TRUE(host.flags.ResultsSaved);
  EXPECT_EQ(host.log, (std::vector<std::string>{"■バックアップファイルの作成完了", "■データの更新処理完了"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);  // no temporary file left
}

// The "西蒲区西蒲区": the new text holds the old one, so applying a row twice doubles it.
TEST_F(TempFolder, RepeatedSavesWriteOneConversion) {
  const fs::path source = folder / "s.csv";
  const std::string original = S("1,新潟県新潟市巻甲100\n2,東京都港区芝1\n");
  const std::string converted = S("1,新潟県新潟市西蒲区巻甲100\r\n2,東京都港区芝1\r\n");
  ImportSettings settings = SourceSettings("s.csv", original, 1);
  ResultsList results = Loaded(settings);
  results.Append(Row(0, {S("新潟県新潟市"), "", ""}, {S("新潟県新潟市西蒲区"), "", ""}));
  TestHost host;
  host.answers = {true, true};
  host.fileNames = {(folder / "copy.csv").string()};
  EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(source), converted);
  // The source now holds the converted text. Applying the row to that would find 新潟県新潟市 again and
  // give 新潟県新潟市西蒲区西蒲区巻甲100, so this save has to begin from the original. It must also accept the
  // file the first save wrote, although that no longer matches what was loaded.
  EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(source), converted);
  // Both answers are used up by now: a copy under a free name must be written without a question.
  EXPECT_TRUE(SaveAs(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(folder / "copy.csv"), converted);
  EXPECT_EQ(FileBytes(folder / "s.old"), original);  // the second overwrite kept the first one's backup
  EXPECT_EQ(host.informations, std::vector<std::string>(2, "ファイル名「" + (folder / "s.old").string() +
                                                               "」にオリジナルファイルをバックアップしました"));

  // An edit after the save is written from the original too; the backup cannot be the copy.
  results.SetNewAddress(0, {S("新潟県新潟市西区"), "", ""});
  host.answers = {true};
  EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(source), S("1,新潟県新潟市西区巻甲100\r\n2,東京都港区芝1\r\n"));
  // No answer is queued, so the refusal has to come before any question about replacing the
  // existing file. Writing here would destroy the original that the later saves start from.
  host.fileNames = {(folder / "s.old").string()};
  EXPECT_EQ(SaveAs(settings, results, host, host).status, SaveOutcome::Status::Refused);
  EXPECT_EQ(FileBytes(folder / "s.old"), original);
}

TEST_F(TempFolder, AnExistingBackupIsNeverReplaced) {
  const fs::path source = folder / "customers.csv";
  // This name is taken by a file with other bytes and the next candidate by a folder, so the
  // backup has to go to customers-3.old.
  Write(folder / "customers.old", "the original of an earlier run");
  fs::create_directory(folder / "customers-2.old");  // not even a file
  ImportSettings settings = SourceSettings("customers.csv", "old\n", 0);
  ResultsList results = Loaded(settings);
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  host.answers = {true};
  EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(folder / "customers.old"), "the original of an earlier run");
  EXPECT_EQ(FileBytes(folder / "customers-3.old"), "old\n");
  EXPECT_EQ(host.informations.back(),
            "ファイル名「" + (folder / "customers-3.old").string() + "」にオリジナルファイルをバックアップしました");
  EXPECT_EQ(FileBytes(source), "new\r\n");

  // A backup that holds the very bytes loaded serves as this one's.
  Write(source, "old\n");
  // Removed so that its absence at the end shows that no further backup was made.
  fs::remove(folder / "customers-3.old");
  Write(folder / "customers.old", "old\n");
  // Clears what the first overwrite left, as a fresh load would. The fingerprint is then taken
  // from the source just written again.
  results.Source() = {};
  results.Source().loaded = FingerprintOf(source.string());
  host.answers = {true};
  EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
  EXPECT_EQ(host.informations.back(),
            "ファイル名「" + (folder / "customers.old").string() + "」にオリジナルファイルをバックアップしました");
  EXPECT_FALSE(fs::exists(folder / "customers-3.old"));
}

// The source already has the extension of a backup. Swapping the extension would name the source
// itself, so the backup gets a second .old behind the whole name.
TEST_F(TempFolder, OverwriteOfAnOldFileKeepsItAndNoMeansNothing) {
  const fs::path source = folder / "customers.old";
  ImportSettings settings = SourceSettings("customers.old", "old\n", 0);
  ResultsList results = Loaded(settings);
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  // The first call takes the No and must leave the file untouched; the second takes the Yes.
  host.answers = {false, true};
  EXPECT_EQ(Overwrite(settings, results, host, host).status, SaveOutcome::Status::Cancelled);
  EXPECT_EQ(FileBytes(source), "old\n");
  EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(source), "new\r\n");
  EXPECT_EQ(FileBytes(folder / "customers.old.old"), "old\n");
}

// A file changed between loading and writing back: rows would land on other lines.
TEST_F(TempFolder, ASourceChangedSinceLoadingIsRefused) {
  struct Case {
    const char* name;
    std::string edited;
  };
  const std::string loaded = "h\nold\nold\n";
  const Case cases[] = {
      {"a line inserted at the top", "new first line\nh\nold\nold\n"},
      {"shorter", "h\n"},
      {"same size, other bytes", "h\nold\nolD\n"},
      {"the same bytes written again", loaded},  // only its time tells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path source = folder / "s.csv";
    ImportSettings settings = SourceSettings("s.csv", loaded, 0);
    ResultsList results = Loaded(settings);
    results.Append(Row(2, {"old", "", ""}, {"new", "", ""}));
    // Setting the time back ten seconds makes the coming write differ in time even where file
    // times are coarse. Without it the case with unchanged bytes could pass for the loaded file.
    fs::last_write_time(source, fs::last_write_time(source) - std::chrono::seconds(10));
    // Loaded() took its fingerprint before the time was moved, so it has to be taken again;
    // otherwise the save would be refused for this change and not for the edit.
    results.Source().loaded = FingerprintOf(source.string());
    Write(source, c.edited);
    // Both ways of saving must refuse. Answer and file name are queued for either, so that the
    // outcome does not hang on a question left unanswered.
    for (const bool overwrite : {true, false}) {
      TestHost host;
      host.flags.ResultsSaved = false;
      host.answers = {true};
      host.fileNames = {(folder / "copy.csv").string()};
      const SaveOutcome outcome = overwrite ? Overwrite(settings, results, host, host) : SaveAs(settings, results, host, host);
      EXPECT_EQ(outcome.status, SaveOutcome::Status::Failed);
      EXPECT_NE(outcome.error.find("読み込んだ後に変更されています"), std::string::npos) << outcome.error;
    }
    // Written ahead before the change, or refused by the writing ahead after it: either way
    // the save refuses.
    Write(source, loaded);
    fs::last_write_time(source, fs::last_write_time(source) - std::chrono::seconds(10));
    results.Source().loaded = FingerprintOf(source.string());
    WrittenAhead before;
    // This one is made while the source still matches, so it must succeed; the edit follows it.
    ASSERT_EQ(WriteConvertedAhead(folder.string(), settings, results, before), "");
    Write(source, c.edited);
    WrittenAhead after;
    EXPECT_NE(WriteConvertedAhead(folder.string(), settings, results, after), "");
    for (const bool overwrite : {true, false}) {
      TestHost host;
      host.flags.ResultsSaved = false;
      host.answers = {true};
      host.fileNames = {(folder / "copy.csv").string()};
      const SaveOutcome outcome =
          overwrite ? Overwrite(settings, results, host, host, &before) : SaveAs(settings, results, host, host, &before);
      // A finished file from before the edit is no way round the check: the source is compared
      // again at the time of the save.
      EXPECT_EQ(outcome.status, SaveOutcome::Status::Failed);
      EXPECT_NE(outcome.error.find("読み込んだ後に変更されています"), std::string::npos) << outcome.error;
      EXPECT_TRUE(host.informations.empty());
      EXPECT_FALSE(host.flags.ResultsSaved);
    }
    EXPECT_EQ(FileBytes(source), c.edited);
    EXPECT_FALSE(fs::exists(folder / "s.old"));
    EXPECT_FALSE(fs::exists(folder / "copy.csv"));
  }
}

// The source written by an overwrite and then changed by someone else is not written over.
TEST_F(TempFolder, ASourceChangedAfterAnOverwriteIsRefused) {
  const fs::path source = folder / "s.csv";
  ImportSettings settings = SourceSettings("s.csv", "old\n", 0);
  ResultsList results = Loaded(settings);
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  // The second Yes is there so that the refusal comes from the changed file and not from the user.
  host.answers = {true, true};
  EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
  Write(source, "new\r\nsomeone's line\r\n");
  EXPECT_EQ(Overwrite(settings, results, host, host).status, SaveOutcome::Status::Failed);
  EXPECT_EQ(FileBytes(source), "new\r\nsomeone's line\r\n");
}

// The overwrite that a killed process runs: it ends itself at the step named.
void OverwriteKilledAt(const std::string& step, const ImportSettings& settings) {
  // Overwrite calls this with the name of the step it has reached. Names other than the wanted one
  // return at once, so the overwrite runs on up to that step.
  const auto killAtStep = [step](const char* now) {
    if (step != now) return;
#ifdef _WIN32
    // Ends the process on the spot: no destructor runs and no stream is flushed, so the folder
    // stays just as this step left it.
    TerminateProcess(GetCurrentProcess(), kKilled);
#else
    // SIGKILL cannot be caught, so neither cleanup nor flushing happens after this step.
    raise(SIGKILL);
#endif
  };
  ResultsList results;
  results.Source().loaded = FingerprintOf(settings.SourceFileName);
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  host.answers = {true};
  // The nullptr stands where a file written ahead would be passed: this overwrite does its own
  // rewriting.
  Overwrite(settings, results, host, host, nullptr, killAtStep);
}

// Runs OverwriteKilledAt in another process; true when that process was killed. Windows has no
// fork(): the test program runs this test again, which finds its orders in the environment.
bool RunKilledAt(const std::string& step, const ImportSettings& settings) {
#ifdef _WIN32
  // The child inherits these two variables. They are removed right after the start, or this
  // process would itself take the branch of the killed one when it next reads them.
  SetEnvironmentVariableW(L"SORANIX_KILL_AT", platform::PathOf(step).wstring().c_str());
  SetEnvironmentVariableW(L"SORANIX_KILL_SOURCE", platform::PathOf(settings.SourceFileName).wstring().c_str());
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The quotes keep a program path with blanks in one piece, and the filter limits the child to
  // the one test that reads the variables.
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=TempFolder.KilledAtEveryStepOfAnOverwrite";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // data() is passed because CreateProcessW may write into the command line, which rules out a
  // constant string.
  const bool started = CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableW(L"SORANIX_KILL_AT", nullptr);
  SetEnvironmentVariableW(L"SORANIX_KILL_SOURCE", nullptr);
  if (!started) return false;
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return code == kKilled;
#else
  // The child begins as a copy of this process, so it has step and settings without any passing
  // on.
  const pid_t child = fork();
  if (child == 0) {
    OverwriteKilledAt(step, settings);
    // Reached when the step did not come up. _exit leaves without returning into the test run and
    // without flushing the buffers copied from the parent, which would print their contents twice.
    _exit(0);
  }
  int status = 0;
  // A child that ran to its end exited and was not signalled, so this gives false and the test
  // notices a step name that is not reached.
  return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
#endif
}

// A process killed at any step of an overwrite leaves the source whole (the original or the
// converted file) and the original in the backup; a retry keeps that backup.
TEST_F(TempFolder, KilledAtEveryStepOfAnOverwrite) {
  // Set in the child that RunKilledAt starts on Windows; with fork() the child does not come
  // through here.
  if (const char* step = std::getenv("SORANIX_KILL_AT")) {  // the process to be killed
    fs::remove_all(folder);                                 // its own, which no TearDown will remove
    ImportSettings settings = Settings(1);
    settings.SourceFileName = std::getenv("SORANIX_KILL_SOURCE");
    OverwriteKilledAt(step, settings);
    return;
  }
  for (const char* step : {"backup", "written", "replaced"}) {
    SCOPED_TRACE(step);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path source = folder / "s.csv";
    ImportSettings settings = SourceSettings("s.csv", "a,old\n", 1);
    ASSERT_TRUE(RunKilledAt(step, settings));
    ASSERT_TRUE(fs::exists(source));
    const std::string now = FileBytes(source);
    // Which of the two it is depends on the step, so both are accepted. What must not appear is a
    // mixture, a cut file or an empty one.
    EXPECT_TRUE(now == "a,old\n" || now == "a,new\r\n") << now;
    EXPECT_EQ(FileBytes(folder / "s.old"), "a,old\n");

    // The retry loads what is there now and converts it again.
    ResultsList results = Loaded(settings);
    results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
    TestHost host;
    host.answers = {true};
    // If the source was already converted, the row finds no "old" in "a,new" and the text stays
    // the same. If it was not, the backup on disk holds the loaded bytes already. In both cases
    // s.old must still be the original.
    EXPECT_TRUE(Overwrite(settings, results, host, host).Written());
    EXPECT_EQ(FileBytes(source), "a,new\r\n");
    EXPECT_EQ(FileBytes(folder / "s.old"), "a,old\n");
  }
}

TEST_F(TempFolder, SaveAsAddsCsvAndRefusesTheSourceByAnyName) {
  const fs::path source = folder / "customers.csv";
  ImportSettings settings = SourceSettings("customers.csv", "old\n", 0);
  // Another name of the source: a symbolic link, or on Windows (where making one needs a
  // privilege) a hard link.
  if (kPosixModes) {
    fs::create_symlink(source, folder / "link.csv");
  } else {
    fs::create_hard_link(source, folder / "link.csv");
  }
  ResultsList results = Loaded(settings);
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  host.flags.ResultsSaved = false;
  // "customers" turns into customers.csv once the extension is added, which is the source. The
  // link and the path through "." reach the same file by other spellings, so comparing names as
  // text would miss them.
  host.fileNames = {(folder / "customers").string(), (folder / "link.csv").string(), (folder / "." / "customers.csv").string(),
                    (folder / "copy").string()};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SaveAs(settings, results, host, host).status, SaveOutcome::Status::Refused);
  EXPECT_EQ(host.errors, std::vector<std::string>(3, "オリジナルファイルと同名では保存できません。"));
  EXPECT_EQ(FileBytes(source), "old\n");
  EXPECT_FALSE(host.flags.ResultsSaved);

  // A mode that differs from the usual one for new files, so that the copy can be seen to take it
  // from the source.
  fs::permissions(source, fs::perms(0640));
  // Taken again so that the save is judged against the file as it stands after the change of mode.
  results.Source().loaded = FingerprintOf(source.string());
  EXPECT_TRUE(SaveAs(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(folder / "copy.csv"), "new\r\n");
  if (kPosixModes) {
    EXPECT_EQ(fs::status(folder / "copy.csv").permissions(), fs::perms(0640));  // as private as the source
  }
  EXPECT_EQ(FileBytes(source), "old\n");
  EXPECT_TRUE(host.flags.ResultsSaved);
  EXPECT_EQ(host.log, (std::vector<std::string>{"■複製ファイルの作成完了", "■データの更新処理完了"}));
}

TEST_F(TempFolder, SaveAsAsksBeforeReplacingAFileByItsNameAndNoChoosesAgain) {
  const fs::path source = folder / "customers.csv";
  Write(folder / "out.txt", "keep");
  // Differs from the mode a new file would usually get, which shows whether replacing the file
  // keeps it.
  fs::permissions(folder / "out.txt", fs::perms(0604));
  ImportSettings settings = SourceSettings("customers.csv", "old\n", 0);
  // No rows are added: the written file is the source with its line end made CR LF.
  ResultsList results = Loaded(settings);
  TestHost host;
  const std::string out = (folder / "out.txt").string();
  // No to replacing it: the dialog comes back at that name; Cancel there ends the save.
  host.fileNames = {out, std::nullopt, out, out};
  // The first save takes the name, a No, and then the Cancel. The second takes the name, a No, the
  // same name again and the Yes. That makes three questions and four dialogs.
  host.answers = {false, false, true};
  EXPECT_EQ(SaveAs(settings, results, host, host).status, SaveOutcome::Status::Cancelled);
  EXPECT_EQ(FileBytes(folder / "out.txt"), "keep");
  EXPECT_TRUE(SaveAs(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(folder / "out.txt"), "old\r\n");
  if (kPosixModes) {
    EXPECT_EQ(fs::status(folder / "out.txt").permissions(), fs::perms(0604));  // a replaced file keeps its own
  }
  EXPECT_EQ(host.questions, std::vector<std::string>(3, "同名ファイル「" + out + "」が既にあります。\n上書きしますか？"));
  const std::pair<std::string, std::string> offeredFirst{folder.string(), "customers_変換後.csv"};
  const std::pair<std::string, std::string> offeredAgain{folder.string(), "out.txt"};
  // A save opens with the suggested new name; after a No the dialog offers the name just chosen.
  EXPECT_EQ(host.saveDialogs, (std::vector{offeredFirst, offeredAgain, offeredFirst, offeredAgain}));
}

// The addition goes before the last extension, so a.b.csv keeps its first dot, and a name without
// an extension gets .csv. Taken names are passed over by counting from -2 upwards.
TEST_F(TempFolder, ANewNameIsSuggestedBesideTheSource) {
  struct Case {
    const char* source;
    std::vector<const char*> taken;
    const char* suggested;
  };
  const Case cases[] = {
      {"customers.csv", {}, "customers_変換後.csv"},
      {"customers.txt", {}, "customers_変換後.txt"},
      {"customers", {}, "customers_変換後.csv"},
      {"customers.csv", {"customers_変換後.csv"}, "customers_変換後-2.csv"},
      {"customers.csv", {"customers_変換後.csv", "customers_変換後-2.csv"}, "customers_変換後-3.csv"},
      {"a.b.csv", {}, "a.b_変換後.csv"},
  };
  for (const Case& c : cases) {
    const fs::path inside = folder / "suggest";
    fs::remove_all(inside);
    fs::create_directories(inside);
    for (const char* name : c.taken) Write(inside / platform::PathOf(name), "x");
    // The source itself is not created here: the suggestion depends on its name and on which files
    // lie beside it.
    EXPECT_EQ(SuggestedCopyName((inside / c.source).string(), "_変換後"), c.suggested) << c.source;
  }
}

TEST_F(TempFolder, ReportListsEveryRowWithItsMark) {
  ResultsList results;
  ConversionResult a = Row(3, {S("北山郡"), "", ""}, {S("東原市"), "", ""});
  a.Name = S("中央 商店");
  a.Mark = ResultMark::rmHasAlternatives;
  results.Append(a);
  ConversionResult b = Row(4, {"x", "", ""}, {"y", "", ""});
  b.Name = S("山田　太郎");
  b.Mark = ResultMark::rmOldNameMissing;
  results.Append(b);
  ConversionResult c = Row(5, {"p", "", ""}, {"q", "", ""});
  c.Name = "a,b";
  results.Append(c);
  results.Append(Row(6, {S("竜王町"), "", ""}, {S("甲斐市竜王篠原"), "", ""}));
  results.MarkNotCurrent(3, PostalCheckResult::UnknownArea);
  results.Append(Row(7, {S("巻町"), "", ""}, {S("巻甲"), "", ""}));
  results.MarkNotCurrent(4, PostalCheckResult::UnknownMunicipality);
  // Rows with alternatives keep their mark; the reason names both.
  results.MarkNotCurrent(0, PostalCheckResult::UnknownArea);
  EXPECT_EQ(ReportText(results),
            S("警告,行番号,名称,旧住所１,旧住所２,旧住所３,新住所１,新住所２,新住所３,日付,理由\r\n"
              "▽,3,\"中央 商店\",北山郡,,,東原市,,,2005/09/20,候補が複数あります、新住所の町域が今の郵便番号データにありません\r\n"
              "！,4,山田　太郎,x,,,y,,,2005/09/20,旧住所に旧市区町村名がありません\r\n"
              ",5,\"a,b\",p,,,q,,,2005/09/20,\r\n"
              "？,6,,竜王町,,,甲斐市竜王篠原,,,2005/09/20,新住所の町域が今の郵便番号データにありません\r\n"
              "？,7,,巻町,,,巻甲,,,2005/09/20,新住所の市区町村が今の郵便番号データにありません\r\n"));

  ImportSettings settings = Settings(0);
  // No such file is written: the report does not read the source, and the refusal below goes by
  // the name alone.
  settings.SourceFileName = (folder / "customers.csv").string();
  TestHost host;
  host.fileNames = {(folder / "report").string(), (folder / "customers.csv").string()};
  EXPECT_TRUE(ExportReport(settings, results, host, host).Written());
  EXPECT_EQ(FileBytes(folder / "report.csv"), ReportText(results));
  EXPECT_EQ(host.log, (std::vector<std::string>{"■結果表示の保存完了"}));
  EXPECT_EQ(ExportReport(settings, results, host, host).status, SaveOutcome::Status::Refused);
  EXPECT_EQ(host.errors, (std::vector<std::string>{"オリジナルファイルと同名では保存できません。"}));
}

TEST(ContentHash, TheSameHoweverTheBytesAreCutAndAnotherForAnyEdit) {
  std::string text;
  // 61 is no multiple of 8, so the text ends in an incomplete group of bytes and the cuts below
  // fall on, before and behind the borders of eight.
  for (int i = 0; i < 61; ++i) text += static_cast<char>('a' + i % 26);
  ContentHash whole;
  whole.Add(text);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    ContentHash pieces;
    pieces.Add(std::string_view(text).substr(0, cut));
    pieces.Add(std::string_view(text).substr(cut, 3));
    // substr throws for a start past the end, hence the min: at cut 60 the third piece would start
    // at 63, but the text has 61 bytes.
    pieces.Add(std::string_view(text).substr(std::min(text.size(), cut + 3)));
    EXPECT_EQ(pieces.Value(), whole.Value()) << "cut at " << cut;
  }
  // The first byte dropped, the last byte dropped, a NUL added, and the first two groups of eight
  // bytes swapped. The last two catch a hash that ignores zeros or the order of its groups.
  std::vector<std::string> edits = {text.substr(1), text.substr(0, 60), text + '\0',
                                    text.substr(8, 8) + text.substr(0, 8) + text.substr(16)};
  for (std::size_t at : {0u, 7u, 8u, 59u, 60u}) {
    std::string flipped = text;
    flipped[at] ^= 1;
    edits.push_back(flipped);
  }
  // Starts with the hash of the unedited text, so an edit has to differ from that and from the
  // edits before it.
  std::set<std::uint64_t> seen = {whole.Value()};
  for (const std::string& edit : edits) {
    ContentHash hash;
    hash.Add(edit);
    EXPECT_TRUE(seen.insert(hash.Value()).second) << edit;
  }
}

TEST_F(TempFolder, TheFileWrittenAheadIsTheRewriteOfTheLoadedBytes) {
  // Over 2 MiB, read in pieces of 1 MiB: a CR LF cut by a piece's end, a line cut mid-way, odd
  // line ends, and no line end at the end.
  std::string source;
  // Stops about 40 bytes short of 1 MiB. A line has at most 13 bytes here, so the last one cannot
  // run past the point that the padding fills up to.
  for (int i = 0; source.size() < (std::size_t{1} << 20) - 40; ++i)
    source += "x" + std::to_string(i) + ",old" + (i % 3 ? "\r\n" : "\n");
  // Pads to one byte below 1 MiB. The CR added next is then the last byte of the first piece and
  // its LF the first byte of the second.
  source.append((std::size_t{1} << 20) - 1 - source.size(), 'p');
  source += "\r\nold,\rlone\r\n";
  // Goes on to 2.5 MiB, so the third piece is a short one and the border at 2 MiB falls among
  // these lines.
  for (int i = 0; source.size() < (std::size_t{5} << 19); ++i) source += "y" + std::to_string(i) + ",old\n";
  source += "last,old";
  const ImportSettings settings = SourceSettings("s.csv", source, 1);
  ResultsList results = Loaded(settings);
  const std::size_t lines = SourceLineViews(source).size();
  // The first line, one near it, one in the middle and the last, which has no line end.
  for (const std::size_t line : {std::size_t{0}, std::size_t{7}, lines / 2, lines - 1}) {
    results.Append(Row(static_cast<long>(line), {"old", "", ""}, {"new", "", ""}));
  }
  WrittenAhead ahead;
  ASSERT_EQ(WriteConvertedAhead(folder.string(), settings, results, ahead), "");
  TestHost host;
  host.fileNames = {(folder / "copy.csv").string()};
  ASSERT_TRUE(SaveAs(settings, results, host, host, &ahead).Written());
  const RewriteResult expected = RewriteLines(source, settings, results);
  ASSERT_EQ(expected.error, "");
  // A plain comparison inside EXPECT_TRUE, as EXPECT_EQ would print megabytes of text on a
  // failure.
  EXPECT_TRUE(FileBytes(folder / "copy.csv") == expected.bytes);
  EXPECT_EQ(FileBytes(folder / "copy.csv").substr(0, 8), "x0,new\r\n");
}

TEST(RewriteLines, EachRowCutsTheLineAsTheRowBeforeLeftIt) {
  // The first row's new text holds a comma, so the second row finds its field one further on.
  ResultsList results;
  results.Append(Row(0, {"a", "", ""}, {"x,y", "", ""}));
  // After the first row the line reads "x,y,b", so column 1 holds "y". Cut as it was loaded, that
  // column would be "b" and this row would find nothing.
  results.Append(Row(0, {"", "y", ""}, {"", "Y", ""}));
  EXPECT_EQ(RewriteLines("a,b", Settings(0, 1), results).bytes, "x,Y,b\r\n");
}
