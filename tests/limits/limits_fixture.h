#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "catalog/catalog.h"
#include "catalog/catalog_file.h"
#include "support/stored_records.h"
#include "support/headless_screen.h"
#include "support/temp_drive.h"

// The whole application on a headless screen of any size, a temporary directory as drive C:
// and the current directory.
class LimitsTest : public ::testing::Test,
                   protected TTempDrive,
                   protected THeadlessScreen<TShotDriver> {
  protected:
    LimitsTest() : TTempDrive(nullptr, "vesk-limits") { InitCatalogUnit(); }
    ~LimitsTest() override { Stop(); }

    // A screen of the size given in place of the 80 x 25 one; call before Start.
    void UseScreen(int width = 80, int height = 25) { NewScreen(width, height); }
    void Start() {
        App = std::make_unique<TDrawingApp>();
        App->Idle();
    }
    // Leaves the program as it does at its end (the catalogue saved when it changed); a Start
    // after it runs on a new screen.
    void Stop() {
        if (App) {
            App->Done();
            App.reset();
            NewScreen();
        }
    }
    void Command(uint16_t command) { Message(App.get(), evCommand, command, nullptr); }

    std::unique_ptr<TDrawingApp> App;
};
