#pragma once
// The work database file the window tests use.

#include <string>

namespace uitest {

std::string TestDatabaseFile();

}  // namespace uitest
