/*
 * Runs the program in a tmux session and drives its client report by keystrokes, checking the
 * screen and the report file. SetUp stores two drawings and waits until the program counts them; a
 * test then calls ShowByClient, whose argument picks the output (0 screen, 1 printer, 2 file),
 * answers what follows and ends with Quit. Waiting for a text before sending the next key keeps
 * that key from reaching a window that is not open yet.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "vesk_e2e.h"

namespace {

class ReportEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
        // Drawings in C:\ whose files were never found, each with a client.
        dir_.Write("vesk.dat", CatalogueBytes({{.Number = 7, .Name = "A1.DWG", .Client = "ACME"},
                                               {.Number = 3, .Name = "B2.DWG", .Client = "BETA"}}));
        vesk_ = StartVesk(dir_, Environment());
        ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    }
    // SetUp calls this once the object is built, so a derived fixture's override decides the
    // environment before the program starts.
    virtual std::vector<std::string> Environment() const { return {}; }

    // Reports -> Show by client -> the output chosen -> OK -> the default range -> OK.
    void ShowByClient(int downs) {
        ASSERT_NO_FATAL_FAILURE(OpenReportRange(*vesk_, "c", downs));
        EXPECT_TRUE(vesk_->WaitForText("ACME")) << vesk_->Screen();
        EXPECT_TRUE(vesk_->WaitForText("BETA")) << vesk_->Screen();
        vesk_->SendKeys("Enter");
    }

    void Quit() {
        vesk_->SendKeys("M-x");
        EXPECT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();
    }

    TTempDir dir_;
    // Declared after dir_, so it is destroyed first, while dir_ still exists.
    std::unique_ptr<TmuxSession> vesk_;
};

}  // namespace

// A print command that never reads: the print is stopped after a few seconds, or at once with
// Esc; either way the user is told and the program goes on.
class HungPrinterEndToEnd : public ReportEndToEnd {
  protected:
    std::vector<std::string> Environment() const override {
        // With 1000 seconds to sleep, the command outlasts the waits below, so it cannot end a
        // print by itself.
        return {"VESK_PRINT_COMMAND=sleep 1000"};
    }

    void ExpectTold(const std::string& text, std::chrono::seconds limit) {
        std::string last;
        EXPECT_TRUE(vesk_->WaitFor(
            [&](const std::string& s) { return Flowing(s).find(text) != std::string::npos; }, last,
            limit))
            << last;
        // Enter closes the box; waiting for its text to go keeps the next round from matching the
        // old message.
        vesk_->SendKeys("Enter");
        EXPECT_TRUE(vesk_->WaitFor(
            [&](const std::string& s) { return Flowing(s).find(text) == std::string::npos; }, last))
            << last;
    }
};

TEST_F(HungPrinterEndToEnd, APrintThatIsNeverReadIsStoppedAndTold) {
    ShowByClient(1);
    ASSERT_TRUE(vesk_->WaitForText("Printing...")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("Esc stops the print")) << vesk_->Screen();
    ExpectTold(
        "The report could not be written to prn (write fault: the print command \"sleep 1000\" "
        "took "
        "nothing for 5 seconds and was stopped).",
        std::chrono::seconds(15));

    // The same session prints again after each stop, which shows that the program survived the one
    // before.
    for (const char* stop : {"Escape", "C-c"}) {
        SCOPED_TRACE(stop);
        ShowByClient(1);
        ASSERT_TRUE(vesk_->WaitForText("Printing...")) << vesk_->Screen();
        vesk_->SendKeys(stop);
        // The 3 seconds are less than the 5 after which the program gives up by itself, and the
        // wording differs, so a timeout does not pass for a key press.
        ExpectTold("the print was stopped before its end", std::chrono::seconds(3));
    }
    Quit();
}

TEST_F(ReportEndToEnd, ShowByClientOnTheScreenListsTheLines) {
    ShowByClient(0);
    ASSERT_TRUE(vesk_->WaitForText("Show by client")) << vesk_->Screen();
    ASSERT_TRUE(vesk_->WaitForText("    7 ACME")) << vesk_->Screen();
    ASSERT_TRUE(vesk_->WaitForText("    3 BETA")) << vesk_->Screen();
    const std::string screen = vesk_->Screen();
    EXPECT_NE(screen.find("A1.DWG"), std::string::npos) << screen;
    // Enter shows the focused line's drawing; Esc closes the box, then the report.
    vesk_->SendKeys("Enter");
    // No arrow key was sent, so the focus must start on ACME's line, number 7, not on number 3.
    EXPECT_TRUE(vesk_->WaitForText("C:\\A1.DWG")) << vesk_->Screen();
    vesk_->SendKeys("Escape");
    vesk_->SendKeys("Escape");
    std::string last;
    EXPECT_TRUE(vesk_->WaitFor(
        [](const std::string& s) { return s.find("Show by client") == std::string::npos; }, last))
        << last;
    Quit();
}

TEST_F(ReportEndToEnd, ShowByClientToAFileWritesTheEntries) {
    ShowByClient(2);
    ASSERT_TRUE(vesk_->WaitForText("Save to file")) << vesk_->Screen();
    vesk_->SendText("clients.txt");
    vesk_->SendKeys("Enter");
    std::string last;
    EXPECT_TRUE(vesk_->WaitFor(
        [](const std::string& s) { return s.find("Save to file") == std::string::npos; }, last))
        << last;
    // Where it went and how many it holds are told.
    EXPECT_TRUE(vesk_->WaitForText("The report of 2 drawings was")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    Quit();
    // Read only after the program has ended, so nothing is still being written.
    const std::string text = FileText(dir_.Path() / "clients.txt");
    // Searching backwards from position 0 can match only at the very start, so nothing may precede
    // the first entry.
    EXPECT_EQ(text.rfind("---------- C:\\A1.DWG ----------\r\n", 0), 0u) << text;
    // The drawing's file was never found, hence 0 bytes and two empty dates.
    EXPECT_NE(text.find("Number:      7   Drawing Size: 0 bytes\r\nCreated:     Last updated: "
                        "\r\nClient:   ACME\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("---------- C:\\B2.DWG ----------\r\n"), std::string::npos) << text;
    // The last three bytes are a form feed and a line end, closing the final page.
    EXPECT_EQ(text.substr(text.size() - 3), "\f\r\n");
}
