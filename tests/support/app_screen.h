#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/drawing_app.h"
#include "settings_store/settings_file.h"
#include "support/catalogue_access.h"
#include "support/headless_screen.h"
#include "support/temp_drive.h"

// The whole application on a headless screen, a temporary directory as drive C: and the current
// directory, a catalogue of the test's own. A fixture derives from it with the application
// and the driver it wants; one that gives the drive host calls of its own takes them back in its
// destructor, after Stop.
template <class Application = TDrawingApp, class D = THeadlessDriver>
class TAppScreenTest : public ::testing::Test,
                       protected TTempDrive,
                       protected TTestCatalogue,
                       protected THeadlessScreen<D> {
  protected:
    explicit TAppScreenTest(const std::string& tag = "vesk-test") : TTempDrive(nullptr, tag) {
        InitSettingsStore();
    }
    ~TAppScreenTest() override { Stop(); }

    void Start() {
        App = std::make_unique<Application>();
        App->Idle();
    }
    void Run() { App->Run(); }
    // Leaves the program as it does at its end (the catalogue saved when it changed).
    void Stop() {
        if (App) {
            static_cast<void>(App->Done());  // a test that wants its answer calls Done itself
            App.reset();
        }
    }
    void Command(uint16_t command) { Message(App.get(), evCommand, command, nullptr); }

    std::unique_ptr<Application> App;
};
