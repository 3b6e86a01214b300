/*
 * Splits and joins host paths as plain text, without asking the file system or resolving "." and
 * "..".
 */
#include "platform/dos/host_path.h"

namespace dos {

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/".
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinHost(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

}  // namespace dos
