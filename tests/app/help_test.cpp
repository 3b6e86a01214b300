/*
 * Checks the help in two ways: its texts are compared as data with the menus and the column
 * widths, and the help window is driven by keys in the whole application. In the second kind the
 * keys are queued first, Run works through them, and the expectations then search the kept
 * screens. A Pause keeps a screen, so these tests reason by neighbours: with the help in shot n,
 * shot n + 1 is the screen after Esc.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app_shots.h"
#include "help/help_texts.h"
#include "help/help_window.h"
#include "platform/tv/menuview.h"
#include "program/commands.h"
#include "support/catalogue_access.h"
#include "support/events.h"
#include "support/stored_records.h"

namespace {

// Menu names mark their shortcut letter with tildes and help keys do not, so "~O~pen" has to
// become "Open" before the two can match. The argument is a copy, which leaves the menu's own name
// as it is.
std::string WithoutTildes(std::string text) {
    std::erase(text, '~');
    return text;
}

}  // namespace

// One line for each command of the menus, and every line within its columns.
TEST_F(AppTest, TheDesktopsHelpHasALineForEveryMenuCommand) {
    Start();
    const THelpTopic& desktop = HelpTopicFor(hcNoContext, true);
    std::set<std::string> keys;
    for (const THelpLine& line : desktop.Lines)
        keys.insert(std::string(line.Key));
    // Goes one level down: the bar's own entries are not looked up, only the items of their
    // submenus. A command added to a menu fails here until the desktop's topic has a line whose
    // key is spelled the same.
    for (const TMenuItem& menu : TProgram::MenuBar->Menu.Items) {
        for (const TMenuItem& item : menu.SubMenu)
            EXPECT_TRUE(keys.contains(WithoutTildes(item.Name))) << WithoutTildes(item.Name);
    }
}

TEST(HelpTexts, EveryPlaceHasItsOwnTopicAndEveryLineFits) {
    const uint16_t places[] = {hcClientList,   hcProductList,   hcSalesmanList, hcDialogFields,
                               hcChooseList,   hcDirectoryList, hcDrawingList,  hcReportList,
                               hcOutputChoice, hcPrinterDialog, hcFindDrawings, hcDrawingInfo,
                               hcHelpWindow,   hcPathRule};
    const THelpTopic& dialog = HelpTopicFor(hcNoContext, false);
    // Holds views, not copies, so the titles must outlive the set. Equal titles collapse into one
    // entry: 14 places and the two general topics have to end at 16.
    std::set<std::string_view> titles = {HelpTopicFor(hcNoContext, true).Title, dialog.Title};
    for (const uint16_t place : places) {
        const THelpTopic& topic = HelpTopicFor(place, false);
        // Compares addresses, since a place that fell back on the dialog's topic would get that
        // same object.
        EXPECT_NE(&topic, &dialog) << place;
        titles.insert(topic.Title);
    }
    EXPECT_EQ(&HelpTopicFor(4242, false), &dialog) << "a place without a topic: a dialog's";
    // Client, product and salesman lines share their texts but not their titles.
    EXPECT_EQ(titles.size(), std::size(places) + 2);
    // size() counts bytes, which equal columns only while each character is a single byte.
    for (const uint16_t place : places) {
        for (const std::string& line : HelpLines(HelpTopicFor(place, false)))
            EXPECT_LE(line.size(), HelpKeyWidth + 1 + HelpMeaningWidth) << line;
    }
    for (const std::string& line : HelpLines(HelpTopicFor(hcNoContext, true)))
        EXPECT_LE(line.size(), HelpKeyWidth + 1 + HelpMeaningWidth) << line;
}

class HelpTest : public AppShotTest {
  protected:
    // F1, and Esc once the help is shown: each leaves its screen shot.
    void ShowTheHelpAndCloseIt() {
        Driver->Key(kbF1);
        Driver->Pause();
        Driver->Key(kbEsc);
        Driver->Pause();
    }
};

TEST_F(HelpTest, F1OnTheDesktopShowsItsHelpAndEscClosesItChangingNothing) {
    Start();
    // Keeps the bare desktop as the shot before the help, which the closed screen is compared with
    // below; hence the help's index must be at least 1.
    Driver->Pause();
    ShowTheHelpAndCloseIt();
    Driver->Key(kbAltX);
    Run();
    const int help = FirstShotHolding("Help: The desktop and its menus");
    ASSERT_GE(help, 1) << ShotDump(Shots->Shots.size() - 1);
    EXPECT_TRUE(ShotHolds(static_cast<size_t>(help), "Open a drawing")) << ShotDump(help);
    // Closed, the screen is the desktop's as it was before.
    ASSERT_GT(Shots->Shots.size(), static_cast<size_t>(help + 1));
    EXPECT_TRUE(Shots->Shots[static_cast<size_t>(help) + 1] ==
                Shots->Shots[static_cast<size_t>(help) - 1])
        << ShotDump(help - 1) << ShotDump(help + 1);
    EXPECT_FALSE(Driver->RanDry());
}

TEST_F(HelpTest, F1InAnOpenMenuClosesItAndShowsTheHelpOfTheMenus) {
    Start();
    Driver->Key(AltKey('r'));
    Driver->Pause();
    ShowTheHelpAndCloseIt();
    Driver->Key(kbAltX);
    Run();
    const int menu = FirstShotHolding("Show by Directory");
    ASSERT_GE(menu, 0);
    const int help = FirstShotHolding("Help: The desktop and its menus");
    // The very next shot, so a single F1 both closed the menu and showed the help.
    EXPECT_EQ(help, menu + 1) << ShotDump(menu + 1);
    EXPECT_FALSE(ShotHolds(static_cast<size_t>(help) + 1, "Show by")) << ShotDump(help + 1);
    EXPECT_FALSE(Driver->RanDry());
}

TEST_F(HelpTest, F1InTheDrawingDialogShowsTheHelpOfItsLineAndTheDialogStays) {
    WriteHostFile("vesk.dat", CatalogueBytes({{.Name = "A.DWG", .Client = "ACME"}}));
    Start();
    Driver->Post(CommandEvent(cmEditDrawing));
    Driver->Key(kbEnter);  // the chooser: A.DWG
    Driver->Pause();
    ShowTheHelpAndCloseIt();  // on the client line
    Driver->Key(kbTab);
    Driver->Key(kbTab);
    Driver->Key(kbTab);
    Driver->Key(kbTab);  // the kind of drawing
    ShowTheHelpAndCloseIt();
    Driver->Key(kbEsc);  // cancels the drawing dialog
    Driver->Key(kbAltX);
    Run();
    const int line = FirstShotHolding("Help: A client line");
    ASSERT_GE(line, 0) << ShotDump(1);
    EXPECT_TRUE(ShotHolds(static_cast<size_t>(line), "lists the names in use")) << ShotDump(line);
    EXPECT_TRUE(ShotHolds(static_cast<size_t>(line) + 1, "C:\\A.DWG"));
    EXPECT_FALSE(ShotHolds(static_cast<size_t>(line) + 1, "Help:")) << ShotDump(line + 1);
    // The search starts at the first help shot and must end at a later one, so the topic followed
    // the focus. A text that is in no shot gives -1, which fails as well.
    const int fields = FirstShotHolding("Help: A dialog's fields", static_cast<size_t>(line));
    EXPECT_GT(fields, line) << ShotDump(line + 2);
    EXPECT_FALSE(CatalogDirty());
    EXPECT_FALSE(Driver->RanDry());
}

// F1 has a meaning of its own there: it chooses a printer, and in the chooser adds one.
TEST_F(HelpTest, F1OnThePrinterLineAndInThePrinterChooserKeepsItsMeaning) {
    Start();
    Driver->Post(CommandEvent(cmConfigure));
    Driver->Key(AltKey('s'));  // the printer line
    Driver->Key(kbF1);
    Driver->Pause();
    Driver->Key(kbF1);  // in the chooser: a new printer
    Driver->Pause();
    Driver->Key(kbEsc);
    Driver->Key(kbEsc);
    Driver->Key(kbAltX);
    Run();
    const int chooser = FirstShotHolding("Choose a printer");
    ASSERT_GE(chooser, 0) << ShotDump(1);
    EXPECT_GE(FirstShotHolding("Add a printer", static_cast<size_t>(chooser)), chooser);
    // Looks through all the shots: neither F1 may have brought up a help window.
    EXPECT_EQ(FirstShotHolding("Help:"), -1);
}
