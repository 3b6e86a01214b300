#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/failing_host_io.h"
#include "platform/dos/file_system.h"
#include "printers/printer_store.h"
#include "support/printer_data.h"
#include "support/stored_records.h"
#include "support/temp_drive.h"

// A temporary directory as drive C: (the current drive), KAVELOR unset, and the printer
// subsystem started afresh.
class PrinterTest : public ::testing::Test, protected TTempDrive {
  protected:
    // The old value is copied before unsetenv, as getenv's pointer need not stay valid. An unset
    // variable leaves oldKavelor_ without a value, which the destructor tells apart from an empty
    // one.
    PrinterTest() {
        if (const char* old = getenv("KAVELOR"))
            oldKavelor_ = old;
        unsetenv("KAVELOR");
        fs_->SetIo(&io_);
        RegisterPrinterTypes();
        PrinterList.reset();
    }
    ~PrinterTest() override {
        PrinterList.reset();
        CurrentPrinter = StartPrinterData();
        fs_->SetIo(nullptr);  // io_ goes before the drive
        if (oldKavelor_)
            setenv("KAVELOR", oldKavelor_->c_str(), 1);
        else
            unsetenv("KAVELOR");
    }

    // Sets KAVELOR and makes the host directory of its DOS path on drive C:.
    void UseDirectory(const std::string& dosDir, const std::string& hostDir) {
        setenv("KAVELOR", dosDir.c_str(), 1);
        std::filesystem::create_directories(root_ / hostDir);
    }

    FailingHostIo io_;
    std::optional<std::string> oldKavelor_;
};

inline std::vector<std::string> PrinterNames() {
    std::vector<std::string> names;
    // A missing list reads the same as an empty one here.
    if (PrinterList)
        PrinterList->ForEach([&](const TPrinterDef& def) { names.push_back(def.Name()); });
    return names;
}
