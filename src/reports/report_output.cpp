#include "reports/report_output.h"

#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/info_dialog.h"
#include "controls/enter_dialog.h"
#include "controls/message_box.h"
#include "platform/dos/names.h"
#include "platform/tv/listviewer.h"
#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"
#include "program/commands.h"
#include "reports/printing_window.h"
#include "reports/report_writer.h"
#include "reports/show_report.h"
#include "settings_store/settings_file.h"

namespace {

constexpr uint8_t kFileNameLength = 64;
constexpr const char* kPrinterDevice = "prn";

void ShowDrawingInfo(const TDrawing& drawing) {
    const auto box = NewInfoDialog(drawing.FullPath());
    FillInfoDialog(*box, drawing);
    TProgram::DeskTop->ExecView(box.get());
}

struct TReportWindow {
    TEnterDialog* Window;  // owned by the desktop while the report is shown
    TListBox* List;        // owned by Window
};

TReportWindow InsertReportWindow(std::string_view title, TReportCollection& lines) {
    auto window = std::make_unique<TEnterDialog>(TRect(2, 1, 77, 21), std::string(title));
    window->HelpCtx = hcChooseList;
    // Both owned by the window; the list box uses the bar for as long as both live.
    auto* bar = window->Insert(std::make_unique<TScrollBar>(TRect(73, 1, 74, 19)));
    auto* list = window->Insert(std::make_unique<TListBox>(TRect(1, 1, 73, 19), 1, bar));
    list->NewList(&lines);
    return {TProgram::DeskTop->Insert(std::move(window)), list};
}

void ShowFocusedDrawing(const TListBox& list) {
    const auto number = ReportLineNumber(list.List->ItemText(list.Focused));
    const TDrawing* drawing = number ? FindDrawingByNumber(*Drawings, *number) : nullptr;
    if (drawing != nullptr)
        ShowDrawingInfo(*drawing);
}

}  // namespace

void ShowReportOnScreen(std::string_view title, TReportCollection& lines) {
    if (TProgram::DeskTop == nullptr || !Drawings)
        return;
    const TReportWindow report = InsertReportWindow(title, lines);
    while (TProgram::DeskTop->ExecView(report.Window) != cmCancel) {
        if (lines.Count() > 0)
            ShowFocusedDrawing(*report.List);
    }
    TProgram::DeskTop->Delete(report.Window);
}

void WriteReport(uint16_t output, const TReportCollection& lines) {
    if (!Drawings)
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
    // A file named "prn" is the printer too.
    if (dos::IsPrinterDevice(fileName)) {
        const TPrintingScope printing;
        failure = WriteReportEntries(fileName, lines, *Drawings, ReportPageLength);
    } else {
        failure = WriteReportEntries(fileName, lines, *Drawings, ReportPageLength);
    }
    if (!failure.empty())
        MessageBox("%s", {failure}, mfError | mfOKButton);
}
