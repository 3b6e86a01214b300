/*
 * Checks the two ways a drawing's facts are shown: as an overlay on the graphics screen and as the
 * information dialog. For the overlay, a test catalogues a drawing, sets the graphics mode, draws
 * the facts and reads the frame back cell by cell through the fixture's font. The dialog is
 * inspected as a tree of views and then as text, for which it is lent to the desktop for a moment.
 * Both use the drawing made by AddDrawing, whose client, dates and comment are fixed there.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "display_fixture.h"
#include "drawings/info_dialog.h"
#include "platform/tv/button.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"
#include "slides/display.h"
#include "slides/slide_view.h"

namespace {

using display_test::BlackCell;
using display_test::CellText;
using display_test::DisplayTest;

// These are colour numbers as they stand in the frame's pixels, not text attributes.
constexpr int kGreen = 2;
constexpr int kBlue = 1;
constexpr int kBlack = 0;

// Row and column count text cells of 8 by 16 pixels, so the 640 by 480 screen has 30 rows of 80.
struct Fact {
    int row, column, colour;
    std::string text;
};

// The facts of the fixture's drawing C:\PLANS\HOUSE.DWG as the overlay shows them.
std::vector<Fact> HouseFacts(const std::string& number, const std::string& kind) {
    // The frame covers columns 10 to 69. In its top row the corner and 19 line characters fill 10
    // to 29, the 20 characters of the title 30 to 49, and the other half 50 to 69. The bottom row
    // is two corners with 58 characters between them.
    return {
        {0, 10, kGreen, "\xC9" + std::string(19, '\xCD')},
        {0, 30, kGreen, " C:\\PLANS\\HOUSE.DWG "},
        {0, 50, kGreen, std::string(19, '\xCD') + "\xBB"},
        {2, 15, kBlue, "Number:   " + number},
        {2, 32, kBlue, kind},
        {2, 43, kBlue, "Size: 12345 bytes"},
        {4, 15, kBlue, "Created:  01/02/93   Last updated:  24/12/95"},
        {6, 15, kBlue, "Client:   Acme Ltd"},
        {8, 15, kBlue, "Product:  Gearbox"},
        {10, 15, kBlue, "Salesman: J. Smith"},
        {12, 15, kBlue, "Comments: Second issue"},
        {14, 28, kGreen, "Press a key to continue"},
        {15, 10, kGreen, "\xC8" + std::string(58, '\xCD') + "\xBC"},
    };
}

// CellText gives "?" for a cell that is no glyph in the expected colours, so one comparison covers
// the character, its place and its colour.
void ExpectFacts(const vga::IndexedImage& frame, const std::vector<Fact>& facts) {
    for (const Fact& f : facts)
        EXPECT_EQ(
            CellText(frame, f.row, f.column, static_cast<int>(f.text.size()), f.colour, kBlack),
            f.text)
            << "row " << f.row << ", column " << f.column;
}

// Kind 0 reads "Drawing", while 1 and 2 both read "Block". Number and kind are passed to
// HouseFacts because they are what the test chooses; the other facts stay the same.
TEST_F(DisplayTest, OverlayDrawsEveryFactInItsPlaceAndColour) {
    struct Case {
        uint16_t kind;
        std::string kindText;
    } cases[] = {{0, "Drawing"}, {1, "Block"}, {2, "Block"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TDrawing& house = AddDrawing("C:\\PLANS\\HOUSE.DWG", 4711, 12345, c.kind);
        // Mode 0x12 is the VGA's 640 by 480 mode with 16 colours. It is set anew in each round, so
        // the overlay is drawn on a cleared screen and the cells expected to be black are not left
        // over from the case before.
        SetVideoMode(0x12);
        DrawDrawingFacts(house);
        const vga::IndexedImage frame = Machine->Frame();
        ExpectFacts(frame, HouseFacts("4711", c.kindText));
        for (int row = 1; row < 15; ++row) {
            EXPECT_EQ(CellText(frame, row, 10, 1, kGreen, kBlack), "\xBA") << row;
            EXPECT_EQ(CellText(frame, row, 69, 1, kGreen, kBlack), "\xBA") << row;
        }
        // Cells the table leaves alone stay black, inside the frame and around it.
        for (auto [row, column] :
             {std::pair{1, 11}, {2, 14}, {3, 40}, {13, 68}, {0, 9}, {0, 70}, {16, 10}, {29, 79}})
            EXPECT_TRUE(BlackCell(frame, row, column)) << row << "," << column;
        // The last text leaves green as the colour the slide starts in.
        EXPECT_EQ(Machine->GraphicsRegister(0), kGreen);
        // Destroys the drawing that house refers to, so nothing after this may use it. The next
        // case then adds the same path to an empty list.
        Drawings()->FreeAll();
    }
}

// The title, with a space on either side, starts at column 40 less half its length, rounded down.
// 22 characters start at 29, and so do 23, which puts the odd one on the right. The long path
// makes 78 characters and starts at column 1, running over the frame on both sides.
TEST_F(DisplayTest, OverlayTitleIsCentredOnTheFrameAndCutAtTheScreen) {
    struct Case {
        std::string path;
        int first;  // column of the leading space
    } cases[] = {
        {"C:\\DRAWINGS\\PART.DWG", 29},  // 20 characters: columns 29 to 50
        {"C:\\DRAWINGS\\PARTS.DWG", 29},
        {"C:\\A.DWG", 35},
        {"C:\\" + std::string(64, 'D') + "\\PLAN.DWG", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TDrawing& drawing = AddDrawing(c.path);
        SetVideoMode(0x12);
        DrawDrawingFacts(drawing);
        const vga::IndexedImage frame = Machine->Frame();
        const std::string title = " " + c.path + " ";
        EXPECT_EQ(CellText(frame, 0, c.first, static_cast<int>(title.size()), kGreen, kBlack),
                  title);
        // A title that starts inside the frame has a piece of the top line just before it. The
        // long one covers the frame's corner, so there is no line to look for.
        if (c.first > 10) {
            EXPECT_EQ(CellText(frame, 0, c.first - 1, 1, kGreen, kBlack), "\xCD");
        }
        Drawings()->FreeAll();
    }
}

// The screen text of a dialog's rows, as drawn on the desktop.
std::vector<std::string> DialogRows(TDialog& dialog) {
    // The desktop takes a second owning pointer to a dialog the caller still owns. The release
    // after Remove gives it up again, so the function must not return between the two, or the
    // dialog would be deleted twice.
    TProgram::DeskTop->Insert(std::unique_ptr<TView>(&dialog));
    std::vector<std::string> rows;
    const TRect r = dialog.GetBounds();
    // The bounds count from the top of the desktop, one row below the top of the screen, hence y +
    // 1 when reading the buffer.
    for (int y = r.a.y; y < r.b.y; ++y)
        rows.push_back(TScreen::Instance->Buffer().RowText(y + 1).substr(
            static_cast<size_t>(r.a.x), static_cast<size_t>(r.b.x - r.a.x)));
    (void)TProgram::DeskTop->Remove(&dialog).release();
    return rows;
}

// The defaulted comparison lets whole lists be compared at once, and the output operator makes a
// mismatch print as bounds and text.
struct Placed {
    TRect bounds;
    std::string text;
    friend bool operator==(const Placed&, const Placed&) = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "(" << p.bounds.a.x << "," << p.bounds.a.y << ")-(" << p.bounds.b.x << ","
               << p.bounds.b.y << ") \"" << p.text << "\"";
}

// Keeps the order of the subviews, so a comparison with the result also fixes the order in which
// the texts stand in the dialog.
std::vector<Placed> StaticTexts(const TDialog& dialog) {
    std::vector<Placed> texts;
    for (const auto& view : dialog.Subviews())
        if (auto* text = dynamic_cast<const TStaticText*>(view.get()))
            texts.push_back({text->GetBounds(), text->Text});
    return texts;
}

TEST_F(DisplayTest, InformationDialogHasItsLabelsValuesAndButtonInPlace) {
    TDrawing& house = AddDrawing("C:\\PLANS\\HOUSE.DWG", 4711, 12345, 1);
    std::unique_ptr<TDialog> dialog = NewInfoDialog(house.FullPath());
    FillInfoDialog(*dialog, house);

    EXPECT_EQ(dialog->GetBounds(), TRect(15, 3, 70, 20));
    EXPECT_EQ(dialog->Title, "C:\\PLANS\\HOUSE.DWG");
    EXPECT_EQ(dialog->HelpCtx, 99);
    // The bounds are relative to the dialog and exclude their right and bottom edges: "Number:"
    // runs from column 3 up to 10, exactly its 7 characters. The seven labels come first, then the
    // nine values.
    const std::vector<Placed> expected = {
        {{3, 2, 10, 3}, "Number:"},     {{33, 2, 38, 3}, "Size:"},
        {{3, 4, 12, 5}, "Created:"},    {{25, 4, 39, 5}, "Last updated:"},
        {{3, 6, 13, 7}, "Client:"},     {{3, 8, 13, 9}, "Product:"},
        {{3, 10, 13, 11}, "Salesman:"}, {{14, 2, 20, 3}, "4711"},
        {{22, 2, 28, 3}, "Block"},      {{40, 2, 54, 3}, "12345 bytes"},
        {{14, 4, 24, 5}, "01/02/93"},   {{40, 4, 50, 5}, "24/12/95"},
        {{14, 6, 42, 7}, "Acme Ltd"},   {{14, 8, 42, 9}, "Gearbox"},
        {{14, 10, 42, 11}, "J. Smith"}, {{3, 12, 45, 13}, "Second issue"},
    };
    EXPECT_EQ(StaticTexts(*dialog), expected);
    std::vector<const TButton*> buttons;
    for (const auto& view : dialog->Subviews())
        if (auto* button = dynamic_cast<const TButton*>(view.get()))
            buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->GetBounds(), TRect(25, 14, 35, 16));
    // The tildes mark the highlighted shortcut letter and are not drawn, which is why the row is
    // searched for plain "OK" further down.
    EXPECT_EQ(buttons[0]->Title, "~O~K");
    EXPECT_EQ(buttons[0]->Command, cmOK);
    EXPECT_TRUE(buttons[0]->Flags & bfDefault);

    const std::vector<std::string> rows = DialogRows(*dialog);
    // The cut starts at column 3, where the labels stand. The value placed at column 14 therefore
    // appears 11 characters into the text.
    EXPECT_EQ(rows[2].substr(3, 48), "Number:    4711    Block      Size:  12345 bytes");
    EXPECT_EQ(rows[4].substr(3, 45), "Created:   01/02/93   Last updated:  24/12/95");
    EXPECT_EQ(rows[6].substr(3, 20), "Client:    Acme Ltd ");
    EXPECT_EQ(rows[8].substr(3, 20), "Product:   Gearbox  ");
    EXPECT_EQ(rows[10].substr(3, 20), "Salesman:  J. Smith ");
    EXPECT_EQ(rows[12].substr(3, 15), "Second issue   ");
    EXPECT_NE(rows[0].find(" C:\\PLANS\\HOUSE.DWG "), std::string::npos) << rows[0];
    EXPECT_NE(rows[14].find("OK"), std::string::npos) << rows[14];
}

}  // namespace
