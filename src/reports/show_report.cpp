/*
 * Runs a report command as two modal dialogs followed by one output step. ShowReport asks for the
 * output first, then CollectLines picks the name list for the kind, has GetRange fill the shared
 * range globals and gathers the matching drawings. Those globals carry the answer from step to
 * step: an empty RangeFrom ends the command, while a range that matches nothing gets a message.
 * The lines then go to the screen, which can collect them again, or to WriteReport.
 */
#include "reports/show_report.h"

#include <string>

#include "catalogue/catalogue.h"
#include "controls/message_box.h"
#include "controls/pick_input_line.h"
#include "platform/tv/button.h"
#include "platform/tv/program.h"
#include "platform/tv/radiobuttons.h"
#include "platform/tv/statictext.h"
#include "program/commands.h"
#include "reports/report_lines.h"
#include "reports/report_output.h"

// The two references below are bound to its fields, so a dialog's GetData into this record changes
// RangeFrom and RangeTo at the same time.
TRangeRecord ReportRange;
PString<25>& RangeFrom = ReportRange.From;
PString<25>& RangeTo = ReportRange.To;

namespace {

constexpr int kRangeLength = static_cast<int>(RangeLength);

struct TKindFacts {
    TStringCollection* NameList;  // one of the global lists; null for the directory report
    uint16_t HelpCtx;
    const char* Title;
    const char* Field;  // what the report goes by, for messages
};

// Directory leaves the switch to share the last return. Its list is null because no global list of
// directories is used: CollectLines builds one from the drawings.
TKindFacts FactsOf(ReportKind kind) {
    const TCatalogue& catalogue = TCatalogue::Instance();
    switch (kind) {
        case ReportKind::Client:
            return {catalogue.Clients(), hcClientList, "Show by client", "client"};
        case ReportKind::Product:
            return {catalogue.Products(), hcProductList, "Show by product", "product"};
        case ReportKind::Salesman:
            return {catalogue.Salesmen(), hcSalesmanList, "Show by salesman", "salesman"};
        case ReportKind::Directory:
            break;
    }
    return {nullptr, hcDirectoryList, "Show by directory", "directory"};
}

uint16_t Execute(TDialog& dialog) {
    // Without a desktop the answer is cmCancel, so callers need no path of their own for that
    // case.
    if (TProgram::DeskTop == nullptr)
        return cmCancel;
    return TProgram::DeskTop->ExecView(&dialog);
}

// A range line whose F2 list is list (shown, not owned; it outlives the dialog).
std::unique_ptr<TPickInputLine> NewRangeLine(const TRect& bounds, TStringCollection* list,
                                             uint16_t helpCtx) {
    return std::make_unique<TPickInputLine>(bounds, kRangeLength, kbF2, list, helpCtx);
}

// Tells apart two causes of an empty name list: no drawings at all, or drawings that lack this
// field. Drawings() is used without a null check because CollectLines returns early when it is
// null.
void TellNothingToReport(const TKindFacts& facts) {
    if (TCatalogue::Instance().Drawings()->Count() == 0)
        MessageBox("The catalogue holds no drawings yet: Drawings > Add a drawing adds one.",
                   mfInformation | mfOKButton);
    else
        MessageBox("No drawing of the catalogue has a %s to report by.", {facts.Field},
                   mfInformation | mfOKButton);
}

// Collects the lines of the drawings in the range asked for over list; nothing when the list
// is empty (told) or the range was cancelled.
void AskAndCollect(TStringCollection& list, ReportKind kind, const TKindFacts& facts,
                   TReportCollection& lines) {
    // GetRange reads the first and last entries, so an empty list has to stop here.
    if (list.Count() == 0) {
        TellNothingToReport(facts);
        return;
    }
    const uint16_t helpCtx = facts.HelpCtx;
    GetRange(list, helpCtx);
    // Besides a cancelled dialog, this catches a From line confirmed while empty.
    if (RangeFrom.Length == 0)
        return;
    CollectReportLines(*TCatalogue::Instance().Drawings(), kind, RangeFrom.Str(), RangeTo.Str(),
                       lines);
}

void CollectLines(ReportKind kind, TReportCollection& lines) {
    const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
    if (drawings == nullptr)
        return;
    const TKindFacts facts = FactsOf(kind);
    if (kind != ReportKind::Directory) {
        if (facts.NameList != nullptr)
            AskAndCollect(*facts.NameList, kind, facts, lines);
        return;
    }
    // This local owns the list until AskAndCollect returns, which matters because the range dialog
    // holds only a bare pointer to it.
    const auto directories = BuildDirectoryList(*drawings);
    AskAndCollect(*directories, kind, facts, lines);
}

}  // namespace

