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
#include "support/stored_records.h"
#include "support/temp_drive.h"

// A temporary directory as drive C: (the current drive), KAVELOR unset, and the printer
// subsystem started afresh.
class PrinterTest : public ::testing::Test, protected TTempDrive {
  protected:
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

inline TPrinterData PrinterData(const std::string& name, const std::string& normal = "",
                                const std::string& compressed = "", const std::string& eject = "",
                                int32_t linesPerPage = 66) {
    TPrinterData data;
    data.Name.Assign(name);
    data.Normal.Assign(normal);
    data.Compressed.Assign(compressed);
    data.Eject.Assign(eject);
    data.LinesPerPage.Set(linesPerPage);
    return data;
}

// One stored definition, with its type number.
inline Bytes DefinitionBytes(const std::string& name, const std::string& normal,
                             const std::string& compressed, const std::string& eject,
                             int16_t linesPerPage) {
    Bytes b;
    b.U16(23650).Str(name).Str(normal).Str(compressed).Str(eject);
    b.U16(static_cast<uint16_t>(linesPerPage));
    return b;
}

inline std::vector<uint8_t> PrinterFileBytes(const std::vector<Bytes>& definitions,
                                             uint16_t limit = 20, uint16_t delta = 20) {
    Bytes b;
    b.U16(99).U16(static_cast<uint16_t>(definitions.size())).U16(limit).U16(delta);
    for (const auto& d : definitions)
        b.Append(d);
    b.U8(0);
    return b.data;
}

inline std::vector<std::string> PrinterNames() {
    std::vector<std::string> names;
    if (PrinterList)
        PrinterList->ForEach([&](const TPrinterDef& def) { names.push_back(def.Name()); });
    return names;
}
