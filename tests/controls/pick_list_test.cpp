#include <memory>
#include <string>
#include <vector>

#include "controls/pick_from_list.h"
#include "controls/pick_input_line.h"
#include "controls_fixture.h"
#include "platform/tv/collection.h"
#include "platform/tv/statusline.h"
#include "support/golden_screen.h"

namespace {

constexpr char kFrameTopLeft = '\xC9';  // the double frame of an active dialog

std::unique_ptr<TStringCollection> ListOf(const std::vector<std::string>& texts) {
    auto list = std::make_unique<TStringCollection>(100, 100);
    for (const auto& text : texts)
        list->Insert(text);
    return list;
}

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Name" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return names;
}

// A dialog with two pick lines of 25 characters, as the drawing dialog has them.
struct TPickDialog {
    explicit TPickDialog(TStringCollection* first, TStringCollection* second = nullptr)
        : Dialog(std::make_unique<TDialog>(TRect(10, 4, 70, 17), "Drawing")),
          First(Dialog->Insert(
              std::make_unique<TPickInputLine>(TRect(15, 2, 42, 3), 25, kbF2, first, 7))),
          Second(Dialog->Insert(std::make_unique<TPickInputLine>(
              TRect(15, 4, 42, 5), 25, kbF2, second != nullptr ? second : first, 8))) {
        First->Select();
    }
    std::unique_ptr<TDialog> Dialog;
    TPickInputLine* First;   // owned by Dialog
    TPickInputLine* Second;  // owned by Dialog
};

}  // namespace

TEST_F(ControlsTest, PickKeyOpensTheListOnTheLinesTextAndEnterTakesTheFocusedOne) {
    auto names = ListOf(Numbered(12));
    TPickDialog d(names.get());
    d.First->SetText("Name05");
    Driver->Key(kbF2);
    Driver->Pause();
    Driver->Key(kbDown);
    Driver->Key(kbEnter);
    Driver->Key(kbEsc);  // ends the dialog before the screen is shown again
    TProgram::DeskTop->ExecView(d.Dialog.get());
    EXPECT_EQ(d.First->GetText(), "Name06");

    // The pop-up covers columns 40 to 69 and rows 10 to 20 of the desktop (screen rows 11 to
    // 21) and shows nine names, the first one first.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {40, 11, 70, 22}, R"(
        ╔═[■]════════════════════════╗
        ║ Name00                    ▲║
        ║ Name01                    ▒║
        ║ Name02                    ▒║
        ║ Name03                    ▒║
        ║ Name04                    ■║
        ║ Name05                    ▒║
        ║ Name06                    ▒║
        ║ Name07                    ▒║
        ║ Name08                    ▼║
        ╚════════════════════════════╝
        )"));
    // The status line shows the hint of the list's own help context.
    EXPECT_NE(ShownRow(24).find("Context 7"), std::string::npos) << ShownRow(24);
}

TEST_F(ControlsTest, PickListsOpenWhereTheLinesTextIsOrWouldStand) {
    auto names = ListOf({"Acme", "Bolt", "Crane", "Dune"});
    struct Case {
        const char* text;
        const char* taken;  // Enter at once takes the entry the list opened on
    } cases[] = {
        {"", "Acme"},        // an empty line: the first
        {"Crane", "Crane"},  // the line's own name
        {"Bz", "Crane"},     // a name not in the list: the one after where it would stand
        {"Zulu", "Dune"},    // after them all: the last
    };
    for (const Case& c : cases) {
        TPickDialog d(names.get());
        d.First->SetText(c.text);
        Driver->Key(kbF2);
        Driver->Key(kbEnter);
        Driver->Key(kbEsc);
        TProgram::DeskTop->ExecView(d.Dialog.get());
        EXPECT_EQ(d.First->GetText(), c.taken) << '"' << c.text << '"';
    }
}

