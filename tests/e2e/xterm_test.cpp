#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "vesk_e2e.h"
#include "x_session.h"

namespace {

// xterm's default font, at 80 x 25: 6 x 13 pixel cells.
constexpr int kCellWidth = 6;
constexpr int kCellHeight = 13;

// The pixels of a run of cells, row by row.
std::vector<uint8_t> Cells(const XShot& shot, int row, int column, int count) {
    std::vector<uint8_t> pixels;
    for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y)
        for (int x = column * kCellWidth; x < (column + count) * kCellWidth; ++x) {
            const XShot::Pixel p = shot.At(x, y);
            pixels.insert(pixels.end(), {p.r, p.g, p.b});
        }
    return pixels;
}

class XtermEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveX() || !HaveTerminal(Xterm()))
            GTEST_SKIP() << "Xvfb, xterm, xdotool or ImageMagick is not installed";
        ASSERT_TRUE(display_.Running()) << "Xvfb did not start";
    }

    // vesk in an 80 x 25 xterm, in dir_, saying when it ended in the file "ended".
    std::unique_ptr<TerminalWindow> StartVesk(const std::vector<std::string>& options,
                                              const std::string& graphics) {
        const std::string dir = dir_.Path().string();
        auto window = std::make_unique<TerminalWindow>(
            display_, Xterm(), dir_.Path(), options,
            "cd '" + dir + "' && " + VESK_BINARY + "; echo $? > '" + dir + "/ended'",
            std::vector<std::string>{"LC_ALL=C.UTF-8", "VESK_GRAPHICS=" + graphics});
        EXPECT_TRUE(window->Found()) << "no xterm window";
        XShot shot;
        EXPECT_TRUE(window->WaitFor([](const XShot& s) { return DistinctColours(s) >= 4; }, shot))
            << "vesk's screen never came";
        return window;
    }

    // Display, the only drawing, from the menu bar.
    static void ShowTheSlide(TerminalWindow& window) {
        window.Key("F10");
        window.Key("Down");
        window.Key("d");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        window.Key("Return");
    }

    TTempDir dir_;
    XDisplay display_;
};

// slide_kss draws in light grey, which nothing else on the screen is.
ColourCount SlidePixels(const XShot& shot) {
    return CountColour(shot, 0xAA, 0xAA, 0xAA);
}

}  // namespace

