#include "reports/report_output.h"

#include <memory>
#include <string>

#include "catalogue/catalogue.h"
#include "controls/enter_dialog.h"
#include "controls/message_box.h"
#include "controls/progress_window.h"
#include "drawings/chooser.h"
#include "drawings/info_dialog.h"
#include "platform/dos/file_system.h"
#include "platform/dos/names.h"
#include "platform/dos/print_pipe.h"
#include "platform/tv/listviewer.h"
#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"
#include "program/commands.h"
#include "reports/report_writer.h"
#include "reports/show_report.h"
#include "settings_store/settings_file.h"
#include "text/cp437.h"

namespace {

constexpr uint8_t kFileNameLength = 64;
constexpr const char* kPrinterDevice = "prn";

void ShowDrawingInfo(const TDrawing& drawing) {
    const auto box = NewInfoDialog(drawing.FullPath());
    FillInfoDialog(*box, drawing);
    TProgram::DeskTop->ExecView(box.get());
}

// The report's lines; the drawing of the focused one is noted on the status line and F3 opens it.
class TReportListBox : public TListBox {
  public:
    // lines and collect: the caller's, which outlive the list.
    TReportListBox(const TRect& bounds, TScrollBar* bar, TReportCollection& lines,
                   const TReportCollector& collect)
        : TListBox(bounds, 1, bar), lines_(lines), collect_(collect) {
        NewList(&lines_);
    }

    void HandleEvent(TEvent& event) override {
        if (event.What == evBroadcast && event.Message.Command == cmCatalogueReplaced)
            CollectAnew();
        if (!AnswerForFocusedDrawing(*this, event, FocusedDrawing()))
            TListBox::HandleEvent(event);
    }

    void FocusItem(int item) override {
        TListBox::FocusItem(item);
        ShowFocusedDrawingNote();
    }

    // The drawing of the line under the bar; null when there is none.
    const TDrawing* FocusedDrawing() const {
        const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
        if (List == nullptr || drawings == nullptr || Focused < 0 || Focused >= List->GetCount())
            return nullptr;
        const auto number = ReportLineNumber(List->ItemText(Focused));
        return number ? FindDrawingByNumber(*drawings, *number) : nullptr;
    }

  private:
    // The lines anew, the bar on the same row as far as they reach.
    void CollectAnew() {
        if (!collect_)
            return;
        const int focused = Focused;
        lines_.FreeAll();
        collect_(lines_);
        NewList(&lines_);
        FocusItemNum(focused);
        DrawView();
    }

    TReportCollection& lines_;         // lifetime: see the constructor
    const TReportCollector& collect_;  // lifetime: see the constructor
};

struct TReportWindow {
    TEnterDialog* Window;  // owned by the desktop while the report is shown
    TReportListBox* List;  // owned by Window
};

TReportWindow InsertReportWindow(std::string_view title, TReportCollection& lines,
                                 const TReportCollector& collect) {
    auto window = std::make_unique<TEnterDialog>(TRect(2, 1, 77, 21), std::string(title));
    window->HelpCtx = hcReportList;
    // Both owned by the window; the list box uses the bar for as long as both live.
    auto* bar = window->Insert(std::make_unique<TScrollBar>(TRect(73, 1, 74, 19)));
    auto* list =
        window->Insert(std::make_unique<TReportListBox>(TRect(1, 1, 73, 19), bar, lines, collect));
    return {TProgram::DeskTop->Insert(std::move(window)), list};
}

void ShowFocusedDrawing(const TReportListBox& list) {
    if (const TDrawing* drawing = list.FocusedDrawing())
        ShowDrawingInfo(*drawing);
}

// Where a report file went: its full DOS path and, where the code page can show it, the host's.
std::string WhereItWent(std::string_view fileName) {
    dos::FileSystem& fs = dos::FileSystem::Instance();
    std::string host;
    std::string full(fileName);
    if (fs.ToHostPath(fileName, host) != dos::Error::None)
        return full;
    if (std::string dosPath; fs.ToDosPath(host, dosPath) == dos::Error::None)
        full = dosPath;
    if (const auto shown = Utf8ToCp437(host))
        full += " (" + *shown + ")";
    return full;
}

void TellWritten(std::string_view fileName, int entries) {
    MessageBox("\x03The report of %d %s was written to %s, in the PC code page (CP437).",
               {entries, std::string(entries == 1 ? "drawing" : "drawings"), WhereItWent(fileName)},
               mfInformation | mfOKButton);
}

}  // namespace

void ShowReportOnScreen(std::string_view title, TReportCollection& lines,
                        const TReportCollector& collect) {
    if (TProgram::DeskTop == nullptr || TCatalogue::Instance().Drawings() == nullptr)
        return;
    const TReportWindow report = InsertReportWindow(title, lines, collect);
    while (TProgram::DeskTop->ExecView(report.Window) != cmCancel) {
        if (lines.Count() > 0)
            ShowFocusedDrawing(*report.List);
    }
    TProgram::DeskTop->Delete(report.Window);
}

void WriteReport(uint16_t output, const TReportCollection& lines) {
    const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
    if (drawings == nullptr)
        return;
    std::string fileName;
    if (output == OutputPrinter) {
        fileName = kPrinterDevice;
    } else if (output == OutputFile) {
        InputBox("Save to file", "File name", fileName, kFileNameLength);
    }
    if (fileName.empty())
        return;
    std::string failure;
    int entries = 0;
    // A file named "prn" is the printer too.
    const bool printer = dos::IsPrinterDevice(fileName);
    if (printer) {
        // The print command may keep the program waiting: the user can stop the print.
        TProgressWindow printing(TRect(25, 8, 55, 13), "Printing...", "",
                                 "\x03"
                                 "Esc stops the print");
        dos::SetPrintWaiting({.KeepOn = [&printing] { return !printing.StopAsked(); }});
        failure = WriteReportEntries(fileName, lines, *drawings, ReportPageLength, &entries);
        dos::SetPrintWaiting({});
    } else {
        failure = WriteReportEntries(fileName, lines, *drawings, ReportPageLength, &entries);
    }
    if (!failure.empty())
        MessageBox("%s", {failure}, mfError | mfOKButton);
    else if (!printer)
        TellWritten(fileName, entries);
}
