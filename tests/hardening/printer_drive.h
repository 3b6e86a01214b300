/*
 * Gives the printer tests their definitions, the file those make and a fixture that isolates the
 * printer state. FileOf stores a list through the program's own stream code, so the tests compare
 * with what the program would write. The constructor and destructor clear the global list, and the
 * environment is put back afterwards.
 */
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "printers/printer_def.h"
#include "printers/printer_store.h"
#include "write_faults.h"

inline TPrinterData PrinterOf(const std::string& name, const std::string& normal,
                              const std::string& compressed, const std::string& eject,
                              int32_t lines) {
    TPrinterData data;
    data.Name.Assign(name);
    data.Normal.Assign(normal);
    data.Compressed.Assign(compressed);
    data.Eject.Assign(eject);
    data.LinesPerPage.Set(lines);
    return data;
}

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

    // Keep these in order of name: the list sorts them, and the cut-file test matches sizes to
    // definitions by position.
    static std::vector<TPrinterData> ThreePrinters() {
        return {PrinterOf("Epson", "1B40", "0F", "0C", 66),
                PrinterOf("Laser", "1B45", "", "0c", 60),
                PrinterOf(std::string(20, 'W'), std::string(20, '1'), "0F", "", 255)};
    }

  private:
    std::optional<std::string> oldKavelor_;
};
