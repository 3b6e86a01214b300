#include "platform/terminal/local_clock.h"

#include <time.h>

#include <algorithm>

TTimeOfDay TLocalClock::Now() noexcept {
    const std::time_t now = std::time(nullptr);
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
