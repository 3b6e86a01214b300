#pragma once

#include <string>

// The printer subsystem's start-up step: declares its stored types, gives CurrentPrinter its
// start values, reads the definitions and builds the add dialog. Gives LoadPrinters' message.
[[nodiscard]] std::string InitPrinterUnit();
