#include "results/write_back.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_host.h"
#include "test_text.h"

using namespace soranix;
namespace fs = std::filesystem;

namespace {

ConversionResult Row(long line, const AddressParts& oldParts, const AddressParts& newParts) {
  ConversionResult r;
  r.LineIndex = line;
  r.OldAddress = oldParts;
  r.NewAddress = newParts;
  r.MergerDate = "2005/09/20";
  return r;
}

ImportSettings Settings(int a1, int a2 = -1, int a3 = -1) {
  ImportSettings s = DefaultImportSettings(Date{2026, 1, 1});
  s.ColumnPositions = {0, a1, a2, a3};
  return s;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class TempFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("soranix_wb_" + std::to_string(::getpid()) + "_" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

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
  results.Exclude(0);
  EXPECT_EQ(RewriteLines("old1", Settings(0), results).bytes, "old1\r\n");
}

TEST(RewriteLines, KeepsEveryByteOfOddLines) {
  // A lone CR, a NUL and a Ctrl-Z are bytes of their lines: line 1 is still line 1.
  ResultsList results;
  results.Append(Row(1, {"old", "", ""}, {"new", "", ""}));
  const std::string file("a\rb\nold\0\x1A\n\x1A", 11);
  EXPECT_EQ(RewriteLines(file, Settings(0), results).bytes, std::string("a\rb\r\nnew\0\x1A\r\n\x1A\r\n", 15));
}

TEST(RewriteLines, LinePastTheEndIsAnErrorNamingIt) {
  ResultsList results;
  results.Append(Row(5, {"a", "", ""}, {"b", "", ""}));
  const auto out = RewriteLines("a\na\n", Settings(0), results);
  EXPECT_NE(out.error.find("行 5 "), std::string::npos);
}

TEST_F(TempFolder, OverwriteBacksUpTheOriginalThenRewrites) {
  const fs::path source = folder / "customers.csv";
  Write(folder / "customers.old", "previous backup");
  ImportSettings settings = SourceSettings("customers.csv", "x,old\n", 1);
  ResultsList results;
  results.Append(Row(0, {"", "old", ""}, {"", "new", ""}));
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  host.flags.ResultsSaved = false;
  host.answers = {true};
  EXPECT_EQ(Overwrite(settings, results, host, host), "");
  EXPECT_EQ(Read(source), "x,new\r\n");
  EXPECT_EQ(Read(folder / "customers.old"), "x,old\n");
  EXPECT_EQ(host.questions, (std::vector<std::string>{"オリジナルファイルを更新します\nよろしいですか？"}));
  ASSERT_EQ(host.informations.size(), 1u);
  EXPECT_EQ(host.informations[0], "ファイル名「" + (folder / "customers.old").string() + "」にオリジナルファイルをバックアップしました");
  EXPECT_TRUE(host.flags.ResultsSaved);
  EXPECT_EQ(host.log, (std::vector<std::string>{"■バックアップファイルの作成完了", "■データの更新処理完了"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);  // no temporary file left
}

TEST_F(TempFolder, OverwriteWithoutABackupWritesNothing) {
  const fs::path source = folder / "customers.csv";
  fs::create_directory(folder / "customers.old");  // the backup cannot take this name
  fs::create_directory(folder / "customers.old" / "x");
  ImportSettings settings = SourceSettings("customers.csv", "old\n", 0);
  ResultsList results;
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  host.flags.ResultsSaved = false;
  host.answers = {true};
  const std::string error = Overwrite(settings, results, host, host);
  EXPECT_NE(error.find("バックアップファイルを作成できませんでした"), std::string::npos);
  EXPECT_EQ(Read(source), "old\n");
  EXPECT_TRUE(host.informations.empty());
  EXPECT_FALSE(host.flags.ResultsSaved);
}

TEST_F(TempFolder, OverwriteOfAnOldFileKeepsItAndNoMeansNothing) {
  const fs::path source = folder / "customers.old";
  ImportSettings settings = SourceSettings("customers.old", "old\n", 0);
  ResultsList results;
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  host.answers = {false, true};
  EXPECT_EQ(Overwrite(settings, results, host, host), "");
  EXPECT_EQ(Read(source), "old\n");
  EXPECT_EQ(Overwrite(settings, results, host, host), "");
  EXPECT_EQ(Read(source), "new\r\n");
  EXPECT_EQ(Read(folder / "customers.old.old"), "old\n");
}

TEST_F(TempFolder, OverwriteOfAShortenedFileKeepsTheBackupAndTheCopy) {
  const fs::path source = folder / "customers.csv";
  ImportSettings settings = SourceSettings("customers.csv", "a\n", 0);
  ResultsList results;
  results.Append(Row(3, {"a", "", ""}, {"b", "", ""}));
  TestHost host;
  host.flags.ResultsSaved = false;
  host.answers = {true};
  EXPECT_NE(Overwrite(settings, results, host, host).find("行 3 "), std::string::npos);
  EXPECT_EQ(Read(source), "a\n");
  EXPECT_EQ(Read(folder / "customers.old"), "a\n");
  EXPECT_TRUE(host.informations.empty());
  EXPECT_FALSE(host.flags.ResultsSaved);
  EXPECT_EQ(host.log.back(), "■データの更新処理完了");
}

TEST_F(TempFolder, SaveAsAddsCsvAndRefusesTheSourceByAnyName) {
  const fs::path source = folder / "customers.csv";
  fs::create_symlink(source, folder / "link.csv");
  ImportSettings settings = SourceSettings("customers.csv", "old\n", 0);
  ResultsList results;
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  host.flags.ResultsSaved = false;
  host.fileNames = {(folder / "customers").string(), (folder / "link.csv").string(), (folder / "." / "customers.csv").string(),
                    (folder / "copy").string()};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SaveAs(settings, results, host, host), "");
  EXPECT_EQ(host.errors, std::vector<std::string>(3, "オリジナルファイルと同名では保存できません。"));
  EXPECT_EQ(Read(source), "old\n");
  EXPECT_FALSE(host.flags.ResultsSaved);

  EXPECT_EQ(SaveAs(settings, results, host, host), "");
  EXPECT_EQ(Read(folder / "copy.csv"), "new\r\n");
  EXPECT_EQ(Read(source), "old\n");
  EXPECT_TRUE(host.flags.ResultsSaved);
  EXPECT_EQ(host.log, (std::vector<std::string>{"■複製ファイルの作成完了", "■データの更新処理完了"}));
}

TEST_F(TempFolder, SaveAsAsksBeforeReplacingAFile) {
  const fs::path source = folder / "customers.csv";
  Write(folder / "out.txt", "keep");
  ImportSettings settings = SourceSettings("customers.csv", "old\n", 0);
  ResultsList results;
  TestHost host;
  host.fileNames = {(folder / "out.txt").string(), (folder / "out.txt").string()};
  host.answers = {false, true};
  EXPECT_EQ(SaveAs(settings, results, host, host), "");
  EXPECT_EQ(Read(folder / "out.txt"), "keep");
  EXPECT_EQ(SaveAs(settings, results, host, host), "");
  EXPECT_EQ(Read(folder / "out.txt"), "old\r\n");
  EXPECT_EQ(host.questions, std::vector<std::string>(2, "同名ファイルを上書きしますか？"));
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
  settings.SourceFileName = (folder / "customers.csv").string();
  TestHost host;
  host.fileNames = {(folder / "report").string(), (folder / "customers.csv").string()};
  EXPECT_EQ(ExportReport(settings, results, host, host), "");
  EXPECT_EQ(Read(folder / "report.csv"), ReportText(results));
  EXPECT_EQ(host.log, (std::vector<std::string>{"■結果表示の保存完了"}));
  EXPECT_EQ(ExportReport(settings, results, host, host), "");
  EXPECT_EQ(host.errors, (std::vector<std::string>{"オリジナルファイルと同名では保存できません。"}));
}

TEST_F(TempFolder, WrittenFilesKeepTheirPermissions) {
  const fs::path source = folder / "customers.csv";
  ImportSettings settings = SourceSettings("customers.csv", "old\n", 0);
  fs::permissions(source, fs::perms(0640));
  ResultsList results;
  results.Append(Row(0, {"old", "", ""}, {"new", "", ""}));
  TestHost host;
  EXPECT_EQ(WriteBack(source.string(), settings, results, host), "");
  EXPECT_EQ(fs::status(source).permissions(), fs::perms(0640));
  EXPECT_EQ(WriteBack((folder / "missing.csv").string(), settings, results, host), "");
  EXPECT_FALSE(fs::exists(folder / "missing.csv"));
}

TEST(RewriteLines, EachRowCutsTheLineAsTheRowBeforeLeftIt) {
  // The first row's new text holds a comma, so the second row finds its field one further on.
  ResultsList results;
  results.Append(Row(0, {"a", "", ""}, {"x,y", "", ""}));
  results.Append(Row(0, {"", "y", ""}, {"", "Y", ""}));
  EXPECT_EQ(RewriteLines("a,b", Settings(0, 1), results).bytes, "x,Y,b\r\n");
}
