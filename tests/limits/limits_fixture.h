#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/app_screen.h"
#include "support/catalogue_access.h"
#include "support/stored_records.h"

// The whole application on a headless screen of any size, a temporary directory as drive C:
// and the current directory.
class LimitsTest : public TAppScreenTest<TDrawingApp, TShotDriver> {
  protected:
    LimitsTest() : TAppScreenTest("vesk-limits") {}

    // A report command run to the screen: Enter takes the range (as the keys before it left
    // it), Enter the screen, and Esc closes the report once it has been shown.
    void ReportToScreen(uint16_t command) {
        Driver->Key(kbEnter);
        Driver->Key(kbEnter);
        Driver->Pause();
        Driver->Key(kbEsc);
        Command(command);
    }
    // A screen of the size given in place of the 80 x 25 one; call before Start.
    void UseScreen(int width = 80, int height = 25) { NewScreen(width, height); }
    // Leaves the program as it does at its end; a Start after it runs on a new screen.
    void Stop() {
        if (App) {
            TAppScreenTest::Stop();
            NewScreen();
        }
    }
};
