/*
 * Builds a DatabaseError from the client's status vector: the message lines, the SQLSTATE, the SQL
 * code and the list of error codes. Check is the usual way in after an API call and throws only
 * when the vector holds an error.
 */
#include "db/fb_status.h"

#include <vector>

namespace soranix::db {

namespace {

// Every error code of the vector, the first one first (the vector's warnings are not errors).
std::vector<long> ErrorCodes(const ISC_STATUS* status) {
  std::vector<long> codes;
  for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
    const ISC_STATUS kind = *item++;
    // Items are pairs of kind and value, except this kind, which has two values; skipping only one
    // would misread all that follows. The vector 1, 335544344, 2, text, 0 gives the single code
    // 335544344.
    if (kind == isc_arg_cstring) {
      item += 2;  // length, text
    } else {
      if (kind == isc_arg_gds) codes.push_back(static_cast<long>(*item));
      ++item;
    }
  }
  return codes;
}

std::string ServerMessage(const ISC_STATUS* status) {
  std::string message;
  const ISC_STATUS* cursor = status;
  char line[1024];
  // Each call moves the cursor to the next message and returns 0 after the last.
  while (fb_interpret(line, sizeof line, &cursor) > 0) {
    if (!message.empty()) message += "\n-";
    message += line;
  }
  return message;
}

}  // namespace

DatabaseError StatusError(const ISC_STATUS* status, const std::string& context) {
  char state[6] = {};
  fb_sqlstate(state, status);
  std::string message = ServerMessage(status);
  if (!context.empty()) message = context + ": " + message;
  std::vector<long> codes = ErrorCodes(status);
  const long first = codes.empty() ? 0 : codes.front();
  return DatabaseError(message, static_cast<int>(isc_sqlcode(status)), std::string(state, 5), first, std::move(codes));
}

void Check(const ISC_STATUS* status, const std::string& context) {
  if (Failed(status)) throw StatusError(status, context);
}

}  // namespace soranix::db