TEST_F(ControlsTest, PickListEndsWithoutChangeOnEscapeOrTheCloseBox) {
    auto names = ListOf({"Acme", "Bolt"});
    struct Case {
        const char* name;
        std::function<void(THeadlessDriver&)> cancel;
    } cases[] = {
        {"Esc", [](THeadlessDriver& d) { d.Key(kbEsc); }},
        {"close box",
         [](THeadlessDriver& d) {
             d.Click({40 + 2, 11});
         }},
    };
    for (const auto& c : cases) {
        TPickDialog d(names.get());
        d.First->SetText("Cogs");
        Driver->Key(kbF2);
        Driver->Key(kbDown);
        c.cancel(*Driver);
        TProgram::DeskTop->ExecView(d.Dialog.get());
        EXPECT_EQ(d.First->GetText(), "Cogs") << c.name;
    }
}

TEST_F(ControlsTest, DoubleClickOnANamePutsItIntoTheLine) {
    auto names = ListOf({"Acme", "Bolt", "Cogs"});
    TPickDialog d(names.get());
    Driver->Key(kbF2);
    Driver->DoubleClick({43, 14});  // the third row of the list
    TProgram::DeskTop->ExecView(d.Dialog.get());
    EXPECT_EQ(d.First->GetText(), "Cogs");
}

TEST_F(ControlsTest, RightClickOnAnUnfocusedLineFillsItAndKeepsTheFocus) {
    auto clients = ListOf({"Acme", "Bolt"});
    auto products = ListOf({"Gear", "Nut"});
    TPickDialog d(clients.get(), products.get());
    // The second line's fourth column: the dialog stands at (10,4) of the desktop, below the
    // menu bar.
    Driver->Click({10 + 15 + 3, 1 + 4 + 4}, mbRightButton);
    Driver->Key(kbDown);
    Driver->Key(kbEnter);
    TProgram::DeskTop->ExecView(d.Dialog.get());
    EXPECT_EQ(d.Second->GetText(), "Nut");
    EXPECT_EQ(d.First->GetText(), "");
    EXPECT_TRUE(d.First->GetState(sfSelected));
    EXPECT_FALSE(d.Second->GetState(sfSelected));
}

TEST_F(ControlsTest, PressesThatDoNotOpenTheList) {
    auto names = ListOf({"Acme"});
    auto none = ListOf({});
    struct Case {
        const char* name;
        bool emptyList;
        std::function<void(THeadlessDriver&, TPoint)> press;
    } cases[] = {
        {"both buttons", false,
         [](THeadlessDriver& d, TPoint p) { d.Click(p, mbLeftButton | mbRightButton); }},
        {"F2, empty list", true, [](THeadlessDriver& d, TPoint) { d.Key(kbF2); }},
        {"right click, empty list", true,
         [](THeadlessDriver& d, TPoint p) { d.Click(p, mbRightButton); }},
        {"another key", false, [](THeadlessDriver& d, TPoint) { d.Key(kbF3); }},
    };
    for (const auto& c : cases) {
        TPickDialog d(c.emptyList ? none.get() : names.get());
        d.Second->SetText("abcdef");
        c.press(*Driver, {10 + 15 + 3, 1 + 4 + 4});
        Driver->Key(kbEnter);  // would take "Acme" if a list had opened
        TProgram::DeskTop->ExecView(d.Dialog.get());
        EXPECT_EQ(d.First->GetText(), "") << c.name;
        EXPECT_EQ(d.Second->GetText(), "abcdef") << c.name;
    }
}

TEST_F(ControlsTest, RightClickOnALineWithAnEmptyListPlacesTheCaretAsALeftClick) {
    auto none = ListOf({});
    // On the focused line (row 2 of the dialog) and on the other one (row 4): the typed X
    // shows where the caret went and that nothing was left selected.
    for (const int row : {2, 4}) {
        for (const uint8_t button : {mbLeftButton, mbRightButton}) {
            TPickDialog d(none.get());
            d.First->SetText("abcdef");
            d.Second->SetText("abcdef");
            Driver->Click({10 + 15 + 3, 1 + 4 + row}, button);
            Driver->Type("X");
            TProgram::DeskTop->ExecView(d.Dialog.get());
            TPickInputLine* line = row == 2 ? d.First : d.Second;
            EXPECT_EQ(line->GetText(), "abXcdef") << row << " " << int(button);
        }
    }
}

