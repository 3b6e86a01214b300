/*
 * Holds the help texts as constant tables and finds the topic for a help context. Each place has
 * an array of lines; kTopics ties a context to a title, that array and, where the place has
 * fields, the shared dialog keys. HelpTopicFor handles context 0 itself, then searches kTopics,
 * and falls back to the plain dialog's topic. The topics hold spans, not copies, so the arrays
 * must stay in static storage as they are here.
 */
#include "help/help_texts.h"

#include "platform/tv/commands.h"
#include "program/commands.h"

namespace {

// The keys of every dialog, after the lines of the topics that have fields.
constexpr THelpLine kDialogKeys[] = {
    {"Tab / Shift-Tab", "moves to the next / the previous field"},
    {"Alt + letter", "goes to the field or button of that letter"},
    {"Enter", "presses the focused button, or the default one"},
    {"Esc", "cancels: the dialog closes and nothing changes"},
};

// The help window does not wrap: a meaning is written to fit HelpMeaningWidth, and a longer one
// risks being cut at the right edge. "takes a drawing out of the catalogue; its file stays" uses
// all 52 columns. A heading keeps its text in Meaning with an empty Key, because the layout drops
// the key of a heading.
constexpr THelpLine kDesktop[] = {
    {"F10", "opens the menu bar: arrows move, Enter chooses"},
    {"Alt + letter", "opens that menu: Alt-D, Alt-R or Alt-G"},
    {"Alt-X", "leaves VESK; the catalogue is saved first"},
    {"F1", "help for the place you are in, here and in dialogs"},
    {"", ""},
    {"", "Drawings (Alt-D)", true},
    {"Add a drawing", "catalogues a file picked from the file type's list"},
    {"Edit a drawing", "changes a drawing's client, product and comments"},
    {"Display a drawing", "shows a drawing's slide or preview, or its facts"},
    {"Remove a drawing", "takes a drawing out of the catalogue; its file stays"},
    {"Add many drawings", "catalogues every matching file of a folder at once"},
    {"Find drawings", "finds drawings as you type, in all their texts"},
    {"Open a drawing", "opens a drawing's file with your program (F3)"},
    {"Fill from the drawings", "fills empty fields from the files' properties"},
    {"", ""},
    {"", "Reports (Alt-R)", true},
    {"Show by Client", "a range of clients' drawings: screen, printer, file"},
    {"Show by Product", "the same by product"},
    {"Show by Salesman", "the same by salesman"},
    {"Show by Directory", "the same by directory"},
    {"Export to a CSV file", "the whole catalogue as a file for spreadsheets"},
    {"", ""},
    {"", "General (Alt-G)", true},
    {"Launch", "runs the program set in Configure"},
    {"Update/weed", "refreshes sizes and dates, asks about files gone"},
    {"Configure", "sets the file type, program, printer and autosave"},
    {"Show totals", "counts the catalogue and the memory free"},
};

// Used twice: for the context hcDialogFields and for the fallback topic, so a change here shows in
// both. Only what the shared dialog keys do not say belongs here, since those follow directly
// after it.
constexpr THelpLine kDialog[] = {
    {"Space", "turns a choice on or off, or presses a button"},
};

// One array serves the client, product and salesman lines, so its wording has to suit all three.
// The leading blanks of "  in that list" indent it under the key it belongs to.
constexpr THelpLine kNameLine[] = {
    {"F2 / right button", "lists the names in use, opened on the one typed"},
    {"  in that list", "letters go to the first name that begins so;"},
    {"", "Enter takes the name, Esc leaves the line as it was"},
};

constexpr THelpLine kDirectoryLine[] = {
    {"F2 / right button", "lists the catalogue's directories"},
    {"  in that list", "letters go to the first that begins so;"},
    {"", "Enter takes the directory, Esc leaves the line"},
};

constexpr THelpLine kChooseList[] = {
    {"Up / Down", "moves the bar; PgUp, PgDn, Home and End too"},
    {"letters", "go to the first entry that begins with them"},
    {"Backspace", "takes the last letter back"},
    {"Enter / double click", "chooses the entry under the bar"},
    {"Esc", "closes the list and chooses nothing"},
};

// The last line is flagged as a heading only to start it at the left edge instead of in the
// meaning column; the flag changes the layout, not the colour.
constexpr THelpLine kDrawingList[] = {
    {"Up / Down", "moves the bar; PgUp, PgDn, Home and End too"},
    {"letters", "go to the first file name that begins with them"},
    {"Enter / double click", "chooses it: to edit, display, remove or open"},
    {"F3", "opens the drawing's file with your program"},
    {"Esc", "closes the list"},
    {"", "The status line shows the drawing's path and client.", true},
};

constexpr THelpLine kReportList[] = {
    {"Up / Down", "moves the bar; PgUp, PgDn, Home and End too"},
    {"Enter / double click", "shows the facts of the drawing under the bar"},
    {"F3", "opens the drawing's file with your program"},
    {"Esc", "closes the report"},
    {"", "The status line shows the drawing's path and client.", true},
};

constexpr THelpLine kOutputChoice[] = {
    {"Up / Down", "chooses where the report goes"},
    {"", "Screen: a list here; Printer: VESK_PRINT_COMMAND;"},
    {"", "File: a text file in the PC code page (CP437)"},
};

// The keys here are the labels of the dialog's fields rather than keystrokes; the keystrokes come
// from the shared dialog lines added in kTopics.
constexpr THelpLine kPrinterDialog[] = {
    {"Name", "the printer's name, one no other printer has"},
    {"Normal, Compressed", "control codes as hexadecimal pairs, e.g. 1B40"},
    {"Eject", "the code that ends a page, e.g. 0C"},
    {"Lines/page", "lines on a printed page, up to 255"},
};

constexpr THelpLine kFind[] = {
    {"letters", "narrow the list to drawings holding what is typed"},
    {"", "in the path, client, product, salesman or comments;"},
    {"", "what was found is marked in each row"},
    {"Up / Down", "moves the bar; PgUp and PgDn too"},
    {"Enter / double click", "displays the drawing under the bar"},
    {"F2", "edits the drawing under the bar"},
    {"F3", "opens the drawing's file with your program"},
    {"Esc", "closes Find"},
};

// The example lines are headings because they need the full width: the one with p-101.dwg takes 57
// columns, more than the 52 a meaning has. In it the first directory below C:\clients, ACME, goes
// to the client and the second, PUMP, to the product. Each doubled backslash is one on the screen.
constexpr THelpLine kPathRule[] = {
    {"{client}\\{product}", "a level for each directory below the chosen one:"},
    {"", "{client}, {product}, {salesman} or {comments}"},
    {"", "takes that directory's name"},
    {"*", "skips a directory"},
    {"", ""},
    {"", "C:\\clients with {client}\\{product} gives", true},
    {"", "C:\\clients\\ACME\\PUMP\\p-101.dwg client ACME, product PUMP.", true},
    {"", "A field that holds a text keeps it; the drawing's own", true},
    {"", "properties fill what is still empty.", true},
};

constexpr THelpLine kDrawingInfo[] = {
    {"Enter / Esc", "closes the facts of the drawing"},
};

constexpr THelpLine kHelpWindow[] = {
    {"Up / Down", "scrolls the help; PgUp, PgDn, Home and End too"},
    {"Esc", "closes the help"},
};

// Pairs a help context with its topic, so that the search needs no order or numbering of the
// contexts.
struct TTopicEntry {
    uint16_t Context;
    THelpTopic Topic;
};

// A new place needs its line array above and an entry here. Without the entry nothing fails: the
// place just shows the plain dialog's help. If a context stood here twice, the first entry would
// win. The lists, the facts and the help window pass an empty span for the shared lines, so no
// dialog keys follow theirs.
constexpr TTopicEntry kTopics[] = {
    {hcClientList, {"A client line", kNameLine, kDialogKeys}},
    {hcProductList, {"A product line", kNameLine, kDialogKeys}},
    {hcSalesmanList, {"A salesman line", kNameLine, kDialogKeys}},
    {hcDialogFields, {"A dialog's fields", kDialog, kDialogKeys}},
    {hcChooseList, {"A list", kChooseList, {}}},
    {hcDirectoryList, {"A directory line", kDirectoryLine, kDialogKeys}},
    {hcDrawingList, {"Choosing a drawing", kDrawingList, {}}},
    {hcReportList, {"A report on the screen", kReportList, {}}},
    {hcOutputChoice, {"Where the report goes", kOutputChoice, kDialogKeys}},
    {hcPathRule, {"Fields from the path", kPathRule, kDialogKeys}},
    {hcPrinterDialog, {"A printer", kPrinterDialog, kDialogKeys}},
    {hcFindDrawings, {"Find drawings", kFind, {}}},
    {hcDrawingInfo, {"A drawing's facts", kDrawingInfo, {}}},
    {hcHelpWindow, {"Help", kHelpWindow, {}}},
};

// Kept out of kTopics because context 0 alone does not tell the desktop from a dialog without a
// context; onDesktop decides between this topic and the next.
constexpr THelpTopic kDesktopTopic{"The desktop and its menus", kDesktop, {}};
constexpr THelpTopic kDialogTopic{"A dialog", kDialog, kDialogKeys};

}  // namespace

// The reference returned points into the constant tables, so it stays valid for the whole run and
// callers need not copy the topic.
const THelpTopic& HelpTopicFor(uint16_t helpCtx, bool onDesktop) {
    // Tested before the search, and the only case in which onDesktop counts: a context other than
    // 0 gives the same topic with or without a dialog open.
    if (helpCtx == hcNoContext)
        return onDesktop ? kDesktopTopic : kDialogTopic;
    for (const TTopicEntry& entry : kTopics) {
        if (entry.Context == helpCtx)
            return entry.Topic;
    }
    return kDialogTopic;
}
