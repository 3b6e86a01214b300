/*
 * Checks the clock against the system's local time read directly, and checks that sleeping for the
 * wait it gives carries it into another second.
 */
#include "platform/terminal/local_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TTimeOfDay LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_sec may be 60 in a leap second, so it is held at 59.
    return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
            static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec)};
}

bool SameSecond(const TTimeOfDay& a, const TTimeOfDay& b) {
    return a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second;
}

}  // namespace

TEST(LocalClock, GivesTheLocalTimeAndFollowsTheSeconds) {
    TLocalClock clock;
    // Either side of a second's end the two may differ once; not three times running.
    bool agreed = false;
    for (int attempt = 0; attempt < 3 && !agreed; ++attempt) {
        const TTimeOfDay before = LocalNow();
        const TTimeOfDay shown = clock.Now();
        // The system time is read on both sides of the clock's, so a second ending in between
        // fails the attempt.
        agreed = SameSecond(shown, before) && SameSecond(shown, LocalNow());
    }
    EXPECT_TRUE(agreed);

    // A second later the clock has moved on with it.
    const TTimeOfDay first = clock.Now();
    timespec pause{1, 100'000'000};
    nanosleep(&pause, nullptr);
    const TTimeOfDay later = clock.Now();
    EXPECT_FALSE(SameSecond(first, later));
    // The second comparison takes fresh readings, in case a second ended during the first.
    EXPECT_TRUE(SameSecond(later, LocalNow()) || SameSecond(clock.Now(), LocalNow()));
}

TEST(LocalClock, AWaitForTheNextSecondEndsInIt) {
    TLocalClock clock;
    for (int round = 0; round < 2; ++round) {
        // Read before the wait is computed: a second ending in between still leaves this one past.
        const TTimeOfDay before = clock.Now();
        const int wait = TLocalClock::MsToNextSecond();
        ASSERT_GE(wait, 1);
        ASSERT_LE(wait, 1050);
        // tv_nsec must stay below a second: 1050 ms becomes 1 s and 50'000'000 ns.
        timespec pause{wait / 1000, (wait % 1000) * 1'000'000L};
        nanosleep(&pause, nullptr);
        EXPECT_FALSE(SameSecond(before, clock.Now())) << "waited " << wait << " ms";
    }
}
