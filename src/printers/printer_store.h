#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "printers/printer_def.h"

// The printer definitions of the whole run, read from "kavelor.dat" in the directory that the
// environment variable KAVELOR names, and the printer chosen for reports.

extern std::unique_ptr<TPrinterCollection> PrinterList;
// The chosen printer, its control sequences decoded into bytes.
extern TPrinterData CurrentPrinter;
// The DOS path of the definitions file, set by LoadPrinters.
extern std::string PrinterFileName;

inline constexpr size_t PrinterFileNameLength = 80;

// KAVELOR's value as it stands (a host directory such as /srv/printers through the drive that
// shows it), then "\kavelor.dat", cut at PrinterFileNameLength.
std::string MakePrinterFileName();

// The current printer before the user chooses one: no texts, 64 lines per page.
TPrinterData StartPrinterData();
void GetCurrentPrinter(TPrinterData& data);
// Replaces the typed control sequences of data by the bytes they stand for.
void DecodeControls(TPrinterData& data);

// Builds PrinterFileName and reads PrinterList from the file. A missing file gives an empty
// list. A damaged one gives the definitions read whole and is copied aside before anything can
// overwrite it. Gives what the user must be told, to show once the screen runs; empty when all
// went well.
[[nodiscard]] std::string LoadPrinters();

// Writes PrinterList to the file, safely: the old file stays whole unless the new one is
// complete. Gives what the user must be told (a failure names the file and its reason; the list
// in memory stays as it was); empty when all went well.
[[nodiscard]] std::string SavePrinters();

// Declares TPrinterDef and TPrinterCollection to the stream registry.
void RegisterPrinterTypes();
