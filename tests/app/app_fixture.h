#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "catalog/catalog_file.h"
#include "platform/dos/faulty_io.h"
#include "platform/dos/file_system.h"
#include "support/headless_screen.h"
#include "support/stored_records.h"
#include "support/temp_drive.h"

// A catalogue file of one drawing, C:\A.DWG, as the program stores it.
inline std::vector<uint8_t> OneDrawingCatalogue() {
    return CatalogueBytes({TStoredDrawing{}});
}

// The whole application on a headless screen, with a temporary directory as drive C: and the
// current directory.
class AppTest : public ::testing::Test, protected TTempDrive, protected THeadlessScreen<> {
  protected:
    AppTest() {
        fs_->SetIo(&Io);
        InitCatalogUnit();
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
        App.reset();
        NewScreen();
        InitCatalogUnit();
        Start();
    }

    std::unique_ptr<TDrawingApp> App;
    FaultyIo Io;  // lets a test make a host call fail
};