TEST_F(ControlsTest, PickListOffersTextsAddedSinceTheDialogWasBuiltCutToTheLine) {
    auto names = ListOf({"Bolt"});
    auto d = std::make_unique<TDialog>(TRect(10, 4, 70, 17), "Short");
    auto* line =
        d->Insert(std::make_unique<TPickInputLine>(TRect(15, 2, 24, 3), 5, kbF2, names.get(), 9));
    names->Insert("Acme Industries");
    Driver->Key(kbF2);
    Driver->Key(kbEnter);
    TProgram::DeskTop->ExecView(d.get());
    EXPECT_EQ(line->GetText(), "Acme ");
    d.reset();
    EXPECT_EQ(names->Count(), 2);  // the list outlives the line and its dialog
}

TEST_F(ControlsTest, PickFromListIsSizedToItsEntries) {
    struct Case {
        int entries;
        int bottomRow;  // the screen row of the dialog's lower frame
        int shown;      // names shown at once
    } cases[] = {{3, 1 + 4, 3}, {19, 1 + 20, 19}, {30, 1 + 20, 19}};
    for (const auto& c : cases) {
        auto names = ListOf(Numbered(c.entries));
        int16_t index = 0;
        Driver->Pause();
        Driver->Key(kbEsc);
        EXPECT_EQ(PickFromList(*names, 15, 5, "Files", index), "");
        // Columns 2 to 21 of the desktop (width 15 + 5); rows from 1, H + 1 high.
        EXPECT_EQ(Shown(2, 2, 1), std::string(1, kFrameTopLeft)) << c.entries;
        EXPECT_EQ(Shown(21, c.bottomRow + 1, 1), "\xBC") << c.entries << ShownRow(c.bottomRow + 1);
        EXPECT_EQ(Shown(4, 2 + c.shown, 6), Numbered(c.shown)[c.shown - 1]) << c.entries;
        EXPECT_NE(Shown(4, 3 + c.shown, 4), "Name") << c.entries;
        EXPECT_NE(Shown(2, 2, 20).find("Files"), std::string::npos);
    }
}

TEST_F(ControlsTest, PickFromListAnswersAndMovesTheIndex) {
    auto names = ListOf({"Acme", "Bolt", "Cogs"});
    struct Case {
        const char* name;
        int16_t start;
        std::vector<uint16_t> keys;
        std::string result;
        int16_t index;
    } cases[] = {
        {"Enter at the start", 1, {kbEnter}, "Bolt", 1},
        {"moved down", 0, {kbDown, kbDown, kbEnter}, "Cogs", 2},
        {"cancelled", 1, {kbDown, kbEsc}, "", 1},
        {"one past the end", 3, {kbEnter}, "Cogs", 2},
        {"far past the end", 300, {kbEnter}, "Cogs", 2},
        {"negative", -4, {kbEnter}, "Acme", 0},
    };
    for (const auto& c : cases) {
        int16_t index = c.start;
        for (const uint16_t key : c.keys)
            Driver->Key(key);
        EXPECT_EQ(PickFromList(*names, 15, 5, "", index), c.result) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    EXPECT_EQ(names->Count(), 3);
}

TEST_F(ControlsTest, PickFromListWiderThanTheDesktopIsFittedToIt) {
    auto names = ListOf({std::string(90, 'x'), "short"});
    int16_t index = 1;
    Driver->Pause();
    Driver->Key(kbUp);
    Driver->Key(kbEnter);
    EXPECT_EQ(PickFromList(*names, 100, 5, std::string(95, 'd'), index), "short");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Shown(0, 2, 1), std::string(1, kFrameTopLeft)) << ShownRow(2);
    EXPECT_EQ(Shown(79, 2, 1), "\xBB") << ShownRow(2);
    EXPECT_EQ(Shown(2, 3, 5), "short");
}
