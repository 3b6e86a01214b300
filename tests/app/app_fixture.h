#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/faulty_io.h"
#include "platform/dos/file_system.h"
#include "support/app_screen.h"
#include "support/catalogue_access.h"
#include "support/stored_records.h"

// A catalogue file of one drawing, C:\A.DWG, as the program stores it.
inline std::vector<uint8_t> OneDrawingCatalogue() {
    return CatalogueBytes({TStoredDrawing{}});
}

// The whole application on a headless screen, with a temporary directory as drive C: and the
// current directory.
class AppTest : public TAppScreenTest<> {
  protected:
    AppTest() { fs_->SetIo(&Io); }
    ~AppTest() override {
        Stop();
        fs_->SetIo(nullptr);  // the fixture's io goes before the drive
    }

    // A new run of the program on a new screen, as when it is started again.
    void StartAgain() {
        App.reset();
        NewScreen();
        Renew();
        InitSettingsStore();
        Start();
    }

    FaultyIo Io;  // lets a test make a host call fail
};
