#pragma once
// Where a destination name of the update information lands. The information comes from
// the network, so a name may only ever name a file inside the updater's folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tornel {

// The path of a destination name (Shift-JIS, backslash or slash separated) under folder.
// Nothing when the name is empty, absolute, names a drive or stream (a colon), contains a
// ".." step, ends in a separator, is not valid Shift-JIS, or resolves outside the folder
// through a symbolic link.
std::optional<std::filesystem::path> ResolveDestination(const std::filesystem::path& folder, std::string_view name);

}  // namespace tornel
