#pragma once
// Named statement parameters (":CUSTCODE") turned into the positional "?" of the client
// library.

#include <string>
#include <string_view>
#include <vector>

namespace soranix::db {

struct PositionalSql {
  std::string Text;                // the statement with "?" for every parameter
  std::vector<std::string> Names;  // upper-case name of each "?", in order
};

// Parameters inside quoted texts, quoted names and comments are left alone.
PositionalSql ToPositional(std::string_view sql);

}  // namespace soranix::db
