#pragma once

#include <string>
#include <string_view>

// Host paths (slashes) taken apart.

namespace dos {

// The directory that holds a path's last name: "/" for a name at the root or with no directory.
std::string ParentOf(const std::string& path);
// The last name of a path, the whole path when it has no slash.
std::string BaseOf(const std::string& path);
// The path of name inside dir.
std::string JoinHost(const std::string& dir, std::string_view name);

}  // namespace dos
