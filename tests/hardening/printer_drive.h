#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "printers/printer_def.h"
#include "printers/printer_store.h"
#include "support/printer_data.h"
#include "write_faults.h"

// The definitions file in the root of the drive (KAVELOR unset), the printer subsystem started
// afresh around each test.
class PrinterFaultTest : public WriteFaultTest {
  protected:
    static constexpr const char* kFile = "kavelor.dat";

    PrinterFaultTest() {
        // The value is copied before unsetenv, which may invalidate the pointer. A variable set to
        // an empty text is restored as such; one that was unset stays unset.
        if (const char* old = getenv("KAVELOR"))
            oldKavelor_ = old;
        unsetenv("KAVELOR");
        RegisterPrinterTypes();
        PrinterList.reset();
    }
    ~PrinterFaultTest() override {
        PrinterList.reset();
        CurrentPrinter = StartPrinterData();
        if (oldKavelor_)
            setenv("KAVELOR", oldKavelor_->c_str(), 1);
    }

    // A file as the program writes it, of these definitions.
    static std::vector<uint8_t> FileOf(const std::vector<TPrinterData>& printers) {
        TPrinterCollection list;
        for (const TPrinterData& data : printers)
            EXPECT_EQ(list.Add(data), PrinterEditResult::Ok);
        return StoredBytes(&list);
    }

    static std::vector<TPrinterData> ThreePrinters() {
        return {PrinterData("Epson", "1B40", "0F", "0C", 66),
                PrinterData("Laser", "1B45", "", "0c", 60),
                PrinterData(std::string(20, 'W'), std::string(20, '1'), "0F", "", 255)};
    }

  private:
    std::optional<std::string> oldKavelor_;
};
