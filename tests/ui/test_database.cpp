#include "test_database.h"

#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "settings/platform.h"

namespace uitest {

namespace fs = std::filesystem;

namespace {

// The server runs as the user firebird: give its group the folder and the file, or, without
// the rights for that, open them to everyone (the folder is a private temporary one).
void ShareWithServer(const fs::path& path, bool folder) {
  const group* firebird = getgrnam("firebird");
  if (firebird != nullptr && chown(path.c_str(), static_cast<uid_t>(-1), firebird->gr_gid) == 0) {
    fs::permissions(path, folder ? fs::perms::owner_all | fs::perms::group_all
                                 : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::group_write);
  } else {
    fs::permissions(path, folder ? fs::perms::all
                                 : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
}

}  // namespace

TestDatabase::TestDatabase() {
  const fs::path empty = fs::path(soranix::platform::ExecutableDirectory()) / "data" / "DAT.FDB";
  if (!fs::exists(empty)) {
    throw std::runtime_error(empty.string() + " is missing: run scripts/firebird.sh start and scripts/firebird.sh create-db build/bin");
  }
  std::string pattern = (fs::temp_directory_path() / "soranix-ui-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  ShareWithServer(folder_, true);
  file_ = (folder_ / "DAT.FDB").string();
  fs::copy_file(empty, file_);
  ShareWithServer(file_, false);
}

TestDatabase::~TestDatabase() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

}  // namespace uitest
