/*
 * Drives VESK in a tmux session on a folder with two catalogued drawings, sending keys and waiting
 * for the text that shows the program has caught up. A small shell script plays the user's own
 * program and leaves what it was given in a file, which the tests read back and compare. The
 * fixture makes a fresh folder and session for each test. A test closes its dialogs before it
 * ends, because the teardown then sends Alt-X and expects the exit code 0.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "vesk_e2e.h"

// A new user's first hour: opening a drawing with one's own program, help where one is, and
// every result told.

namespace {

class FirstHour : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
        dir_.Write("vesk.dat",
                   CatalogueBytes({{.Number = 1, .Name = "ANNEX.DWG", .Client = "BETA"},
                                   {.Number = 2, .Name = "PLAN.DWG", .Client = "ACME"}}));
        dir_.Write("ANNEX.DWG", "annex");
        dir_.Write("PLAN.DWG", "plan");
        // The user's program: it writes what it was given, and that it ran without a terminal.
        const std::string record =
            dir_.Write("record", "#!/bin/sh\n{ echo \"$@\"; [ -t 0 ] || echo no-terminal; } > '" +
                                     Args().string() + ".new'\nmv '" + Args().string() + ".new' '" +
                                     Args().string() + "'\n");
        // VESK_OPEN_COMMAND names the script by its path, so it needs the execute bit.
        chmod(record.c_str(), 0755);
        vesk_ = StartVesk(dir_, {"VESK_OPEN_COMMAND=" + record + " --file=%f"});
        ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    }
    void TearDown() override {
        // Googletest runs TearDown after a skip in SetUp too, and then there is no session to end.
        if (vesk_ == nullptr)
            return;
        vesk_->SendKeys("M-x");
        EXPECT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();
    }

    std::filesystem::path Args() const { return dir_.Path() / "args"; }
    // What the user's program was given, once it has run; empty when it did not.
    std::string Opened() {
        // Waits up to 10 seconds (100 times 100 ms). The script writes args.new and renames it to
        // args, so once args exists it is complete.
        for (int i = 0; i < 100 && !std::filesystem::exists(Args()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string text = dir_.Read("args").value_or("");
        // Without this the next call would find the old file at once and return the previous
        // launch's arguments.
        std::filesystem::remove(Args());
        return text;
    }

    // Members are destroyed in reverse order, so the session goes before the folder it runs in.
    TTempDir dir_;
    std::unique_ptr<TmuxSession> vesk_;
};

}  // namespace

TEST_F(FirstHour, F3InTheChooserAndInFindOpensTheDrawingWithTheUsersProgram) {
    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Open a drawing")) << vesk_->Screen();
    vesk_->SendKeys("o");
    ASSERT_TRUE(vesk_->WaitForText("F3 Open \u2502 C:\\ANNEX.DWG  BETA")) << vesk_->Screen();
    vesk_->SendKeys("Down");
    // Waiting for PLAN here makes sure the bar has moved before F3 opens the drawing under it.
    ASSERT_TRUE(vesk_->WaitForText("F3 Open \u2502 C:\\PLAN.DWG  ACME")) << vesk_->Screen();
    vesk_->SendKeys("F3");
    EXPECT_EQ(Opened(), "--file=" + (dir_.Path() / "PLAN.DWG").string() + "\nno-terminal\n");
    // VESK stays, its list on the screen.
    EXPECT_TRUE(vesk_->WaitForText("Choose")) << vesk_->Screen();
    vesk_->SendKeys("Escape");

    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Find drawings")) << vesk_->Screen();
    vesk_->SendKeys("f");
    ASSERT_TRUE(vesk_->WaitForText("2 of 2")) << vesk_->Screen();
    // Typed in small letters, it still finds the client BETA, and the count drops from 2 to 1.
    vesk_->SendText("beta");
    ASSERT_TRUE(vesk_->WaitForText("1 of 2")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("\u2502 C:\\ANNEX.DWG  BETA")) << vesk_->Screen();
    vesk_->SendKeys("F3");
    EXPECT_EQ(Opened(), "--file=" + (dir_.Path() / "ANNEX.DWG").string() + "\nno-terminal\n");
    EXPECT_TRUE(vesk_->WaitForText("1 of 2")) << vesk_->Screen();
    vesk_->SendKeys("Escape");
}

TEST_F(FirstHour, F1ShowsTheHelpOfTheDesktopAndOfTheDrawingDialogAndEscClosesIt) {
    vesk_->SendKeys("F1");
    ASSERT_TRUE(vesk_->WaitForText("Help: The desktop and its menus")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("Add many drawings     catalogues every matching file"))
        << vesk_->Screen();
    vesk_->SendKeys("Escape");
    std::string screen;
    EXPECT_TRUE(vesk_->WaitFor(
        [](const std::string& s) { return s.find("Help:") == std::string::npos; }, screen))
        << screen;

    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Edit a drawing")) << vesk_->Screen();
    vesk_->SendKeys("e");
    ASSERT_TRUE(vesk_->WaitForText("ANNEX.DWG")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("C:\\ANNEX.DWG")) << vesk_->Screen();
    vesk_->SendKeys("F1");
    ASSERT_TRUE(vesk_->WaitForText("Help: A client line")) << vesk_->Screen();
    vesk_->SendKeys("Escape");
    // Both conditions together show that Esc closed the help alone: the dialog's Salesman label
    // must still be there.
    EXPECT_TRUE(vesk_->WaitFor(
        [](const std::string& s) {
            return s.find("Help:") == std::string::npos && s.find("Salesman") != std::string::npos;
        },
        screen))
        << screen;
    vesk_->SendKeys("Escape");
    EXPECT_TRUE(vesk_->WaitFor(
        [](const std::string& s) { return s.find("Salesman") == std::string::npos; }, screen))
        << screen;
}

TEST_F(FirstHour, AnEmptyPickerAndAReportFileAreTold) {
    vesk_->SendKeys("M-g");
    ASSERT_TRUE(vesk_->WaitForText("Configure")) << vesk_->Screen();
    vesk_->SendKeys("c");
    ASSERT_TRUE(vesk_->WaitForText("File type")) << vesk_->Screen();
    vesk_->SendText("*.XYZ");  // typed over the selected *.DWG
    vesk_->SendKeys("Enter");
    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Add a drawing")) << vesk_->Screen();
    vesk_->SendKeys("a");
    // The folder does hold ANNEX.DWG and PLAN.DWG, but neither matches the new file type.
    EXPECT_TRUE(vesk_->WaitForText("No file in C:\\ matches *.XYZ.")) << vesk_->Screen();
    vesk_->SendKeys("Enter");

    // A fatal failure inside the helper only returns from the helper; this macro ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(OpenReportRange(*vesk_, "c", 2));
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("File name")) << vesk_->Screen();
    vesk_->SendText("clients.txt");
    vesk_->SendKeys("Enter");
    EXPECT_TRUE(vesk_->WaitForText("The report of 2 drawings was")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("C:\\clients.txt")) << vesk_->Screen();
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "clients.txt"));
    vesk_->SendKeys("Enter");
}
