/*
 * Runs the real program in a tmux pane and chooses its launch entry, once for a script that can
 * run and once for a batch file that cannot. Each test fills a temporary home before the program
 * starts, waits for the complete screen before sending a key, and afterwards requires that screen
 * again without leftovers. Leaving with M-x and seeing status 0 shows that the program outlived
 * the launch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {

// The program's own screen: menu bar, drawing count and status line.
bool ShowsTheWholeScreen(const std::string& screen) {
    // All four must stand in one capture, so a half-drawn screen does not pass; the count is 0
    // because neither test writes a catalogue.
    return screen.find("Drawings  Reports  General") != std::string::npos &&
           screen.find("0 drawings") != std::string::npos &&
           screen.find("F10 Menu") != std::string::npos &&
           screen.find("\u2593\u2593\u2593\u2593\u2593\u2593") != std::string::npos;
}

void ChooseLaunch(TmuxSession& vesk) {
    vesk.SendKeys("M-g");
    // The menu has to be open before the letter is sent, or the l could arrive with no menu to
    // take it.
    ASSERT_TRUE(vesk.WaitForText("Update/weed")) << vesk.Screen();
    vesk.SendKeys("l");
}

}  // namespace

TEST(EndToEnd, LaunchHandsTheTerminalToAMappedScriptAndComesBackWhole) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    // Drive C: is HOME; the setting names the script in other letter cases than the host does.
    WriteFile(dir.Path() / "vesk.cfg", SettingsWithProgram("c:\\BIN\\Mark.SH one two"));
    // The arguments are written before the echo, so the file is there once the text shows; the
    // sleep leaves time to capture the screen while the script still holds it.
    WriteFile(dir.Path() / "bin" / "mark.sh",
              "#!/bin/sh\n"
              "printf '%s\\n' \"$@\" > launched.txt\n"
              "echo script-is-running\n"
              "sleep 2\n");
    std::filesystem::permissions(dir.Path() / "bin" / "mark.sh", std::filesystem::perms::owner_all);

    auto vesk = StartVesk(dir);
    std::string screen;
    ASSERT_TRUE(vesk->WaitFor(ShowsTheWholeScreen, screen)) << screen;
    ChooseLaunch(*vesk);

    // While the script runs it has the terminal to itself.
    ASSERT_TRUE(vesk->WaitForText("script-is-running")) << vesk->Screen();
    EXPECT_EQ(vesk->Screen().find("F10 Menu"), std::string::npos) << vesk->Screen();

    EXPECT_TRUE(vesk->WaitFor(
        [](const std::string& s) {
            return ShowsTheWholeScreen(s) && s.find("script-is-running") == std::string::npos;
        },
        screen))
        << screen;
    std::ifstream marker(dir.Path() / "launched.txt");
    std::string first, second;
    std::getline(marker, first);
    std::getline(marker, second);
    EXPECT_EQ(first, "one");
    EXPECT_EQ(second, "two");

    // The program still answers its keys.
    vesk->SendKeys("M-x");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
}

TEST(EndToEnd, ABatchFileThatCannotRunHereIsReported) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    // No settings file: the default program, c:\acad.bat, is HOME/acad.bat.
    WriteFile(dir.Path() / "acad.bat", "@echo off\r\nacad\r\n");
    // With the execute bit set, a missing permission cannot be the reason for the refusal.
    std::filesystem::permissions(dir.Path() / "acad.bat", std::filesystem::perms::owner_all);

    auto vesk = StartVesk(dir);
    std::string screen;
    ASSERT_TRUE(vesk->WaitFor(ShowsTheWholeScreen, screen)) << screen;
    ChooseLaunch(*vesk);
    ASSERT_TRUE(vesk->WaitForText("could not be started")) << vesk->Screen();
    EXPECT_NE(vesk->Screen().find("c:\\acad.bat"), std::string::npos) << vesk->Screen();
    vesk->SendKeys("Enter");
    EXPECT_TRUE(vesk->WaitFor(
        [](const std::string& s) {
            return ShowsTheWholeScreen(s) && s.find("could not be started") == std::string::npos;
        },
        screen))
        << screen;
    vesk->SendKeys("M-x");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    // Launching the default program and leaving must not create a settings file.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "vesk.cfg"));
}
