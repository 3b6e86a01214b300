#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "platform/tv/headless_driver.h"

// Keeps every screen shown: one for each Pause in the script.
class TAppShotDriver : public THeadlessDriver {
  public:
    void Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override {
        THeadlessDriver::Flush(screen, cursor, cursorVisible);
        Shots.push_back(ScreenDump(screen));
    }
    std::vector<std::vector<std::string>> Shots;
};

// The whole application whose screens are all kept, for a test that looks back at each.
class AppShotTest : public AppTest {
  protected:
    AppShotTest() {
        auto driver = std::make_unique<TAppShotDriver>();
        Shots = driver.get();
        Driver = driver.get();
        Screen = std::make_unique<TScreen>(std::move(driver));
    }

    // Whether shot i holds the text in one of its rows.
    bool ShotHolds(size_t i, const std::string& text) const {
        if (i >= Shots->Shots.size())
            return false;
        for (const std::string& row : Shots->Shots[i])
            if (row.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The first shot from `from` on that holds the text; -1 when none does.
    int FirstShotHolding(const std::string& text, size_t from = 0) const {
        for (size_t i = from; i < Shots->Shots.size(); ++i)
            if (ShotHolds(i, text))
                return static_cast<int>(i);
        return -1;
    }
    std::string StatusRow(size_t i) const {
        return i < Shots->Shots.size() ? Shots->Shots[i].back() : std::string("<no shot>");
    }
    std::string Dump(size_t i) const {
        std::string text;
        if (i < Shots->Shots.size())
            for (const std::string& row : Shots->Shots[i])
                text += row + "\n";
        return text;
    }

    TAppShotDriver* Shots = nullptr;  // owned by Screen
};
