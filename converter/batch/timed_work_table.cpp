/*
 * Fixes the moment phase times are counted from and formats one phase's totals as a line of text.
 */
#include "batch/timed_work_table.h"

#include <cstdio>

namespace soranix {

std::chrono::steady_clock::time_point ProgramStart() {
  // Set by the first call, so that call has to come before any phase is timed, or its offsets turn
  // negative.
  static const auto start = std::chrono::steady_clock::now();
  return start;
}

std::string PhaseTime::Describe(const char* name) const {
  const auto since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t - ProgramStart()).count();
  };
  const double seconds = std::chrono::duration<double>(total).count();
  char line[200];
  std::snprintf(line, sizeof line, "%-12s %10.3f s  %9zu calls  %10.3f ms/call  from %6.2f s to %6.2f s", name, seconds, calls,
                calls ? seconds * 1000.0 / static_cast<double>(calls) : 0.0, calls ? since(first) : 0.0, calls ? since(last) : 0.0);
  return line;
}

}  // namespace soranix
