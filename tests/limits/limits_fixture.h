#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "catalog/catalog.h"
#include "catalog/catalog_file.h"
#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"
#include "support/file_bytes.h"
#include "support/temp_drive.h"

// One record of a catalogue file as the test lays it out.
struct TStoredDrawing {
    uint16_t Number = 1;
    std::string Name = "A.DWG";
    std::string Dir = "C:";
    int32_t Size = 0;
    std::string Created;  // "" or "dd/mm/yy"
    std::string Updated;
    std::string Client = " ";
    std::string Product = " ";
    std::string Salesman = " ";
    std::string Comments = " ";
    uint16_t Kind = 0;
};

// The bytes of a "vesk.dat" holding the records in the order given (callers give them sorted).
inline std::vector<uint8_t> CatalogueBytes(const std::vector<TStoredDrawing>& records) {
    const auto count = static_cast<uint16_t>(records.size());
    Bytes b;
    b.U16(101).U16(count).U16(count < 100 ? 100 : count).U16(100);
    for (const auto& r : records) {
        b.U16(100).U16(r.Number).Str(r.Name).Str(r.Dir).I32(r.Size);
        b.Date(r.Created).Date(r.Updated);
        b.Str(r.Client).Str(r.Product).Str(r.Salesman).Str(r.Comments).U16(r.Kind);
    }
    b.U8(0);
    return b.data;
}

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
class LimitsTest : public ::testing::Test, protected TTempDrive {
  protected:
    LimitsTest() : TTempDrive(nullptr, "vesk-limits") { InitCatalogUnit(); }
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
