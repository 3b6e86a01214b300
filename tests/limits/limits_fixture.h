#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "catalog/catalog_file.h"
#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"
#include "support/catalogue_access.h"
#include "support/catalogue_bytes.h"
#include "support/temp_drive.h"

// A headless driver that keeps every screen it shows, so a test can look back at each dialog.
class TShotDriver : public THeadlessDriver {
  public:
    using THeadlessDriver::THeadlessDriver;
    void Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override {
        THeadlessDriver::Flush(screen, cursor, cursorVisible);
        Shots.push_back(ScreenDump(screen));
    }
    std::vector<std::vector<std::string>> Shots;
};

// The whole application on a headless screen of any size, a temporary directory as drive C:
// and the current directory.
class LimitsTest : public ::testing::Test, protected TTempDrive, protected TTestCatalogue {
  protected:
    LimitsTest() : TTempDrive(nullptr, "vesk-limits") { InitSettingsStore(); }
    ~LimitsTest() override { Stop(); }

    // A screen of the size given; call before Start.
    void UseScreen(int width = 80, int height = 25) {
        auto driver = std::make_unique<TShotDriver>(width, height);
        Driver = driver.get();
        Screen = std::make_unique<TScreen>(std::move(driver));
    }
    void Start() {
        if (!Screen)
            UseScreen();
        App = std::make_unique<TDrawingApp>();
        App->Idle();
    }
    // Leaves the program as it does at its end (the catalogue saved when it changed).
    void Stop() {
        if (App) {
            App->Done();
            App.reset();
        }
        Screen.reset();
        Driver = nullptr;
    }
    void Command(uint16_t command) { Message(App.get(), evCommand, command, nullptr); }

    // The screens shown so far: whether one holds the text, and the last one that does.
    bool AnyShotHolds(const std::string& text) const { return LastShotHolding(text) >= 0; }
    int LastShotHolding(const std::string& text) const {
        for (int i = static_cast<int>(Driver->Shots.size()) - 1; i >= 0; --i)
            for (const auto& row : Driver->Shots[static_cast<size_t>(i)])
                if (row.find(text) != std::string::npos)
                    return i;
        return -1;
    }
    std::string ShotDump(int i) const {
        std::string out;
        if (i >= 0 && i < static_cast<int>(Driver->Shots.size()))
            for (const auto& row : Driver->Shots[static_cast<size_t>(i)])
                out += row + "\n";
        return out;
    }
    std::string LastShot() const { return ShotDump(static_cast<int>(Driver->Shots.size()) - 1); }
    std::string Row(int y) const { return ScreenRow(Screen->Buffer(), y); }

    TShotDriver* Driver = nullptr;  // owned by Screen
    std::unique_ptr<TScreen> Screen;
    std::unique_ptr<TDrawingApp> App;
};
