#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "reports/report_lines.h"

// Collects a report's lines anew from the catalogue as it is now.
using TReportCollector = std::function<void(TReportCollection& lines)>;

// The report in a list window on the desktop; Enter or a double click on a line shows its
// drawing's information box, Esc or the close box ends the report. A merge that puts another
// catalogue in place meanwhile has the lines collected anew with collect.
void ShowReportOnScreen(std::string_view title, TReportCollection& lines,
                        const TReportCollector& collect);

// The entries of the lines' drawings to the printer (OutputPrinter, asking nothing) or to a
// file the user names (OutputFile); a failure is shown in a message box.
void WriteReport(uint16_t output, const TReportCollection& lines);
