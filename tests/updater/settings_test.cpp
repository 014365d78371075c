/*
 * Checks which paths the updater derives from its own executable and how it reads the settings
 * that name the program to update. The first test works on made-up paths; the second rewrites and
 * finally deletes one tornel.ini in a temporary folder and reads it again after each change.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "../core/test_text.h"
#include "install_journal/updater_paths.h"
#include "target_settings.h"

using namespace tornel;

TEST(UpdaterPaths, NamesBesideTheExecutable) {
  struct Case {
    QString executable;
    QString settings;
    QString information;
  };
  // Only a suffix of the file name is dropped: tornel.exe and tornel give the same names, and the
  // dot in the folder s.1 stays.
  const Case cases[] = {
      {QStringLiteral("/opt/s/tornel"), QStringLiteral("/opt/s/tornel.ini"), QStringLiteral("/opt/s/torneltmp")},
      {QStringLiteral("/opt/s/tornel.exe"), QStringLiteral("/opt/s/tornel.ini"), QStringLiteral("/opt/s/torneltmp")},
      {QStringLiteral("/opt/s.1/tornel"), QStringLiteral("/opt/s.1/tornel.ini"), QStringLiteral("/opt/s.1/torneltmp")},
  };
  for (const auto& c : cases) {
    const UpdaterPaths paths(c.executable);
    EXPECT_EQ(paths.SettingsFile(), c.settings);
    EXPECT_EQ(paths.InformationFile(), c.information);
  }
  EXPECT_EQ(UpdaterPaths(QStringLiteral("/opt/s/tornel")).NumberedFile(12), QStringLiteral("/opt/s/12"));
}

TEST(TargetSettings, ReadsTwoShiftJisLines) {
  QTemporaryDir folder;
  // Opening with WriteOnly empties the file, so each call replaces the earlier settings. A failed
  // ASSERT_TRUE leaves only this lambda, not the test.
  const auto write = [&](const std::string& bytes) {
    QFile file(folder.filePath(QStringLiteral("tornel.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  };
  const QString path = folder.filePath(QStringLiteral("tornel.ini"));

  write(S("ソラニア") + "\r\nbin\\soranix\r\nignored\r\n");
  auto read = ReadTargetSettings(path);
  ASSERT_TRUE(read.ok()) << read.error().toStdString();
  EXPECT_EQ(read->programName, S("ソラニア"));
  EXPECT_EQ(read->programFile, "bin\\soranix");
  // The backslash is kept in programFile as written and becomes a folder separator only in
  // ProgramPath.
  EXPECT_EQ(ProgramPath(UpdaterPaths(folder.filePath(QStringLiteral("tornel"))), read->programFile),
            folder.path() + QStringLiteral("/bin/soranix"));

  // A single line is no error, but both fields come back empty, even the name that is there.
  write(S("ソラニア"));
  read = ReadTargetSettings(path);
  ASSERT_TRUE(read.ok()) << read.error().toStdString();
  EXPECT_EQ(read->programName, "");
  EXPECT_EQ(read->programFile, "");

  QFile::remove(path);
  read = ReadTargetSettings(path);
  EXPECT_FALSE(read.ok());
  EXPECT_TRUE(read.error().contains(path));
}
