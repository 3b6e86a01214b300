/*
 * Packs dates and times into 32-bit DOS stamps, unpacks them, and reads the local time of day.
 * Host times pass through localtime_r and are held to the years 1980 to 2107 before packing,
 * because PackTime only masks each field to its bits and checks no range.
 */
#include "platform/dos/clock.h"

namespace dos {

uint32_t PackTime(const DateTime& t) noexcept {
    // For 14 March 1995: 15 << 9 | 3 << 5 | 14 = 0x1E6E.
    const uint32_t date = (static_cast<uint32_t>(t.year - 1980) & 0x7F) << 9 |
                          (static_cast<uint32_t>(t.month) & 0x0F) << 5 | (t.day & 0x1Fu);
    // For 13:45:31: 13 << 11 | 45 << 5 | 15 = 0x6DAF, which unpacks to 13:45:30.
    const uint32_t time = (static_cast<uint32_t>(t.hour) & 0x1F) << 11 |
                          (static_cast<uint32_t>(t.minute) & 0x3F) << 5 | ((t.second / 2u) & 0x1F);
    // With the date on top, later stamps are also larger numbers.
    return date << 16 | time;
}

DateTime UnpackTime(uint32_t packed) noexcept {
    const uint32_t date = packed >> 16;
    const uint32_t time = packed & 0xFFFF;
    DateTime t;
    t.year = static_cast<uint16_t>(1980 + (date >> 9));
    t.month = static_cast<uint8_t>((date >> 5) & 0x0F);
    t.day = static_cast<uint8_t>(date & 0x1F);
    t.hour = static_cast<uint8_t>(time >> 11);
    t.minute = static_cast<uint8_t>((time >> 5) & 0x3F);
    t.second = static_cast<uint8_t>((time & 0x1F) * 2);
    return t;
}

uint32_t PackHostTime(time_t time) noexcept {
    tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return PackTime(DateTime{});
    const int year = local.tm_year + 1900;
    if (year < 1980)
        return PackTime(DateTime{});
    // The year has 7 bits, so 1980 + 127 = 2107 is the last; 2108 would wrap round to 1980.
    if (year > 2107)
        return PackTime(DateTime{2107, 12, 31, 23, 59, 58});
    return PackTime(DateTime{static_cast<uint16_t>(year), static_cast<uint8_t>(local.tm_mon + 1),
                             static_cast<uint8_t>(local.tm_mday),
                             static_cast<uint8_t>(local.tm_hour),
                             static_cast<uint8_t>(local.tm_min),
                             // a leap second shows as the 58th
                             static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec)});
}

TimeOfDay TimeOfDayAt(const timespec& instant) noexcept {
    tm local{};
    if (localtime_r(&instant.tv_sec, &local) == nullptr)
        return {};
    // At most 999,999,999 ns gives 99 hundredths.
    return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                     static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                     static_cast<uint8_t>(instant.tv_nsec / 10'000'000)};
}

TimeOfDay GetTime() noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return TimeOfDayAt(now);
}

}  // namespace dos
