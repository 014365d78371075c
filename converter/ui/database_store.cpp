#include "ui/database_store.h"

namespace soranix::ui {

void DatabaseStore::ClearCustomerRows() { database_.ClearCustomerRows(); }

}  // namespace soranix::ui
