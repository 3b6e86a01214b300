/*
 * Drives ChooseDrawing with scripted keys and clicks and checks the index it answers, or -1 when
 * nothing is chosen. The call does not return until the dialog has ended, so each test queues its
 * whole script in Driver first. What is left in the script afterwards shows whether a dialog
 * opened and when it ended. Tests that look at the screen put a pause before the closing key and
 * read the flushed picture after the call.
 */
#include "drawings/chooser.h"

#include <functional>

#include "catalogue/catalogue_screen_fixture.h"
#include "support/golden_screen.h"
#include "support/merging_driver.h"

namespace {

// The dialog stands at (4,2) of the desktop, below the menu bar: its list's first row is
// screen row 4, its text from column 6.
constexpr int kFirstRow = 4;
constexpr int kTextColumn = 6;

}  // namespace

class ChooserTest : public CatalogueScreenTest {
  protected:
    // Three-digit numbers from 100 make name order the order of adding, so entry i is F(100 + i):
    // index 3 is F103.DWG.
    void CatalogueMany(int count) {
        for (int i = 0; i < count; ++i)
            Catalogue("C:\\DWG\\F" + std::to_string(100 + i) + ".DWG");
    }
};

TEST_F(ChooserTest, AnEmptyCatalogueAnswersAtOnceWithoutADialog) {
    const int flushes = Driver->Flushes();
    // A dialog would take this Enter; finding it still queued shows that none opened.
    Driver->Key(kbEnter);
    EXPECT_EQ(ChooseDrawing(0), -1);
    EXPECT_EQ(Driver->Remaining(), 1u);
    EXPECT_EQ(Driver->Flushes(), flushes);
}

TEST_F(ChooserTest, AnswersTheFocusedEntryUnlessCancelled) {
    CatalogueMany(5);
    struct Case {
        const char* name;
        int16_t initial;
        std::function<void(THeadlessDriver&)> keys;
        int16_t result;
        size_t left = 1;  // the F10, and the release of a double click's second press
    } cases[] = {
        {"Enter at once", 0, [](THeadlessDriver& d) { d.Key(kbEnter); }, 0},
        {"Enter at once, later start", 3, [](THeadlessDriver& d) { d.Key(kbEnter); }, 3},
        {"moved down", 1,
         [](THeadlessDriver& d) {
             d.Key(kbDown);
             d.Key(kbEnter);
         },
         2},
        {"Esc", 2,
         [](THeadlessDriver& d) {
             // The bar moves to 3 before Esc, so -1 shows that neither the start nor the focused
             // entry is answered.
             d.Key(kbDown);
             d.Key(kbEsc);
         },
         -1},
        {"close box", 2,
         [](THeadlessDriver& d) {
             // The frame's top row is screen row 3, one above the list, and the close box begins
             // two columns in from its left edge at 4.
             d.Click({4 + 2, 3});
         },
         -1},
        {"double click on the fifth row", 0,
         [](THeadlessDriver& d) {
             // Screen row 4 + 4 = 8 is the fifth row, index 4.
             d.DoubleClick({kTextColumn, kFirstRow + 4});
         },
         4, 2},
        {"typed letters", 0,
         [](THeadlessDriver& d) {
             // Lower-case letters find F103.DWG, so the search by typing ignores case.
             d.Type("f103");
             d.Key(kbEnter);
         },
         3},
    };
    for (const auto& c : cases) {
        c.keys(*Driver);
        Driver->Key(kbF10);  // left in the script unless the dialog ended before it
        EXPECT_EQ(ChooseDrawing(c.initial), c.result) << c.name;
        EXPECT_EQ(Driver->Remaining(), c.left) << c.name;
        // Empties the script, so that nothing one case left over reaches the next.
        Driver->Key(kbEnter);
        EXPECT_EQ(ChooseDrawing(0), 0);  // takes the F10 and the Enter
    }
    EXPECT_EQ(Drawings()->Count(), 5);
}

TEST_F(ChooserTest, ListsFileNamesInByteOrderInItsOwnSmallDialog) {
    // Only the file name decides the order, not the directory: A (0x41), a (0x61), b (0x62).
    Catalogue("C:\\DWG\\b.dwg");
    Catalogue("C:\\OTHER\\a.dwg");
    Catalogue("C:\\DWG\\A.DWG");
    Driver->Pause();
    Driver->Key(kbEsc);
    EXPECT_EQ(ChooseDrawing(0), -1);
    // The right and bottom edges are exclusive: 18 columns by 18 rows, 16 of them list rows
    // between the frame lines.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {4, 3, 22, 21}, R"(
        ╔═[■] Choose ════╗
        ║ A.DWG         ▲║
        ║ a.dwg         ■║
        ║ b.dwg         ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▒║
        ║               ▼║
        ╚════════════════╝
        )"));
    EXPECT_NE(ShownRow(24).find("Context 7"), std::string::npos) << ShownRow(24);
}

TEST_F(ChooserTest, AnEntryBelowTheVisibleRowsIsScrolledIntoView) {
    CatalogueMany(40);
    Driver->Pause();
    Driver->Key(kbEnter);
    EXPECT_EQ(ChooseDrawing(30), 30);
    bool seen = false;
    // Index 30 lies past the 16 visible rows. Any of them will do, since the test does not fix how
    // far the list scrolls.
    for (int row = kFirstRow; row < kFirstRow + 16; ++row)
        seen = seen || Shown(kTextColumn, row, 8) == "F130.DWG";
    EXPECT_TRUE(seen);
}

// A merge while the list is open puts a catalogue of another count and order in place: the list
// shows that one, its bar still on the drawing it was on.
TEST_F(ChooserTest, AMergeWhileTheListIsOpenShowsTheMergedCatalogueOnTheSameDrawing) {
    CatalogueMany(5);  // F100 to F104
    // The application goes before its screen is replaced and is built again on the new one.
    App.reset();
    auto& driver = NewScreen<TMergingDriver<>>([] {
        auto merged = std::make_unique<TDrawingCollection>(100, 100);
        for (const char* name : {"A.DWG", "B.DWG", "F100.DWG", "F102.DWG", "F103.DWG"})
            merged->Insert(std::make_unique<TDrawing>(TDrawingData{}, std::string("C:\\") + name));
        TheCatalogue().SetDrawings(std::move(merged));
    });
    App = std::make_unique<TTestApp>();
    App->Init();
    App->DrawView();
    driver.Key(kbDown);
    driver.Key(kbDown);  // on F102
    driver.Merge();
    driver.Pause();
    driver.Key(kbEnter);
    // F102 was at index 2 and is at 3 after the merge; a bar that kept its index would answer
    // F100.DWG.
    EXPECT_EQ(ChooseDrawing(0), 3);
    EXPECT_EQ(Drawings()->At(3)->Name(), "F102.DWG");
    // Names are padded or cut to the eight columns read from the screen, so remains of a longer
    // old name would show.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Shown(kTextColumn, kFirstRow + row, 8),
                  std::string(Drawings()->At(row)->Name()).append(8, ' ').substr(0, 8))
            << row;
    EXPECT_EQ(Shown(kTextColumn, kFirstRow + 5, 8), std::string(8, ' '));
}
