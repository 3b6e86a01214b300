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
#include "platform/tv/tv_test_support.h"
#include "reports/show_report.h"
#include "support/catalogue_access.h"
#include "support/drawing_data.h"
#include "support/headless_screen.h"
#include "support/temp_drive.h"

// A program on a headless screen over a temporary drive C: (the current directory), with an
// empty catalogue and empty name lists.
class ReportDialogTest : public ::testing::Test,
                         protected TTempDrive,
                         protected TTestCatalogue,
                         protected THeadlessScreen<TShotDriver> {
  protected:
    ReportDialogTest() : TTempDrive(nullptr, "vesk-rd") {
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
        auto d = std::make_unique<TDrawing>(DrawingData(client, product), path);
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

    std::unique_ptr<TTestApp> App;
};