TEST_F(XtermEndToEnd, Vt340ShowsTheSlideAndItsFactsInItsOwnFont) {
    WriteOneDrawingWithSlide(dir_, "slide_kss.sld");
    auto vesk = StartVesk({"-ti", "vt340"}, "sixel");
    ShowTheSlide(*vesk);
    XShot shot;
    // xterm draws the text after the picture: the shot is taken once the facts' cells hold their
    // blue text and stay the same from one shot to the next.
    std::vector<uint8_t> before;
    const auto settled = [&before](const XShot& s) {
        std::vector<uint8_t> cells = Cells(s, 2, 19, 7);
        int blue = 0;
        for (size_t i = 0; i + 2 < cells.size(); i += 3)
            blue += cells[i] < 0x40 && cells[i + 1] < 0x40 && cells[i + 2] > 0xA0;
        const bool same = cells == before;
        before = std::move(cells);
        return SlidePixels(s).Pixels > 1000 && blue > 20 && same;
    };
    ASSERT_TRUE(vesk->WaitFor(settled, shot))
        << "no slide and facts: " << SlidePixels(shot).Pixels << " grey pixels";
    // The frame, 640 x 480, shrunk to the 416 x 312 above the last row and centred from pixel
    // 30 (column 5): the slide covers columns 17 to 407 and rows 69 to 459 of the frame, its
    // top partly under the facts.
    const ColourCount slide = SlidePixels(shot);
    EXPECT_LT(slide.Left, 30 + 20);
    EXPECT_GT(slide.Right, 30 + 240);
    EXPECT_LE(slide.Right, 30 + 416);
    EXPECT_LT(slide.Top, 120);
    EXPECT_GT(slide.Bottom, 280);
    EXPECT_LE(slide.Bottom, 312);
    // The facts are the terminal's own text: "Number:" in its cells (the box moved a column
    // left to fit the picture's 69), as xterm draws it.
    const std::vector<uint8_t> number = Cells(shot, 2, 19, 7);
    vesk.reset();

    // In the PC's blue, as xterm takes direct colour.
    TerminalWindow reference(display_, Xterm(), dir_.Path(), {"-ti", "vt340"},
                             "printf '\\033[?25l\\033[0;40m\\033[2J\\033[3;20H"
                             "\\033[0;38;2;0;0;170m\\033[48;2;0;0;0mNumber:'; sleep 60",
                             {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(reference.Found());
    XShot drawn;
    ASSERT_TRUE(reference.WaitFor(
        [](const XShot& s) { return CountColour(s, 0, 0, 0xAA, 8).Pixels > 20; }, drawn));
    EXPECT_EQ(number, Cells(drawn, 2, 19, 7));
}

// The facts over a shrunk slide are the terminal's text in the PC's colours, as a message box's
// are: the frame and its title (the drawing's path) green 0, 170, 0, "Number:" blue 0, 0, 170,
// on black; xterm's own green and blue are 0, 205, 0 and 0, 0, 238.
TEST_F(XtermEndToEnd, AShrunkSlidesFactsReadAsOnThePc) {
    WriteOneDrawingWithSlide(dir_, "slide_kss.sld");
    auto vesk = StartVesk({"-ti", "vt340"}, "sixel");
    ShowTheSlide(*vesk);
    // The pixels of a run of cells in the colour, within 8 of each value.
    const auto pixelsOf = [](const XShot& s, int row, int column, int count, XShot::Pixel c) {
        const std::vector<uint8_t> cells = Cells(s, row, column, count);
        int n = 0;
        for (size_t i = 0; i + 2 < cells.size(); i += 3)
            n += std::abs(cells[i] - c.r) <= 8 && std::abs(cells[i + 1] - c.g) <= 8 &&
                 std::abs(cells[i + 2] - c.b) <= 8;
        return n;
    };
    constexpr XShot::Pixel kGreen{0, 170, 0}, kBlue{0, 0, 170}, kBlack{0, 0, 0};
    // The frame's top line, with the title, over columns 14 to 73 of row 0 (moved a column
    // left to fit the picture's 69); "Number:" at row 2 from column 19.
    XShot shot;
    std::vector<uint8_t> before;
    ASSERT_TRUE(vesk->WaitFor(
        [&](const XShot& s) {
            std::vector<uint8_t> cells = Cells(s, 0, 14, 60);
            const bool same = cells == before;
            before = std::move(cells);
            return same && pixelsOf(s, 0, 14, 60, kGreen) > 200 &&
                   pixelsOf(s, 2, 19, 7, kBlue) > 20;
        },
        shot))
        << "no facts in the PC's colours: " << pixelsOf(shot, 0, 14, 60, kGreen)
        << " green pixels, " << pixelsOf(shot, 2, 19, 7, kBlue) << " blue";
    EXPECT_EQ(pixelsOf(shot, 0, 14, 60, kGreen) + pixelsOf(shot, 0, 14, 60, kBlack),
              60 * kCellWidth * kCellHeight)
        << "the title and its line in the PC's green on black and nothing else; xterm's green, "
        << pixelsOf(shot, 0, 14, 60, {0, 205, 0}) << " pixels";
    EXPECT_EQ(pixelsOf(shot, 2, 19, 7, kBlue) + pixelsOf(shot, 2, 19, 7, kBlack),
              7 * kCellWidth * kCellHeight)
        << "\"Number:\" in the PC's blue on black; xterm's blue, "
        << pixelsOf(shot, 2, 19, 7, {0, 0, 238}) << " pixels";
    vesk->Key("x");
    vesk->Key("Escape");
    vesk->Key("alt+x");
}

TEST_F(XtermEndToEnd, ALowerGraphicsLimitStillShowsTheSlide) {
    WriteOneDrawingWithSlide(dir_, "slide_kss.sld");
    auto vesk = StartVesk({"-ti", "vt340", "-xrm", "XTerm*maxGraphicSize: 320x240"}, "sixel");
    ShowTheSlide(*vesk);
    XShot shot;
    // Shrunk to 320 x 240 and centred from pixel 78, 39; the facts cover its top.
    ASSERT_TRUE(vesk->WaitFor([](const XShot& s) { return SlidePixels(s).Pixels > 100; }, shot))
        << "no slide: " << SlidePixels(shot).Pixels << " grey pixels";
    const ColourCount slide = SlidePixels(shot);
    EXPECT_GE(slide.Left, 78);
    EXPECT_LE(slide.Right, 78 + 320);
    EXPECT_LE(slide.Bottom, 39 + 240);
    EXPECT_GT(slide.Bottom, 39 + 200);
}

// A message box's title, white on light grey, reads as on the PC: in xterm's own palette light
// grey is 229, 229, 229, on which white all but vanishes; sent as the PC's values it is 170.
TEST_F(XtermEndToEnd, AMessageBoxTitleReadsAsOnThePc) {
    dir_.Write("vesk.dat", "not a catalogue");  // told at start, in a box titled "Warning"
    auto vesk = StartVesk({}, "none");
    // At 80 x 25 the box's top line is row 8, its title "Warning" from column 36.
    const auto pixelsOf = [](const XShot& s, uint8_t grey) {
        const std::vector<uint8_t> cells = Cells(s, 8, 36, 7);
        int count = 0;
        for (size_t i = 0; i + 2 < cells.size(); i += 3)
            count += std::abs(cells[i] - grey) <= 8 && std::abs(cells[i + 1] - grey) <= 8 &&
                     std::abs(cells[i + 2] - grey) <= 8;
        return count;
    };
    XShot shot;
    ASSERT_TRUE(vesk->WaitFor([&](const XShot& s) { return pixelsOf(s, 0xFF) > 30; }, shot))
        << "no title: " << pixelsOf(shot, 0xFF) << " white pixels";
    const int all = 7 * kCellWidth * kCellHeight;
    const int text = pixelsOf(shot, 0xFF);
    const int background = pixelsOf(shot, 0xAA);
    EXPECT_GT(background, text) << "the title stands on the PC's light grey";
    EXPECT_EQ(text + background, all) << "white on 170 grey and nothing else; xterm's grey, "
                                      << pixelsOf(shot, 0xE5) << " pixels";
    vesk->Key("Return");
    vesk->Key("alt+x");
}

// xterm by default sends Alt + a letter as that letter with its eighth bit set, UTF-8 encoded
// (Alt-O as "ï"). Alt-G opens General, Alt-O presses OK in the dialog without typing into its
// field, Alt-X ends the program.
TEST_F(XtermEndToEnd, AltKeysReachTheProgramAndNeverTypeIntoAField) {
    auto vesk = StartVesk({}, "none");
    vesk->Key("alt+g");
    vesk->Key("c");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    vesk->Type("*.dxf");
    vesk->Key("alt+o");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    vesk->Key("alt+x");
    const auto ended = dir_.Path() / "ended";
    for (int i = 0; i < 100 && !std::filesystem::exists(ended); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(ended)) << "Alt-X did not end the program";
    std::ifstream status(ended);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(status)), {}), "0\n");
    std::ifstream in(dir_.Path() / "vesk.cfg", std::ios::binary);
    const std::string settings((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(settings.find("*.DXF"), std::string::npos) << "Alt-O did not press OK";
    EXPECT_EQ(settings.find("*.DXF\x8B"), std::string::npos) << "Alt-O typed a character";
}
