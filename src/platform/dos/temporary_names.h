#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The private names of files being made beside the file they are for (a new file before it is
// renamed into place, the parts of a lock). Each names this host, the process and the time it
// started, so that one left by a process that has ended (a kill -9 in a save) can be told from
// one that a running VESK is writing now, and removed.

namespace dos {

// A name beside finalPath that no other process picks: ".NAME.vesk-HOST-PROCESS-START-N".
std::string TemporaryNameFor(const std::string& finalPath);

struct TemporaryMaker {
    std::string Host;
    long Process = 0;
    time_t Start = 0;
};

// Who made a file of that name (without its directory); none when it is no such name.
std::optional<TemporaryMaker> ParseTemporaryName(std::string_view name);

// Removes from a host directory the files of such names that this user's processes on this
// host left when they ended; gives how many went.
int RemoveStaleTemporaries(const std::string& hostDir);

}  // namespace dos
