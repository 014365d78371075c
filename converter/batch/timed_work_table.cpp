#include "batch/timed_work_table.h"

#include <cstdio>

namespace soranix {

std::string PhaseTime::Describe(const char* name) const {
  const double seconds = std::chrono::duration<double>(total).count();
  char line[160];
  std::snprintf(line, sizeof line, "%-12s %10.3f s  %9zu calls  %10.3f ms/call", name, seconds, calls,
                calls ? seconds * 1000.0 / static_cast<double>(calls) : 0.0);
  return line;
}

}  // namespace soranix
