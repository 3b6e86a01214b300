#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "platform/dos/faulty_io.h"
#include "platform/dos/file_system.h"
#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"
#include "support/catalogue_access.h"
#include "support/temp_drive.h"

// A catalogue file of one drawing, C:\A.DWG, as the program stores it.
inline std::vector<uint8_t> OneDrawingCatalogue() {
    std::vector<uint8_t> b = {101, 0, 1, 0, 100, 0, 100, 0, 100, 0, 1, 0};
    auto str = [&](const std::string& s) {
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    str("A.DWG");
    str("C:");
    for (int i = 0; i < 4 + 18; ++i)
        b.push_back(0);  // size, then both dates never found
    for (int i = 0; i < 4; ++i)
        str(" ");
    b.push_back(0), b.push_back(0), b.push_back(0);  // kind, duplicates flag
    return b;
}

// The whole application on a headless screen, with a temporary directory as drive C: and the
// current directory.
class AppTest : public ::testing::Test, protected TTempDrive, protected TTestCatalogue {
  protected:
    AppTest() {
        fs_->SetIo(&Io);
        auto driver = std::make_unique<THeadlessDriver>();
        Driver = driver.get();
        Screen = std::make_unique<TScreen>(std::move(driver));
        InitSettingsStore();
    }
    ~AppTest() override {
        if (App) {
            App->Done();
            App.reset();
        }
        Screen.reset();
        fs_->SetIo(nullptr);  // the fixture's io goes before the drive
    }

    void Start() {
        App = std::make_unique<TDrawingApp>();
        App->Idle();
    }
    void Run() { App->Run(); }
    // A new run of the program on a new screen, as when it is started again.
    void StartAgain() {
        auto driver = std::make_unique<THeadlessDriver>();
        Driver = driver.get();
        App.reset();
        Screen = std::make_unique<TScreen>(std::move(driver));
        Renew();
        InitSettingsStore();
        Start();
    }

    std::string Row(int y) const { return ScreenRow(Screen->Buffer(), y); }
    std::string Text(int x, int y, int w) const { return ScreenRowPart(Screen->Buffer(), y, x, w); }
    // Whether the screen as last shown (while a modal box waited) holds the text.
    bool Shown(const std::string& text) const { return ScreenContains(Driver->Flushed(), text); }

    THeadlessDriver* Driver = nullptr;  // owned by Screen
    std::unique_ptr<TScreen> Screen;
    std::unique_ptr<TDrawingApp> App;
    FaultyIo Io;  // lets a test make a host call fail
};
