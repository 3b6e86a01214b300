#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "stored_catalogue.h"
#include "vesk_e2e.h"

// The sample office of scripts/demo, made the same way in a temporary folder: every report and
// a slide have something to show, and the repository's copy is never written.

namespace {

class DemoEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
        // The copy comes first because the helper program below works on the folder it fills.
        std::filesystem::copy(office_ / "files", dir_.Path(),
                              std::filesystem::copy_options::recursive);
        // The quotes keep a path with spaces in one piece when the shell reads the command.
        const std::string make = std::string(VESK_MAKE_OFFICE) + " '" + office_.string() + "' '" +
                                 dir_.Path().string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        // Drive C: is set to the temporary folder, and the pictures go to its png folder.
        vesk_ = StartVesk(dir_, {"VESK_DRIVES=C=" + dir_.Path().string(),
                                 "VESK_GRAPHICS=png:" + (dir_.Path() / "png").string()});
        ASSERT_TRUE(vesk_->WaitForText("8 drawings")) << vesk_->Screen();
    }

    void ShowReport(const std::string& letter, const std::string& title,
                    const std::vector<std::string>& shown) {
        ASSERT_NO_FATAL_FAILURE(OpenReportRange(*vesk_, letter));
        vesk_->SendKeys("Enter");
        ASSERT_TRUE(vesk_->WaitForText(title)) << vesk_->Screen();
        for (const std::string& text : shown)
            EXPECT_TRUE(vesk_->WaitForText(text)) << text << "\n" << vesk_->Screen();
        vesk_->SendKeys("Escape");
        std::string last;
        EXPECT_TRUE(vesk_->WaitFor(
            [&](const std::string& s) { return s.find(title) == std::string::npos; }, last))
            << last;
    }

    // Looks up to 100 times, 100 ms apart, so it gives up after about ten seconds. With the error
    // code a png folder that does not exist yet reads as empty instead of throwing.
    bool WaitForPng() const {
        for (int i = 0; i < 100; ++i) {
            std::error_code ignored;
            for (const auto& entry :
                 std::filesystem::directory_iterator(dir_.Path() / "png", ignored))
                if (entry.path().extension() == ".png")
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The two literals are joined by the compiler, so VESK_EXAMPLES has to be a string literal.
    const std::filesystem::path office_ = VESK_EXAMPLES "/office";
    TTempDir dir_;
    std::unique_ptr<TmuxSession> vesk_;
};

}  // namespace

TEST_F(DemoEndToEnd, EveryReportShowsTheOfficesDrawings) {
    ShowReport("c", "Show by client", {"ACME BUILDERS", "NORTHWIND LTD", "hall.dwg"});
    ShowReport("p", "Show by product", {"CONCERT HALL", "GEARBOX", "SYMBOLS"});
    ShowReport("s", "Show by salesman", {"J. SMITH", "M. JONES", "K. BÄCKER"});
    ShowReport("d", "Show by directory", {"C:\\plans", "C:\\machines", "C:\\blocks"});
    vesk_->SendKeys("M-x");
    EXPECT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();
    // The office itself must have no catalogue: the program wrote to the copy.
    EXPECT_FALSE(std::filesystem::exists(office_ / "files" / "vesk.dat"));
}

