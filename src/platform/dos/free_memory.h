#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dos {

// How much memory the program could still take on this machine. Each limit is in bytes and
// absent when the host does not impose or report it.
struct TMemoryLimits {
    std::optional<uint64_t> Available;         // what the system could give without swapping
    std::optional<uint64_t> AddressSpaceLeft;  // below the process's address-space limit
    std::optional<uint64_t> GroupLeft;         // below the control group's memory limit
};

// The smallest of the limits; 0 when none is known.
uint64_t MemoryLeft(const TMemoryLimits& limits) noexcept;

// The limits of this process, read from the system.
TMemoryLimits ReadMemoryLimits();

// The MemAvailable line of /proc/meminfo, in bytes.
std::optional<uint64_t> ParseMemAvailable(std::string_view meminfo);
// What a control group file holds: a number of bytes; "max" and anything else give none.
std::optional<uint64_t> ParseByteCount(std::string_view text);
// The memory group path of /proc/self/cgroup: the unified ("0::") line or the version 1 line
// that names the memory controller; the latter wins on a mixed system, with unified false.
std::optional<std::string_view> ParseMemoryGroup(std::string_view cgroup, bool& unified);

// The figure shown to the user: MemoryLeft of ReadMemoryLimits, unless a test replaced it.
uint64_t FreeMemory();
using TMemoryFigure = uint64_t (*)();
// Replaces the figure's source (null puts the system's back); gives the one it replaces.
TMemoryFigure SetMemoryFigure(TMemoryFigure figure) noexcept;

}  // namespace dos
