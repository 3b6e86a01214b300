/*
 * Answers questions about host files and directories straight through POSIX calls. The look-ups
 * that return int give 0 or the errno of the call that failed, and leave an out parameter
 * untouched on failure. HostSpareDirectories reads the environment afresh on each call and may
 * create directories on the way.
 */
#include "platform/dos/host_facts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace dos {
namespace {

// Each missing directory of the path, readable by the user alone, as the state directory is
// meant to be.
void MakePrivateDirectories(const std::string& path) {
    // The search starts past the leading slash: "/a/b" makes "/a", then the whole path once find
    // gives npos. An existing directory only makes mkdir answer EEXIST and keeps its mode.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

}  // namespace

int ReadHostFileFacts(const std::string& path, THostFileFacts& facts) noexcept {
    struct stat st {};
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

bool HostNameTaken(const std::string& path) noexcept {
    struct stat st {};
    // lstat does not follow a link, so a dangling one counts as taken. So does any errno but
    // ENOENT, since the name is then not known to be free.
    return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

std::vector<std::string> HostSpareDirectories() {
    std::vector<std::string> dirs;
    const auto absolute = [](const char* dir) { return dir != nullptr && *dir == '/'; };
    const char* home = std::getenv("HOME");
    if (absolute(home))
        dirs.emplace_back(home);
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); absolute(xdg))
        state = xdg;
    else if (absolute(home))
        state = std::string(home) + "/.local/state";
    if (!state.empty()) {
        MakePrivateDirectories(state + "/vesk");
        dirs.push_back(state + "/vesk");
    }
    if (const char* tmp = std::getenv("TMPDIR"); absolute(tmp))
        dirs.emplace_back(tmp);
    dirs.emplace_back("/tmp");
    return dirs;
}

}  // namespace dos
