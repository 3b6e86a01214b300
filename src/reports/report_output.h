#pragma once

#include <cstdint>
#include <string_view>

#include "reports/report_lines.h"

// The report in a list window on the desktop; Enter or a double click on a line shows its
// drawing's information box, Esc or the close box ends the report.
void ShowReportOnScreen(std::string_view title, TReportCollection& lines);

// The entries of the lines' drawings to the printer (OutputPrinter, asking nothing) or to a
// file the user names (OutputFile); a failure is shown in a message box.
void WriteReport(uint16_t output, const TReportCollection& lines);
