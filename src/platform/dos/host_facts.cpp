/*
 * Answers questions about host paths straight from stat, opendir and the environment, keeping no
 * state between calls.
 */
#include "platform/dos/host_facts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace dos {

int ReadHostFileFacts(const std::string& path, THostFileFacts& facts) noexcept {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts as one. On failure facts keeps
    // what it held.
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    facts.Size = st.st_size;
    facts.ModifiedSeconds = st.st_mtim.tv_sec;
    facts.Directory = S_ISDIR(st.st_mode);
    return 0;
}

int CheckHostDirListable(const std::string& path) noexcept {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return errno;
    closedir(dir);
    return 0;
}

int CheckHostDirHoldsAnything(const std::string& path, bool& holds) noexcept {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return errno;
    holds = false;
    // Stops at the first real name, so a directory of thousands costs no more than a small one.
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            holds = true;
            break;
        }
    }
    closedir(dir);
    return 0;
}

std::vector<std::string> HostSpareDirectories() {
    std::vector<std::string> dirs;
    for (const char* variable : {"HOME", "TMPDIR"}) {
        const char* dir = std::getenv(variable);
        // Unset, empty and relative values are passed over; "/tmp" follows regardless, so the list
        // is never empty.
        if (dir != nullptr && *dir == '/')
            dirs.emplace_back(dir);
    }
    dirs.emplace_back("/tmp");
    return dirs;
}

}  // namespace dos
