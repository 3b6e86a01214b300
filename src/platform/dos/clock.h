#pragma once

#include <cstdint>
#include <ctime>

// DOS time stamps and the time of day, from the host clock in local time.

namespace dos {

struct DateTime {
    uint16_t year = 1980;  // full year, 1980-2107
    uint8_t month = 1;     // 1-12
    uint8_t day = 1;       // 1-31
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;  // even: a stamp keeps seconds in steps of two
};

// The packed stamp: date in the high word ((year-1980)<<9 | month<<5 | day), time in the low
// word (hour<<11 | minute<<5 | second/2).
uint32_t PackTime(const DateTime& time) noexcept;
DateTime UnpackTime(uint32_t packed) noexcept;

// A host time in local time as a packed stamp; times before 1980 or after 2107 are held at the
// first or last stamp DOS can show.
uint32_t PackHostTime(time_t time) noexcept;

struct TimeOfDay {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

// The local time of day now.
TimeOfDay GetTime() noexcept;
// The local time of day at a host instant.
TimeOfDay TimeOfDayAt(const timespec& instant) noexcept;

}  // namespace dos
