#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/dos/failing_host_io.h"
#include "platform/dos/file_system.h"
#include "settings_store/settings_file.h"
#include "support/catalogue_start.h"
#include "support/stored_records.h"
#include "support/temp_drive.h"

// A temporary directory that is drive C: and the current directory, with a catalogue of the
// test's own, not yet read.
class CatalogueTest : public ::testing::Test, protected TTempDrive, protected TTestCatalogue {
  protected:
    CatalogueTest() {
        fs_->SetIo(&io_);
        InitSettingsStore();
        Settings.reset();
    }
    ~CatalogueTest() override {
        SaveCatalogueQuietly();
        fs_->SetIo(nullptr);  // io_ goes before the drive
    }

    static void SaveCatalogueQuietly() {
        TheCatalogue().ForgetChanges();
        SaveAndClose();
    }

    FailingHostIo io_;
};
