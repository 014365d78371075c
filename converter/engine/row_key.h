#pragma once
// The key of a customer row, one type from the file's reading to the work table's CUSTCODE.

namespace soranix {

// The row's line in the source file, counted from 0.
using RowKey = long;

}  // namespace soranix
