#pragma once

#include <cstdint>

// The program's commands and help contexts, used by every subsystem.

inline constexpr uint16_t cmAddDrawing = 100;
inline constexpr uint16_t cmEditDrawing = 101;
inline constexpr uint16_t cmDisplayDrawing = 102;
inline constexpr uint16_t cmRemoveDrawing = 103;
inline constexpr uint16_t cmShowByClient = 104;
inline constexpr uint16_t cmShowByProduct = 105;
inline constexpr uint16_t cmShowBySalesman = 106;
inline constexpr uint16_t cmShowByDirectory = 107;
inline constexpr uint16_t cmLaunch = 108;
inline constexpr uint16_t cmUpdateWeed = 109;
inline constexpr uint16_t cmConfigure = 110;
inline constexpr uint16_t cmShowTotals = 111;
inline constexpr uint16_t cmAddManyDrawings = 112;
inline constexpr uint16_t cmFindDrawings = 113;
inline constexpr uint16_t cmExportCatalogue = 114;
inline constexpr uint16_t cmFindEdit = 115;
inline constexpr uint16_t cmOpenDrawing = 116;
// F3 in a drawing list: the list opens the drawing it has focused.
inline constexpr uint16_t cmOpenFocused = 117;
// To the application: open the drawing InfoPtr points to (a TDrawing of the catalogue).
inline constexpr uint16_t cmOpenFile = 118;
// Broadcast to the top view: the focused drawing list puts its drawing's note (full path and
// client) into the std::string InfoPtr points to.
inline constexpr uint16_t cmDrawingNote = 119;
// Broadcast by the application to the desktop's views: the catalogue's entries changed, and so
// the views that show them draw them again.
inline constexpr uint16_t cmCatalogueChanged = 120;
// Broadcast by the application to the desktop's views: a merge put another collection in place
// of the catalogue's drawings; a view that keeps positions or pointers into it builds them anew.
inline constexpr uint16_t cmCatalogueReplaced = 121;
inline constexpr uint16_t cmFillFromDrawings = 122;
inline constexpr uint16_t cmChoosePrinter = 23650;
inline constexpr uint16_t cmPrinterChosen = 23760;

inline constexpr uint16_t hcClientList = 1;
inline constexpr uint16_t hcProductList = 2;
inline constexpr uint16_t hcSalesmanList = 3;
inline constexpr uint16_t hcDialogFields = 4;
inline constexpr uint16_t hcChooseList = 5;
inline constexpr uint16_t hcDirectoryList = 6;
inline constexpr uint16_t hcDrawingList = 7;  // the drawing chooser
inline constexpr uint16_t hcReportList = 8;   // a report on the screen
inline constexpr uint16_t hcOutputChoice = 10;
inline constexpr uint16_t hcPathRule = 11;  // the line "Fields from the path"
inline constexpr uint16_t hcPrinterField = 20;
inline constexpr uint16_t hcPrinterChooser = 21;
inline constexpr uint16_t hcPrinterDialog = 22;
inline constexpr uint16_t hcDrawingInfo = 99;
inline constexpr uint16_t hcFindDrawings = 30;
inline constexpr uint16_t hcHelpWindow = 40;
