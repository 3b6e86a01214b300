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

#include "catalog/catalog.h"
#include "catalog/catalog_file.h"
#include "platform/dos/failing_host_io.h"
#include "platform/dos/file_system.h"
#include "settings_store/settings_file.h"
#include "support/stored_records.h"
#include "support/temp_drive.h"

// A temporary directory that is drive C: and the current directory, with the catalogue's state
// reset before each test.
class CatalogTest : public ::testing::Test, protected TTempDrive {
  protected:
    CatalogTest() {
        fs_->SetIo(&io_);
        InitCatalogUnit();
        Drawings.reset();
        Settings.reset();
    }
    ~CatalogTest() override {
        SaveCatalogueQuietly();
        fs_->SetIo(nullptr);  // io_ goes before the drive
    }

    static void SaveCatalogueQuietly() {
        CatalogDirty = false;
        SaveCatalogue(true);
    }

    FailingHostIo io_;
};
