/*
 * Works out how many bytes the program could still take, as the smallest of up to three figures:
 * what the system has available, what is left below the address-space limit, and what is left
 * below the control group limits. Each reader turns a missing file, unreadable text or an absent
 * limit into an empty optional, which the final minimum skips. The text parsers do no I/O and work
 * on views of their caller's text. FreeMemory goes through a replaceable function pointer, which
 * is the one piece of shared state.
 */
#include "platform/dos/free_memory.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace dos {
namespace {

// Reads to the end of the stream instead of asking for the size first, since files under /proc
// report a size of 0. An empty file gives an empty string, not nullopt.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

// The whole text must be digits: from_chars takes no leading blank or sign, and a value beyond 64
// bits is an error. "4096" parses, while "4096 kB", "max" and "" give none.
std::optional<uint64_t> ParseUnsigned(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Usage can exceed its limit, and the unsigned difference would then wrap to a huge number: limit
// 100 with 150 used gives 0.
uint64_t Remaining(uint64_t limit, uint64_t used) noexcept {
    return limit > used ? limit - used : 0;
}

// What the system reports free when it has no MemAvailable line (very old kernels).
std::optional<uint64_t> SystemFreeMemory() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return std::nullopt;
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    return (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit;
}

std::optional<uint64_t> AvailableOnTheSystem() {
    if (auto meminfo = ReadSmallFile("/proc/meminfo")) {
        if (auto available = ParseMemAvailable(*meminfo))
            return available;
    }
    return SystemFreeMemory();
}

// The first field of statm is the total program size in pages, so 2500 pages of 4096 bytes count
// as 10240000 bytes used. If it cannot be read, used stays 0 and the whole limit is reported.
std::optional<uint64_t> AddressSpaceLeft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    uint64_t used = 0;
    if (auto statm = ReadSmallFile("/proc/self/statm")) {
        const std::string_view text = *statm;
        if (auto pages = ParseUnsigned(text.substr(0, text.find(' '))))
            used = *pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    }
    return Remaining(limit.rlim_cur, used);
}

// The room left under one group directory's limit, none when it has no limit.
std::optional<uint64_t> GroupRoom(const std::string& dir, bool unified) {
    const char* limitFile = unified ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usageFile = unified ? "/memory.current" : "/memory.usage_in_bytes";
    const auto limitText = ReadSmallFile(dir + limitFile);
    if (!limitText)
        return std::nullopt;
    const auto limit = ParseByteCount(*limitText);
    if (!limit)
        return std::nullopt;
    const auto usage = ReadSmallFile(dir + usageFile);
    // Unreadable usage counts as 0, so the group's limit still takes part at its full value.
    return Remaining(*limit, usage ? ParseByteCount(*usage).value_or(0) : 0);
}

// The tightest limit of the group and the groups above it that this process can see.
std::optional<uint64_t> GroupLeft() {
    const auto cgroup = ReadSmallFile("/proc/self/cgroup");
    if (!cgroup)
        return std::nullopt;
    bool unified = true;
    const auto group = ParseMemoryGroup(*cgroup, unified);
    if (!group)
        return std::nullopt;
    const std::string base = unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
    std::optional<uint64_t> tightest;
    std::string path(*group);
    // A limit higher up binds the groups below it too, so "/a/b" is tried as "/a/b", "/a" and then
    // "", the base directory itself. The test for an empty path comes after GroupRoom so that this
    // last step is not missed. A directory without a readable limit is passed over and the climb
    // goes on.
    for (;;) {
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        if (auto room = GroupRoom(base + path, unified))
            tightest = std::min(tightest.value_or(UINT64_MAX), *room);
        if (path.empty())
            break;
        path.erase(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    }
    return tightest;
}

uint64_t SystemMemoryFigure() {
    return MemoryLeft(ReadMemoryLimits());
}

// Never null, because SetMemoryFigure swaps null for the system's function; FreeMemory calls it
// unchecked.
TMemoryFigure memoryFigure = &SystemMemoryFigure;

}  // namespace

uint64_t MemoryLeft(const TMemoryLimits& limits) noexcept {
    std::optional<uint64_t> least;
    for (const auto& limit : {limits.Available, limits.AddressSpaceLeft, limits.GroupLeft}) {
        // A limit of 0 is known and wins, whereas an absent one is ignored.
        if (limit)
            least = std::min(least.value_or(UINT64_MAX), *limit);
    }
    return least.value_or(0);
}

TMemoryLimits ReadMemoryLimits() {
    return {AvailableOnTheSystem(), AddressSpaceLeft(), GroupLeft()};
}

std::optional<uint64_t> ParseMemAvailable(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    size_t at = 0;
    while (at < meminfo.size()) {
        // The minimum turns npos into the text's size, so a last line without a newline is still
        // read and the next position ends the loop.
        const size_t end = std::min(meminfo.find('\n', at), meminfo.size());
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key)
            continue;
        line = Trimmed(line.substr(key.size()));
        const size_t blank = line.find(' ');
        const auto number = ParseUnsigned(line.substr(0, blank));
        if (!number)
            return std::nullopt;
        const std::string_view unit =
            blank == std::string_view::npos ? "" : Trimmed(line.substr(blank));
        // "MemAvailable:   2048 kB" gives 2097152. A number with no unit is taken as bytes, and
        // any other unit gives none.
        if (unit == "kB")
            return *number * 1024;
        return unit.empty() ? number : std::nullopt;
    }
    return std::nullopt;
}

std::optional<uint64_t> ParseByteCount(std::string_view text) {
    return ParseUnsigned(Trimmed(text));
}

// Lines have the form id:controllers:path and are split at the first two colons only, so the path
// may itself contain colons. The result points into cgroup, whose text must outlive it. When
// nothing is found, unified is left as it was.
std::optional<std::string_view> ParseMemoryGroup(std::string_view cgroup, bool& unified) {
    std::optional<std::string_view> single;
    size_t at = 0;
    while (at < cgroup.size()) {
        const size_t end = std::min(cgroup.find('\n', at), cgroup.size());
        const std::string_view line = cgroup.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (line.substr(0, first) == "0" && controllers.empty()) {
            // Only remembered for now, as a later line may still name the memory controller.
            single = path;
            continue;
        }
        // On a mixed system the memory controller sits in its own version 1 tree.
        for (size_t c = 0; c <= controllers.size();) {
            const size_t comma = std::min(controllers.find(',', c), controllers.size());
            // Whole names are compared, so "cpu,memory" matches but a longer name that merely
            // contains "memory" does not.
            if (controllers.substr(c, comma - c) == "memory") {
                unified = false;
                return path;
            }
            c = comma + 1;
        }
    }
    if (single)
        unified = true;
    return single;
}

uint64_t FreeMemory() {
    return memoryFigure();
}

// Passing the returned pointer back in restores the earlier source.
TMemoryFigure SetMemoryFigure(TMemoryFigure figure) noexcept {
    const TMemoryFigure previous = memoryFigure;
    memoryFigure = figure ? figure : &SystemMemoryFigure;
    return previous;
}

}  // namespace dos
