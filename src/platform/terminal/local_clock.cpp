#include "platform/terminal/local_clock.h"

#include <time.h>

#include <algorithm>

TTimeOfDay TLocalClock::Now() noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec != second_) {
        std::tm local{};
        if (::localtime_r(&now.tv_sec, &local) == nullptr)
            return time_;
        second_ = now.tv_sec;
        time_.Hour = static_cast<uint8_t>(local.tm_hour);
        time_.Minute = static_cast<uint8_t>(local.tm_min);
        time_.Second = static_cast<uint8_t>(std::min(local.tm_sec, 59));
    }
    time_.Hundredths = static_cast<uint8_t>(now.tv_nsec / 10'000'000);
    return time_;
}
