#include "platform/terminal/local_clock.h"

#include <time.h>

#include <algorithm>

namespace {

// The coarse clock is the one time() reads; the next second is worked out on it too, so a wake
// at that moment never still sees the old second.
timespec CoarseNow() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

}  // namespace

int TLocalClock::MsToNextSecond() noexcept {
    // The coarse clock moves once a tick: wait one tick past the second, so it has moved.
    static const long tickMs = [] {
        timespec resolution{};
        ::clock_getres(CLOCK_REALTIME_COARSE, &resolution);
        return std::clamp(resolution.tv_nsec / 1'000'000 + 1, 1L, 50L);
    }();
    const long ms = CoarseNow().tv_nsec / 1'000'000;
    return static_cast<int>(std::clamp(1000L - ms + tickMs, 1L, 1000L + tickMs));
}

TTimeOfDay TLocalClock::Now() noexcept {
    const std::time_t now = CoarseNow().tv_sec;
    if (now == second_)
        return time_;
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr)
        return time_;
    second_ = now;
    time_.Hour = static_cast<uint8_t>(local.tm_hour);
    time_.Minute = static_cast<uint8_t>(local.tm_min);
    time_.Second = static_cast<uint8_t>(std::min(local.tm_sec, 59));
    return time_;
}
