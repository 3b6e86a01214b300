/*
 * Checks what displaying a drawing does with a picture driver and without one. The catalogue holds
 * one drawing with a slide, and each test starts the program with its own graphics setting, opens
 * the chooser and presses Enter. With PNG output the tests wait for the file, then follow the text
 * screen and its status line. Without graphics they expect a dialog of the drawing's data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vesk_e2e.h"

namespace {

class DisplayEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
        WriteOneDrawingWithSlide(dir_, "slide_kz.sld");
    }

    std::unique_ptr<TmuxSession> StartVesk(const std::string& graphics) {
        // The member hides the function of the same name, so the leading :: is needed to reach it.
        // The helper returns a value, which rules out ASSERT and leaves EXPECT.
        auto vesk = ::StartVesk(dir_, {"VESK_GRAPHICS=" + graphics});
        EXPECT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
        return vesk;
    }

    // Display a drawing, from the menu, up to its chooser.
    static void OpenChooser(TmuxSession& vesk) {
        vesk.SendKeys("M-d");
        EXPECT_TRUE(vesk.WaitForText("Display a drawing")) << vesk.Screen();
        vesk.SendKeys("d");
        EXPECT_TRUE(vesk.WaitForText("PLAN.DWG")) << vesk.Screen();
    }

    // Escape closes the chooser, which is open again once a picture or the information has gone.
    static void Leave(TmuxSession& vesk) {
        vesk.SendKeys("Escape");
        vesk.SendKeys("M-x");
        EXPECT_TRUE(vesk.WaitForText("vesk-ended-0")) << vesk.Screen();
    }

    std::vector<std::filesystem::path> Pngs() const {
        std::vector<std::filesystem::path> found;
        // Until the first picture is written there may be no png folder. The error code turns that
        // into an empty list instead of an exception.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() / "png", ignored))
            if (entry.path().extension() == ".png")
                found.push_back(entry.path());
        return found;
    }

    bool WaitForPng() const {
        // A hundred tries 100 ms apart make a limit of about ten seconds.
        for (int i = 0; i < 100; ++i) {
            if (!Pngs().empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    TTempDir dir_;
};

// All rows but the status line, whose clock moves on.
std::vector<std::string> AllButLastRow(const TmuxSession& vesk) {
    std::vector<std::string> rows = vesk.Rows();
    if (!rows.empty())
        rows.pop_back();
    return rows;
}

// The width and height in a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The buffer starts as zeros, so a file cut short gives zeros for what is lacking, not stray
    // values.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    auto word = [&](size_t at) {
        // PNG numbers have the high byte first: 0, 0, 2, 128 is 2 * 256 + 128 = 640.
        return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 |
               uint32_t{head[at + 2]} << 8 | head[at + 3];
    };
    // The signature takes 8 bytes and the length and type of the first chunk 8 more, so the width
    // is at 16 and the height at 20.
    return {word(16), word(20)};
}

}  // namespace

TEST_F(DisplayEndToEnd, TheSlideIsShownAndAKeyBringsBackTheTextScreenWhole) {
    auto vesk = StartVesk("png:" + (dir_.Path() / "png").string());
    OpenChooser(*vesk);
    // Taken before the picture is shown, to be compared row by row when the key has brought the
    // text back.
    const std::vector<std::string> chooser = AllButLastRow(*vesk);
    vesk->SendKeys("Enter");
    ASSERT_TRUE(WaitForPng()) << vesk->Screen();
    ASSERT_EQ(Pngs().size(), 1u);
    EXPECT_EQ(PngSize(Pngs()[0]), (std::pair<uint32_t, uint32_t>{640, 480}));

    vesk->SendKeys("x");
    std::string screen;
    // The condition reads the rows afresh and ignores the text passed in, because the last row has
    // to be left out.
    EXPECT_TRUE(
        vesk->WaitFor([&](const std::string&) { return AllButLastRow(*vesk) == chooser; }, screen))
        << screen;
    // The key that returns must not cause a second picture.
    EXPECT_EQ(Pngs().size(), 1u);
    Leave(*vesk);
}

// With the picture in a file the text screen stays in sight: its status line says where the
// picture went and that a key returns, and the clock goes on.
TEST_F(DisplayEndToEnd, APictureWrittenToAFileIsToldOnTheStatusLine) {
    auto vesk = StartVesk("png:" + (dir_.Path() / "png").string());
    OpenChooser(*vesk);
    vesk->SendKeys("Enter");
    ASSERT_TRUE(WaitForPng()) << vesk->Screen();
    ASSERT_TRUE(vesk->WaitForText("screen-0001.png - press a key to return")) << vesk->Screen();
    EXPECT_NE(vesk->Rows().back().find(" Picture written to ..."), std::string::npos)
        << vesk->Screen();
    // The clock is taken from column 71 on, clear of the message at the left of the row.
    const std::string clock = vesk->Rows().back().substr(71);
    std::string screen;
    EXPECT_TRUE(vesk->WaitFor(
        [&](const std::string&) {
            // A row of 71 characters or fewer has no clock to compare. The test of its size comes
            // first, since substr throws when it starts past the end.
            const std::string last = vesk->Rows().back();
            return last.size() > 71 && last.substr(71) != clock;
        },
        screen, std::chrono::seconds(4)))
        << screen;
    // The key must also take the message away, not only the picture.
    vesk->SendKeys("x");
    EXPECT_TRUE(vesk->WaitFor(
        [&](const std::string&) {
            return vesk->Rows().back().find("press a key") == std::string::npos;
        },
        screen))
        << screen;
    Leave(*vesk);
}

TEST_F(DisplayEndToEnd, WithoutGraphicsTheInformationDialogOpens) {
    auto vesk = StartVesk("none");
    OpenChooser(*vesk);
    vesk->SendKeys("Enter");
    ASSERT_TRUE(vesk->WaitForText("Last updated:")) << vesk->Screen();
    // The texts are sought in one snapshot, so they must stand on the screen together.
    const std::string screen = vesk->Screen();
    for (const char* text : {"C:\\PLAN.DWG", "Number:    42", "Drawing", "12345 bytes", "01/02/93",
                             "24/12/95", "Acme Ltd", "Gearbox", "J. Smith", "First issue", "OK"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    vesk->SendKeys("Enter");
    std::string after;
    EXPECT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return s.find("Last updated:") == std::string::npos; }, after))
        << after;
    // With graphics set to none not even the folder for pictures may appear.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "png"));
    Leave(*vesk);
}
