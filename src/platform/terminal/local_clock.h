#pragma once

#include <ctime>

#include "platform/tv/driver.h"

// The local time of day for the clock on the screen. Long work asks for it once per record, so
// within one second an answer costs a read of the system's count of seconds (kept where the
// process reads it without a system call, a few milliseconds behind at most); the local time is
// worked out once the second has changed.
class TLocalClock {
  public:
    TTimeOfDay Now() noexcept;
    // Milliseconds until Now gives the next second.
    static int MsToNextSecond() noexcept;

  private:
    std::time_t second_ = -1;
    TTimeOfDay time_;
};
