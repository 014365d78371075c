#pragma once
// Turning the Firebird client's status vector into a DatabaseError.

#include <ibase.h>

#include <string>

#include "db/work_database.h"

namespace soranix::db {

// True when the status vector holds an error.
inline bool Failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

// The error the status vector holds, with `context` (what was being done) before the
// server's message.
DatabaseError StatusError(const ISC_STATUS* status, const std::string& context = {});

// Throws StatusError when the status vector holds an error.
void Check(const ISC_STATUS* status, const std::string& context = {});

}  // namespace soranix::db
