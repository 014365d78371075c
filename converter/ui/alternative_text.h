#pragma once
// An alternative of a result as the user reads it: its three address parts, not the comma
// text the list keeps.

#include <QString>
#include <string_view>

namespace soranix::ui {

// The parts of the alternative's comma text, separated by " ／ "; an empty part reads
// "（空欄）", so that choosing it visibly empties that part.
QString ReadableAlternative(std::string_view commaText);

}  // namespace soranix::ui
