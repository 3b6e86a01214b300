/*
 * Drives the built vesk through tmux from its first screen to its end: menus, a dialog, an
 * untouched catalogue, and the effect of locale and terminal type. Each test starts a session in
 * its own temporary directory, waits for a text before sending the next key, and ends with M-x
 * where vesk got as far as running. Files are examined after the vesk-ended text, whose number is
 * the exit status, so that vesk has finished writing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "vesk_e2e.h"

namespace {}  // namespace

TEST(EndToEnd, MenusOpenByKeyAndClickAndAltXGivesTheTerminalBack) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
    EXPECT_TRUE(vesk->WaitForText("F10 Menu"));
    // A run of the shade character shows that the desktop was drawn, not just the menu bar and
    // status line.
    EXPECT_NE(vesk->Screen().find("\u2593\u2593\u2593\u2593"), std::string::npos) << vesk->Screen();

    // F10 selects the menu bar; Down opens the selected menu.
    vesk->SendKeys("F10");
    vesk->SendKeys("Down");
    EXPECT_TRUE(vesk->WaitForText("Add a drawing")) << vesk->Screen();
    vesk->SendKeys("Escape");
    vesk->SendKeys("M-r");
    EXPECT_TRUE(vesk->WaitForText("Show by Directory")) << vesk->Screen();
    vesk->SendKeys("Escape");
    // The menu bar is the top row, row 0; the click opens a menu there without any key.
    vesk->Click(23, 0);
    EXPECT_TRUE(vesk->WaitForText("Update/weed")) << vesk->Screen();
    vesk->SendKeys("Escape");

    vesk->SendKeys("M-x");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    // The drawing count belongs to vesk's own screen, so finding it here would mean the terminal
    // was not given back.
    EXPECT_EQ(vesk->Screen().find("drawings"), std::string::npos) << vesk->Screen();
    // Nothing was changed, so ending must create neither a catalogue nor a settings file.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "vesk.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "vesk.cfg"));
}

TEST(EndToEnd, ACatalogueIsCountedAndLeftAsItWas) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    // Records whose files were never found.
    dir.Write("vesk.dat",
              CatalogueBytes({{.Number = 1, .Name = "A.DWG"}, {.Number = 2, .Name = "B.DWG"}}));
    // Taken before vesk starts, so the comparison at the end covers loading as well as leaving.
    const auto before = FileBytes(dir.Path() / "vesk.dat");
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("2 drawings")) << vesk->Screen();
    vesk->SendKeys("M-x");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    EXPECT_EQ(FileBytes(dir.Path() / "vesk.dat"), before);
}

TEST(EndToEnd, ADialogOpensTakesTextAndCloses) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
    vesk->SendKeys("M-g");
    ASSERT_TRUE(vesk->WaitForText("Configure")) << vesk->Screen();
    vesk->SendKeys("c");
    ASSERT_TRUE(vesk->WaitForText("Set configuration")) << vesk->Screen();
    vesk->SendText("*.dxf");
    EXPECT_TRUE(vesk->WaitForText("*.dxf")) << vesk->Screen();
    vesk->SendKeys("Enter");
    std::string screen;
    // Waits for the title to go, since M-x is meant for the main screen and not for a dialog still
    // open.
    EXPECT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return s.find("Set configuration") == std::string::npos; },
        screen))
        << screen;
    vesk->SendKeys("M-x");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    const auto settings = FileBytes(dir.Path() / "vesk.cfg");
    const std::string text(settings.begin(), settings.end());
    // The field shows the text as typed, *.dxf, but the settings hold it in capitals.
    EXPECT_NE(text.find("*.DXF"), std::string::npos);
}

// In the C locale the frames, the desktop and the shadows come in the terminal's line-drawing
// set and ASCII, never as UTF-8; a terminal that cannot place its cursor is refused, saying so.
TEST(EndToEnd, TheLocaleAndTheTerminalDecideWhatIsSent) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    {
        // The inner block ends the first session and removes its directory before the second
        // terminal type is tried.
        TTempDir dir;
        auto vesk = StartVesk(dir, {"LANG=C"});
        ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Add a drawing")) << vesk->Screen();
        const std::string screen = vesk->Screen();
        // Every byte of a UTF-8 multibyte character has its top bit set, so a count of 0 means the
        // screen is pure ASCII.
        EXPECT_EQ(std::count_if(screen.begin(), screen.end(), [](char c) { return c & 0x80; }), 0)
            << screen;
        // In the line-drawing set l is the upper left corner, q a horizontal line and a the
        // checkerboard; the captured screen shows them as plain letters.
        EXPECT_NE(screen.find("lqqqq"), std::string::npos) << screen;  // the menu's frame
        EXPECT_NE(screen.find("aaaa"), std::string::npos) << screen;   // the desktop
        vesk->SendKeys("Escape");
        vesk->SendKeys("M-x");
        EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    TTempDir dir;
    auto vesk = StartVesk(dir, {"TERM=dumb"});
    // The refusal comes at start, with status 1, so there is no first screen to wait for and no
    // M-x to send.
    ASSERT_TRUE(vesk->WaitForText("vesk-ended-1")) << vesk->Screen();
    EXPECT_NE(vesk->Screen().find("vesk: the terminal (TERM=dumb) cannot move its cursor"),
              std::string::npos)
        << vesk->Screen();
}
