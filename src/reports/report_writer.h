#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/drawing.h"
#include "platform/dos/text_file.h"
#include "reports/report_lines.h"

// A drawing's entry of 10 lines, as printed and filed reports hold it.
[[nodiscard]] dos::Error WriteDrawingEntry(dos::TextWriter& file, const TDrawing& drawing);

// Writes the entry of every line's drawing to the file or device name, a form-feed line after
// each page and after the last entry. Gives the message for the user when the file could not be
// created, written or closed (for the printer, how to name another print command); empty when
// all went well, and then entriesWritten, when given, takes the number of entries written.
[[nodiscard]] std::string WriteReportEntries(std::string_view fileName,
                                             const TReportCollection& lines,
                                             const TDrawingCollection& drawings, int pageLength,
                                             int* entriesWritten = nullptr);

// The first drawing with the number; null when none has it.
const TDrawing* FindDrawingByNumber(const TDrawingCollection& drawings, int32_t number);
