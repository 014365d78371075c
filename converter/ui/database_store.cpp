/*
 * Passes both clearing calls straight on to the work database.
 */
#include "ui/database_store.h"

namespace soranix::ui {

void DatabaseStore::ClearCustomerRows() { database_.ClearCustomerRows(); }

void DatabaseStore::EmptyAfterRun() { database_.EmptyAfterRun(); }

}  // namespace soranix::ui
