/*
 * Picks the hint text from the help context the status line is given. The dialogs, lists and help
 * window have fixed texts; the drawing contexts ask the view on top by broadcast, so their text
 * follows the focused drawing; a context without a case gets the program's banner.
 */
#include "app/hint_status_line.h"

#include "program/commands.h"

namespace {

// The note the list of drawings on top has on its focused drawing; empty when it has none.
std::string FocusedDrawingNote(TView* top) {
    std::string note;
    // The address of note travels with the broadcast for a view to fill in; with no taker the hint
    // is empty, not the banner.
    Message(top, evBroadcast, cmDrawingNote, &note);
    return note;
}

}  // namespace

std::string THintStatusLine::Hint(uint16_t helpCtx) {
    switch (helpCtx) {
        case hcClientList:
            return "<F2>/Right Button: List of Clients";
        case hcProductList:
            return "<F2>/Right Button: List of Products";
        case hcSalesmanList:
            return "<F2>/Right Button: List of Salesmen";
        case hcDialogFields:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return "Tab/Shift-Tab to move through the fields";
        case hcChooseList:
            return "\x18\x19 Scroll   <ENTER> Choose   <ESC> Quit";
        case hcDirectoryList:
            return "<F2>/Right Button: List of Directories";
        case hcPrinterField:
            return "<F1> List of printers";
        case hcDrawingList:
        case hcReportList:
        case hcFindDrawings:
            return FocusedDrawingNote(TopView());
        case hcPrinterChooser:
            return "<F1> New printer   <F2> Edit printer   <ENTER> Choose";
        case hcHelpWindow:
            return "\x18\x19 Scroll   <ESC> Close";
        default:
            return BannerText;
    }
}
