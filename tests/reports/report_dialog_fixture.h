#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/file_system.h"
#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"
#include "platform/tv/tv_test_support.h"
#include "reports/show_report.h"
#include "support/catalogue_access.h"
#include "support/temp_drive.h"

// A headless driver that keeps every screen it was shown: one for each Pause in the script
// (and more once the script has run dry), so a test can look back at each dialog in turn.
class TRecordingDriver : public THeadlessDriver {
  public:
    void Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override {
        THeadlessDriver::Flush(screen, cursor, cursorVisible);
        Shots.push_back(ScreenDump(screen));
    }
    std::vector<std::vector<std::string>> Shots;
};

// A program on a headless screen over a temporary drive C: (the current directory), with an
// empty catalogue and empty name lists.
class ReportDialogTest : public ::testing::Test, protected TTempDrive, protected TTestCatalogue {
  protected:
    ReportDialogTest() : TTempDrive(nullptr, "vesk-rd") {
        auto driver = std::make_unique<TRecordingDriver>();
        Driver = driver.get();
        Screen = std::make_unique<TScreen>(std::move(driver));
        App = std::make_unique<TTestApp>();
        App->Init();
        App->DrawView();
        TheCatalogue().SetDrawings(std::make_unique<TDrawingCollection>(100, 100), true);
        ReportRange = TRangeRecord{};
    }
    ~ReportDialogTest() override {
        TheCatalogue().Close();
        App.reset();
        Screen.reset();
    }

    // A catalogued drawing with the number and texts given, its names in the name lists.
    TDrawing& AddDrawing(uint16_t number, const std::string& path, const std::string& client,
                         const std::string& product = " ") {
        TDrawingData data;
        data.Client.Assign(client);
        data.Product.Assign(product);
        auto d = std::make_unique<TDrawing>(data, path);
        d->Number = number;
        TDrawing& added = *d;
        Drawings()->Insert(std::move(d));
        TheCatalogue().AddNames(added);
        return added;
    }

    bool HostExists(const std::string& name) const { return HostFileExists(name); }
    int HostFileCount() const { return static_cast<int>(dir_.Names().size()); }
    // The full paths of the entries in a written report, in order.
    static std::vector<std::string> EntryPaths(const std::string& text) {
        std::vector<std::string> paths;
        const std::string head = "---------- ";
        for (size_t pos = text.find(head); pos != std::string::npos;
             pos = text.find(head, pos + 1)) {
            const size_t end = text.find(" ----------\r\n", pos);
            paths.push_back(text.substr(pos + head.size(), end - pos - head.size()));
        }
        return paths;
    }

    // Screen shot i, row y, columns x to x+w-1.
    std::string Shot(size_t i, int x, int y, int w) const {
        if (i >= Driver->Shots.size())
            return "<no shot " + std::to_string(i) + ">";
        return Driver->Shots[i][static_cast<size_t>(y)].substr(static_cast<size_t>(x),
                                                               static_cast<size_t>(w));
    }
    bool ShotHolds(size_t i, const std::string& text) const {
        if (i >= Driver->Shots.size())
            return false;
        for (const auto& row : Driver->Shots[i])
            if (row.find(text) != std::string::npos)
                return true;
        return false;
    }
    bool AnyShotHolds(const std::string& text) const {
        for (size_t i = 0; i < Driver->Shots.size(); ++i)
            if (ShotHolds(i, text))
                return true;
        return false;
    }
    std::string ShotDump(size_t i) const {
        std::string out;
        if (i < Driver->Shots.size())
            for (const auto& row : Driver->Shots[i])
                out += row + "\n";
        return out;
    }

    TRecordingDriver* Driver = nullptr;  // owned by Screen
    std::unique_ptr<TScreen> Screen;
    std::unique_ptr<TTestApp> App;
};
