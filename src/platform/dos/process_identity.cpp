#include "platform/dos/process_identity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace dos {
namespace {

constexpr size_t kMaxHostName = 64;
// The start time of a process is known to the second, and clocks of a host move a little.
constexpr time_t kStartSlackSeconds = 5;

bool ReadPositive(std::string_view text, unsigned long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

std::string ThisHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "unknown";
    std::string out;
    for (const char c : std::string_view(name).substr(0, kMaxHostName))
        out += static_cast<unsigned char>(c) < ' ' ? '?' : c;
    return out;
}

std::optional<time_t> ProcessStart(long process) {
    if (process <= 0 || process > INT_MAX)
        return std::nullopt;
    // A few hundred bytes: the name in parentheses is at most 16 characters.
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    char buffer[1024] = {};
    stat.read(buffer, sizeof buffer - 1);
    const std::string_view text(buffer, static_cast<size_t>(stat.gcount()));
    // The name in parentheses may hold blanks; the fields after it are plain numbers.
    const size_t close = text.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::istringstream fields{std::string(text.substr(close + 1))};
    std::string field;
    unsigned long long ticks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22 && !ReadPositive(field, ticks))
            return std::nullopt;
    }
    std::ifstream proc("/proc/stat");
    long long boot = 0;
    for (std::string key; proc >> key;) {
        if (key == "btime" && proc >> boot)
            break;
    }
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (boot <= 0 || ticks == 0 || perSecond <= 0)
        return std::nullopt;
    return static_cast<time_t>(boot + static_cast<long long>(ticks / perSecond));
}

time_t ThisProcessStart() {
    static const time_t start = ProcessStart(getpid()).value_or(std::time(nullptr));
    return start;
}

bool ProcessEnded(long process, time_t seenAt) {
    if (process <= 0 || process > INT_MAX)
        return true;
    if (kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH)
        return true;
    if (seenAt <= 0)
        return false;
    // A process that started after it was seen has only been given the same number (after a
    // restart of the host, say); it cannot be the one that was seen.
    const std::optional<time_t> started = ProcessStart(process);
    return started && *started > seenAt + kStartSlackSeconds;
}

}  // namespace dos
