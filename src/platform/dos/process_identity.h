#pragma once

#include <ctime>
#include <optional>
#include <string>

// Which process on which host made a file, so that one left by a process that has ended can be
// told from one that a running process is still working on.

namespace dos {

// This host's name as files name it: control characters as '?', at most 64 characters,
// "unknown" when the host has none.
std::string ThisHostName();

// When a process of this host started, from /proc; none where that cannot be read.
std::optional<time_t> ProcessStart(long process);

// When this process started (its clock time at first use where /proc cannot tell).
time_t ThisProcessStart();

// Whether the process numbered process on this host has ended since it was seen at seenAt (a
// time at or after its start): it is not there, or the number now belongs to a process that
// started later. seenAt 0: only a process that is not there at all counts as ended.
bool ProcessEnded(long process, time_t seenAt);

}  // namespace dos
