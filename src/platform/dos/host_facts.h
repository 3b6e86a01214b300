#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the program asks of host files and directories directly, for look-ups over thousands of
// entries that the DOS path walk would make slow. Paths are host (UTF-8) paths.

namespace dos {

struct THostFileFacts {
    int64_t Size = 0;
    int64_t ModifiedSeconds = 0;  // since the epoch
    bool Directory = false;
};

// 0 and the facts, or the errno that stopped the look-up.
[[nodiscard]] int ReadHostFileFacts(const std::string& path, THostFileFacts& facts) noexcept;
// 0 when the names of the directory can be read, else the errno.
[[nodiscard]] int CheckHostDirListable(const std::string& path) noexcept;
// 0 and whether the directory holds any entry but "." and "..", or the errno.
[[nodiscard]] int CheckHostDirHoldsAnything(const std::string& path, bool& holds) noexcept;

// Whether anything (a file, a directory, a link, even one that leads nowhere) has that name.
bool HostNameTaken(const std::string& path) noexcept;

// Where a file may go when its own directory takes nothing, whether or not a drive shows it:
// the home directory, VESK's folder in the XDG state directory ($XDG_STATE_HOME, else
// ~/.local/state; made when it is missing), $TMPDIR, then /tmp.
std::vector<std::string> HostSpareDirectories();

}  // namespace dos
