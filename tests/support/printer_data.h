#pragma once

#include <cstdint>
#include <string_view>

#include "printers/printer_def.h"

// The add-a-printer dialog's record: the name, the three control sequences as typed, and the
// page length.
inline TPrinterData PrinterData(std::string_view name, std::string_view normal = "",
                                std::string_view compressed = "", std::string_view eject = "",
                                int32_t linesPerPage = 66) {
    TPrinterData data;
    data.Name.Assign(name);
    data.Normal.Assign(normal);
    data.Compressed.Assign(compressed);
    data.Eject.Assign(eject);
    data.LinesPerPage.Set(linesPerPage);
    return data;
}