std::unique_ptr<TDialog> NewOutputDialog() {
    auto dialog = std::make_unique<TDialog>(TRect(0, 0, 30, 9), "Choose output");
    dialog->Options |= ofCentered;
    dialog->HelpCtx = hcOutputChoice;
    dialog->Insert(std::make_unique<TRadioButtons>(
        TRect(5, 2, 25, 5), std::vector<std::string>{"Screen", "Printer", "File"}));
    dialog->Insert(std::make_unique<TButton>(TRect(4, 6, 14, 8), "O~K~", cmOK, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(16, 6, 26, 8), "Cancel", cmCancel, bfNormal));
    // The buttons exchange their choice as a 16-bit number counted from 0 in the order of the
    // strings, so this preselects Screen. ReportOutput must keep the same order.
    const LE16 screen(OutputScreen);
    dialog->SetData(&screen);
    return dialog;
}

std::unique_ptr<TDialog> NewRangeDialog(TStringCollection* list, uint16_t helpCtx) {
    auto dialog = std::make_unique<TDialog>(TRect(12, 4, 68, 13), "Get Range");
    dialog->HelpCtx = helpCtx;
    // The lines are owned by the dialog, which also owns the labels linked to them.
    auto* from = dialog->Insert(NewRangeLine(TRect(8, 2, 50, 3), list, helpCtx));
    dialog->Insert(std::make_unique<TLabel>(TRect(2, 2, 8, 3), "~F~rom", from));
    auto* to = dialog->Insert(NewRangeLine(TRect(8, 4, 50, 5), list, helpCtx));
    dialog->Insert(std::make_unique<TLabel>(TRect(2, 4, 8, 5), "~T~o", to));
    dialog->Insert(std::make_unique<TButton>(TRect(10, 6, 20, 8), "~O~K", cmOK, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(36, 6, 46, 8), "Cancel", cmCancel, bfNormal));
    // Puts the focus on the From line, so typing starts there whatever the insertions left
    // selected.
    from->Select();
    return dialog;
}

void GetRange(TStringCollection& list, uint16_t helpCtx) {
    auto dialog = NewRangeDialog(&list, helpCtx);
    // The list must not be empty. With three names the indexes are 0 and 2; with one name, both
    // lines start out the same.
    RangeFrom = list.At(0);
    RangeTo = list.At(list.Count() - 1);
    dialog->SetData(&ReportRange);
    // The record already holds the suggested names, so a cancel has to clear it, or they would
    // pass for an answer.
    if (Execute(*dialog) == cmCancel)
        ReportRange = TRangeRecord{};
    else
        dialog->GetData(&ReportRange);
}

void ShowReport(int kindNumber) {
    // Checked before the cast, because FactsOf would treat an unknown kind as Directory.
    if (kindNumber < 1 || kindNumber > 4)
        return;
    const auto kind = static_cast<ReportKind>(kindNumber);
    const auto outputDialog = NewOutputDialog();
    if (Execute(*outputDialog) == cmCancel)
        return;
    LE16 output;
    outputDialog->GetData(&output);

    TReportCollection lines;
    RangeFrom.Length = 0;  // stays empty unless a range is asked for and given
    CollectLines(kind, lines);
    // One test covers every way of getting no range: no drawings, an empty name list or a
    // cancelled dialog. The user has been told already where there was something to tell.
    if (RangeFrom.Length == 0)
        return;
    if (lines.Count() == 0) {
        MessageBox("No drawing has a %s from \"%s\" to \"%s\".",
                   {std::string(FactsOf(kind).Field), RangeFrom.Str(), RangeTo.Str()},
                   mfInformation | mfOKButton);
        return;
    }
    // The callback captures the kind by value but reads the range globals when it is called, so
    // collecting again follows whatever range they hold at that moment.
    if (output == OutputScreen)
        ShowReportOnScreen(FactsOf(kind).Title, lines, [kind](TReportCollection& anew) {
            CollectReportLines(*TCatalogue::Instance().Drawings(), kind, RangeFrom.Str(),
                               RangeTo.Str(), anew);
        });
    else
        WriteReport(output, lines);
}