TEST_F(DemoEndToEnd, ADrawingWithASlideIsShownAndThePrintersAreThere) {
    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Display a drawing")) << vesk_->Screen();
    vesk_->SendKeys("d");
    ASSERT_TRUE(vesk_->WaitForText("pump.dwg")) << vesk_->Screen();
    // Down from the first name to the pump's: the chooser lists them one a row.
    const std::vector<std::string> rows = vesk_->Rows();
    int first = -1;
    int pump = -1;
    // Notes the first row with a drawing name and the row of pump.dwg. Their distance is the
    // number of Down keys: with rows 6 and 9, for example, three are sent.
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        if (first < 0 && rows[row].find(".dwg") != std::string::npos)
            first = row;
        if (rows[row].find("pump.dwg") != std::string::npos)
            pump = row;
    }
    ASSERT_GE(first, 0) << vesk_->Screen();
    for (int i = first; i < pump; ++i)
        vesk_->SendKeys("Down");
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(WaitForPng()) << vesk_->Screen();
    // The key ends the picture, and Escape then leaves the chooser.
    vesk_->SendKeys("x");
    vesk_->SendKeys("Escape");
    // The printer chooser of the configuration dialog lists the office's two printers.
    vesk_->SendKeys("M-g");
    ASSERT_TRUE(vesk_->WaitForText("Configure")) << vesk_->Screen();
    vesk_->SendKeys("c");
    ASSERT_TRUE(vesk_->WaitForText("Select Printer")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("LASER")) << vesk_->Screen();
    // The second printer is looked for only after these keys have opened the choice. The two
    // Escapes below go back out again.
    vesk_->SendKeys("M-s");
    vesk_->SendKeys("F1");
    EXPECT_TRUE(vesk_->WaitForText("DOT MATRIX")) << vesk_->Screen();
    vesk_->SendKeys("Escape");
    vesk_->SendKeys("Escape");
    vesk_->SendKeys("M-x");
    EXPECT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();
}

// The office holds drawings not catalogued yet: the first Add of a new user adds one, at the
// drive's root, and Add many takes in the folder of the others.
TEST_F(DemoEndToEnd, AddAndAddManyEachAddSomething) {
    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Add a drawing")) << vesk_->Screen();
    vesk_->SendKeys("a");
    // The picker lists C:\ by the configured *.DWG; the long name is cut with its mark.
    ASSERT_TRUE(vesk_->WaitForText("warehouse-exten\u00BB")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("C:\\warehouse-extension.dwg")) << vesk_->Screen();
    vesk_->SendText("NORTHWIND LTD");
    vesk_->SendKeys("M-o");
    ASSERT_TRUE(vesk_->WaitForText("9 drawings")) << vesk_->Screen();

    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Add many drawings")) << vesk_->Screen();
    vesk_->SendKeys("m");
    ASSERT_TRUE(vesk_->WaitForText("subdirectories")) << vesk_->Screen();
    vesk_->SendKeys("M-s");
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("Added: 2")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("Already in the catalogue: 8")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("11 drawings")) << vesk_->Screen();
    vesk_->SendKeys("M-x");
    EXPECT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();
}

// The office's one drawing that keeps properties (a title and custom Client, Product and
// Salesman) comes in with its fields filled, as a newcomer's Add many of *.DXF finds it.
TEST_F(DemoEndToEnd, ADrawingsOwnPropertiesFillItsEntry) {
    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Add many drawings")) << vesk_->Screen();
    vesk_->SendKeys("m");
    ASSERT_TRUE(vesk_->WaitForText("Fields from the path")) << vesk_->Screen();
    vesk_->SendKeys("C-y");
    vesk_->SendText("C:\\incoming");
    vesk_->SendKeys("M-f");
    vesk_->SendKeys("C-y");
    vesk_->SendText("*.DXF");
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("Added: 1")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("Fields filled: 4")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("9 drawings")) << vesk_->Screen();
    vesk_->SendKeys("M-x");
    ASSERT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();

    const auto stored = ReadStoredCatalogue(dir_.Path() / "vesk.dat");
    ASSERT_TRUE(stored);
    const auto signage = std::find_if(stored->begin(), stored->end(), [](const TStoredEntry& e) {
        return e.Name == "signage.dxf";
    });
    ASSERT_NE(signage, stored->end());
    EXPECT_EQ(signage->Client, "CONTOSO");
    EXPECT_EQ(signage->Product, "SIGNAGE");
    EXPECT_EQ(signage->Salesman,
              "K. B\x8e"
              "CKER");  // the PC code page's capital A umlaut
    EXPECT_EQ(signage->Comments, "Shop signs: lettering in six fonts");
}
