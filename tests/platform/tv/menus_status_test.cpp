/*
 * Plays scripted keys and mouse actions into the test application and checks which command comes
 * out and what the screen shows. Input is queued on the headless driver first; App->Run() or
 * ExecView then consumes it until something ends the loop. A queued Alt-X usually provides that
 * end, and a false RanDry() shows that the run stopped before the script was used up. Commands are
 * read back from App->LastCommand, and rows either from the screen buffer or from the picture the
 * driver last received.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/tv/button.h"
#include "platform/tv/inputline.h"
#include "tv_test_support.h"

namespace {

class StatusLineTest : public TvTest {};

TEST_F(StatusLineTest, ShowsTheHintOfTheFocusedViewsHelpContext) {
    EXPECT_EQ(Row(24).substr(0, 30), " F10 Menu  Alt-X Quit \xB3 Ready ");
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "H"));
    d->HelpCtx = 4;
    auto* printer = d->Insert(std::make_unique<TInputLine>(TRect{2, 2, 20, 3}, 10));
    printer->HelpCtx = 20;
    // This line sets no help context of its own, so while it is focused the status line falls back
    // to the dialog's 4.
    d->Insert(std::make_unique<TInputLine>(TRect{2, 4, 20, 5}, 10));
    struct Step {
        std::function<void()> act;
        std::string row;
    } steps[] = {
        {[] {}, " Label \xB3 Context 20"},
        {[&] { d->SelectNext(true); }, " Label \xB3 Context 4 "},
        {[&] { TProgram::DeskTop->Delete(d); }, " F10 Menu  Alt-X Quit \xB3 Ready"},
    };
    for (const auto& s : steps) {
        s.act();
        // The status line picks up a changed help context during Idle, so the row is compared only
        // afterwards.
        App->Idle();
        EXPECT_EQ(Row(24).substr(0, s.row.size()), s.row);
    }
}

TEST_F(StatusLineTest, KeysWorkOnlyInTheirContextRange) {
    TDialog dialog(TRect{5, 2, 55, 14}, "Context 4");
    dialog.HelpCtx = 4;
    dialog.Insert(std::make_unique<TInputLine>(TRect{2, 2, 20, 3}, 10));
    Driver->Key(kbAltX);  // typed before any Idle ran
    Driver->Key(kbF10);
    Driver->Key(kbEsc);
    // Context 4 falls into the range 1 to 0xFFFF, whose single item has no key. Alt-X and F10
    // therefore do nothing here, and it is Esc that ends the dialog with cmCancel.
    EXPECT_EQ(TProgram::DeskTop->ExecView(&dialog), cmCancel);
    EXPECT_EQ(App->LastCommand, 0);
    // With the dialog gone the context is 0 again, and the same key now quits.
    Driver->Key(kbAltX);
    App->Run();
    EXPECT_FALSE(Driver->RanDry()) << "Alt-X ended the run in context 0";
}

TEST_F(StatusLineTest, AClickOnAnItemGivesItsCommand) {
    Driver->Click({12, 24});  // " Alt-X Quit " starts at column 10
    // No key is queued behind the click, so the click's own command must end the run.
    App->Run();
    EXPECT_FALSE(Driver->RanDry());
}

class MenuTest : public TvTest {};

TEST_F(MenuTest, MenusOpenByKeyboardAndMouse) {
    // Columns of the bar text "  File  Edit  ": F is at 2 and E at 8.
    const TPoint file{2, 0}, edit{8, 0};
    // An open box has its border on row 1, One on row 2, the separator on row 3 and Two on row 4.
    const TPoint one{3, 2}, two{3, 4}, desk{40, 12};
    // A command of 0 means that the script must leave the menu without choosing anything.
    struct Case {
        const char* what;
        std::function<void(THeadlessDriver&)> script;
        uint16_t command;
    } cases[] = {
        {"F10 Enter Enter",
         [](THeadlessDriver& d) {
             d.Key(kbF10);
             d.Key(kbEnter);
             d.Key(kbEnter);
         },
         cmTestOne},
        {"F10 Down Down Enter skips the separator",
         [](THeadlessDriver& d) {
             d.Key(kbF10);
             d.Key(kbDown);
             // The first Down opens the box with One selected; this one passes the separator and
             // lands on Two.
             d.Key(kbDown);
             d.Key(kbEnter);
         },
         cmTestTwo},
        {"Alt-F then a hot letter",
         [](THeadlessDriver& d) {
             d.Key(AltKey('F'));
             d.Type("t");
         },
         cmTestTwo},
        {"Alt-E Enter",
         [](THeadlessDriver& d) {
             d.Key(AltKey('E'));
             d.Key(kbEnter);
         },
         cmTestThree},
        {"Right moves to the next submenu",
         [](THeadlessDriver& d) {
             d.Key(AltKey('F'));
             // With a box already open, Right opens the neighbour's box too, so one Enter is
             // enough. In the F10 case below no box is open yet and Down has to open it.
             d.Key(kbRight);
             d.Key(kbEnter);
         },
         cmTestThree},
        {"F10 Right Down Enter",
         [](THeadlessDriver& d) {
             d.Key(kbF10);
             d.Key(kbRight);
             d.Key(kbDown);
             d.Key(kbEnter);
         },
         cmTestThree},
        {"Alt-F then Alt-E",
         [](THeadlessDriver& d) {
             d.Key(AltKey('F'));
             d.Key(AltKey('E'));
             d.Key(kbEnter);
         },
         cmTestThree},
        {"Esc twice leaves",
         [](THeadlessDriver& d) {
             d.Key(AltKey('F'));
             // The first Esc closes the box, the second leaves the bar.
             d.Key(kbEsc);
             d.Key(kbEsc);
         },
         0},
        {"click, click",
         [&](THeadlessDriver& d) {
             d.Click(file);
             d.Click(two);
         },
         cmTestTwo},
        {"press and drag",
         [&](THeadlessDriver& d) {
             d.MouseDown(file);
             d.MouseMove(one);
             d.MouseUp(one);
         },
         cmTestOne},
        {"drag across to the other menu",
         [&](THeadlessDriver& d) {
             d.MouseDown(file);
             d.MouseMove(edit);
             d.MouseMove({edit.x, 2});
             d.MouseUp({edit.x, 2});
         },
         cmTestThree},
        {"a click elsewhere closes",
         [&](THeadlessDriver& d) {
             d.Click(file);
             d.Click(desk);
         },
         0},
    };
    // Whatever a menu covers must be restored, so each case is compared with this picture.
    const TScreenBuffer before = Screen->Buffer();
    for (const auto& c : cases) {
        // The cases share one application, so a command left by the previous case has to be
        // cleared.
        App->LastCommand = 0;
        c.script(*Driver);
        Driver->Key(kbAltX);  // ends the run once the menu is done
        App->Run();
        EXPECT_EQ(App->LastCommand, c.command) << c.what;
        EXPECT_FALSE(Driver->RanDry()) << c.what;
        EXPECT_EQ(ScreenDump(Screen->Buffer()), ScreenDump(before)) << c.what;
    }
}

TEST_F(MenuTest, F10InAnOpenMenuClosesIt) {
    const std::string desk = Row(2);
    Driver->Key(AltKey('F'));
    Driver->Key(kbF10);
    Driver->Pause();
    Driver->Key(kbAltX);
    App->Run();
    // The driver's rows hold the last flush, made at the pause after F10; a box still open would
    // show here.
    EXPECT_EQ(Driver->Row(2), desk);
    EXPECT_EQ(Driver->Row(0).substr(0, 8), "  File  ");
    EXPECT_EQ(Driver->Attr(3, 0), 0x70) << "nothing selected in the bar";
}

TEST_F(MenuTest, AnOpenMenuIsDrawnBelowItsEntry) {
    // A pause lets the loop flush the screen while the box is open.
    Driver->Key(AltKey('F'));
    Driver->Pause();
    Driver->Key(kbEsc);
    Driver->Key(kbEsc);
    Driver->Key(kbAltX);
    App->Run();
    // The keys after the pause cause no further flush, so this picture still has the open box
    // although the run is over.
    const TScreenBuffer& shown = Driver->Flushed();
    EXPECT_EQ(ScreenRowPart(shown, 0, 0, 7), "  File ");
    EXPECT_EQ(ScreenAttr(shown, 2, 0), 0x24) << "the hot letter of the selected entry";
    EXPECT_EQ(ScreenAttr(shown, 3, 0), 0x20) << "selected entry";
    EXPECT_EQ(ScreenAttr(shown, 9, 0), 0x70) << "the next entry";
    EXPECT_EQ(ScreenRowPart(shown, 1, 0, 10), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(ScreenRowPart(shown, 2, 0, 10), "\xB3  One   \xB3");
    EXPECT_EQ(Driver->Row(4).substr(0, 10), "\xB3  Two   \xB3");
    // Column 4 is the n of One; column 3 would be the hot letter with a colour of its own.
    EXPECT_EQ(Driver->Attr(4, 2), 0x20) << "the first entry is selected";
    EXPECT_EQ(ScreenRowPart(shown, 3, 0, 10), "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4");
}

}  // namespace
