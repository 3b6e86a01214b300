#pragma once

#include <cstdint>
#include <memory>

#include "platform/tv/dialog.h"
#include "platform/tv/pstring.h"

class TStringCollection;

// Output choices, the data of the "Choose output" radio buttons.
enum ReportOutput : uint16_t { OutputScreen = 0, OutputPrinter = 1, OutputFile = 2 };

// The last range asked for, laid out as the "Get Range" dialog's data record. An empty From
// means no report follows.
struct TRangeRecord {
    PString<25> From;
    PString<25> To;
};
static_assert(sizeof(TRangeRecord) == 52);
extern TRangeRecord ReportRange;
extern PString<25>& RangeFrom;  // ReportRange.From
extern PString<25>& RangeTo;    // ReportRange.To

// "Choose output": Screen, Printer or File, centred on the desktop; not yet executed.
std::unique_ptr<TDialog> NewOutputDialog();

// "Get Range": two lines offering the names of list (shown, not owned: it must outlive the
// dialog); helpCtx is the dialog's and its pop-up lists'. Not yet executed.
std::unique_ptr<TDialog> NewRangeDialog(TStringCollection* list, uint16_t helpCtx);

// Runs "Get Range" over list, starting from its first and last names, and leaves the answer in
// RangeFrom and RangeTo; both empty when cancelled.
void GetRange(TStringCollection& list, uint16_t helpCtx);

// "Show by Client" (kind 1), "Product" (2), "Salesman" (3) or "Directory" (4), the whole
// command: the range, the output, then the report.
void ShowReport(int kind);
