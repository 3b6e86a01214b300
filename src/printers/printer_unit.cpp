/*
 * Registers the stored types first, since LoadPrinters reads objects of them from the file.
 */
#include "printers/printer_unit.h"

#include "printers/printer_dialogs.h"
#include "printers/printer_store.h"

std::string InitPrinterUnit() {
    RegisterPrinterTypes();
    CurrentPrinter = StartPrinterData();
    std::string message = LoadPrinters();
    BuildAddPrinterDialog();
    return message;
}
