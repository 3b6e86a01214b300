// The picture screens' terminal text (the facts beside a preview or over a shrunk slide) and the
// text presenter's symbols in the colours the text screens use: the PC's exact values with direct
// colour, the nearest of the 256 with 256, else the terminal's sixteen.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/vga/cell_screen.h"
#include "platform/vga/fake_driver.h"
#include "platform/vga/presenter.h"
#include "support/environment.h"
#include "text/printable.h"

namespace {

using term::TColorMode;
using vga_test::CellScreen;
using vga_test::FakeDriver;

constexpr uint8_t kBlue = 1, kGreen = 2, kLightGrey = 7;
constexpr int kDirect = CellScreen::kDirect;

// A frame's facts: "Number:   42" in blue and a green line, on black, as the display draws
// them, over a light grey slide.
struct Screen {
    vga::IndexedImage frame{640, 480, std::vector<uint8_t>(640 * 480, kLightGrey),
                            vga::StandardPalette()};
    vga::GraphicsText text;
    Screen() {
        text.Put(1, 15, kBlue, 0, "Number:   42");
        text.Put(3, 15, kGreen, 0, "\xCD\xCD\xCD");
    }
};

vga::RgbImage Preview() {
    return {64, 32, std::vector<vga::Rgb>(64 * 32, vga::Rgb{33, 40, 48})};
}

struct Mode {
    TColorMode mode;
    // "Number:" blue on black, as the bytes say it and as a terminal's cells then hold it.
    std::string blueOnBlack;
    int blue, green, black;
};

const Mode kModes[] = {
    {TColorMode::Colors16, "\x1b[0;34;40m", 34, 32, 40},
    // The cube's 0, 0, 175 and 0, 175, 0, and its black.
    {TColorMode::Colors256, "\x1b[0;38;5;19;48;5;16m", 1019, 1034, 1016},
    // The two RGB colours in sequences of their own: mlterm drops one of more than ten numbers.
    {TColorMode::Direct, "\x1b[0;38;2;0;0;170m\x1b[48;2;0;0;0m", kDirect + 0x0000AA,
     kDirect + 0x00AA00, kDirect},
};

using MakePresenter = std::function<std::unique_ptr<vga::Presenter>(FakeDriver&, TColorMode)>;

struct Kind {
    const char* name;
    MakePresenter make;
};

const Kind kKinds[] = {
    {"sixel",
     [](FakeDriver& driver, TColorMode mode) {
         vga::PresenterOptions options;
         options.Colors = mode;
         return vga::MakeSixelPresenter(driver, std::nullopt, options);
     }},
    {"kitty",
     [](FakeDriver& driver, TColorMode mode) {
         vga::PresenterOptions options;
         options.Colors = mode;
         return vga::MakeKittyPresenter(driver, options);
     }},
    {"text",
     [](FakeDriver& driver, TColorMode mode) {
         vga::PresenterOptions options;
         options.Colors = mode;
         return vga::MakeTextPresenter(driver, options);
     }},
};

// Where "Number:" is on the screen the bytes make; -1, -1 when nowhere.
std::pair<int, int> FindNumber(const CellScreen& screen, TPoint size) {
    for (int row = 0; row < size.y; ++row) {
        const size_t at = screen.Row(row).find("Number:   42");
        if (at != std::string::npos)
            return {row, static_cast<int>(at)};  // ASCII before it: bytes are cells
    }
    return {-1, -1};
}

}  // namespace

// Beside a preview, and over a slide shrunk to an 80 x 25 window of 6 x 13 cells (the sixel
// and kitty frames then give their facts as text too), in each presenter and each mode.
TEST(VgaPictureColors, TheFactsTakeTheTextScreensColours) {
    const Screen screen;
    for (const Kind& kind : kKinds) {
        for (const Mode& mode : kModes) {
            for (const bool beside : {true, false}) {
                SCOPED_TRACE(std::string(kind.name) + ", " +
                             std::string(term::ColorModeName(mode.mode)) +
                             (beside ? ", beside a preview" : ", over a slide"));
                FakeDriver driver;
                driver.size = {80, 25};
                driver.cell = {6, 13};
                const auto presenter = kind.make(driver, mode.mode);
                if (beside)
                    presenter->ShowBeside(Preview(), screen.frame, screen.text);
                else
                    presenter->Show(screen.frame, screen.text);
                EXPECT_NE(driver.raw.find(mode.blueOnBlack), std::string::npos)
                    << Printable(driver.raw.substr(0, 400));
                CellScreen cells(80, 25);
                cells.Feed(driver.raw);
                const auto [row, column] = FindNumber(cells, driver.size);
                ASSERT_GE(row, 0) << "no facts";
                EXPECT_EQ(cells.At(row, column).Foreground, mode.blue);
                EXPECT_EQ(cells.At(row, column).Background, mode.black);
                EXPECT_EQ(cells.At(row + 2, column).Text, "\xE2\x95\x90");  // ═
                EXPECT_EQ(cells.At(row + 2, column).Foreground, mode.green);
            }
        }
    }
}

// The text presenter's symbols: a slide's light grey as the PC has it (170) with direct colour,
// the nearest of the 256 with 256, the terminal's own light grey (37 or 47) with sixteen; and a
// preview's dark grey as its own value with direct colour.
TEST(VgaPictureColors, TheTextPresentersSymbolsTakeTheTextScreensColours) {
    const Screen screen;
    const struct {
        TColorMode mode;
        std::string slide, preview;  // what the bytes must hold
        std::vector<std::string> never;
        int foreground, background;  // the light grey of a cell in the middle, either way
    } cases[] = {
        {TColorMode::Colors16, "7m", "", {"38;5;", "38;2;"}, 37, 47},
        // 168, 168, 168 of the greys.
        {TColorMode::Colors256, ";48;5;248m", "", {"38;2;"}, 1248, 1248},
        {TColorMode::Direct,
         "\x1b[48;2;170;170;170m",
         "\x1b[48;2;33;40;48m",
         {"38;5;"},
         kDirect + 0xAAAAAA,
         kDirect + 0xAAAAAA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(term::ColorModeName(c.mode));
        FakeDriver driver;
        vga::PresenterOptions options;
        options.Colors = c.mode;
        const auto presenter = vga::MakeTextPresenter(driver, options);
        presenter->Show(screen.frame);
        EXPECT_NE(driver.raw.find(c.slide), std::string::npos)
            << Printable(driver.raw.substr(0, 300));
        CellScreen cells(80, 25);
        cells.Feed(driver.raw);
        const CellScreen::Cell& middle = cells.At(12, 40);
        EXPECT_TRUE(middle.Background == c.background || middle.Foreground == c.foreground)
            << middle.Foreground << "/" << middle.Background;
        driver.raw.clear();
        presenter->ShowBeside(Preview(), screen.frame, screen.text);
        if (!c.preview.empty()) {
            EXPECT_NE(driver.raw.find(c.preview), std::string::npos)
                << Printable(driver.raw.substr(0, 300));
        }
        for (const std::string& never : c.never)
            EXPECT_EQ(driver.raw.find(never), std::string::npos) << Printable(never);
    }
}

// The picture screens take their colours where the text screens take theirs, the same for each
// presenter: VESK_COLORS, COLORTERM, terminfo, the terminal known to take direct colour. Fewer
// than sixteen there still give the pictures the terminal's sixteen.
TEST(VgaPictureColors, TheEnvironmentsColoursAreTheTextScreens) {
    const struct {
        const char* colors;
        const char* colorTerm;
        const char* term;
        const char* xtermVersion;
        TColorMode mode;
    } cases[] = {
        {nullptr, "truecolor", "xterm-256color", nullptr, TColorMode::Direct},
        {nullptr, nullptr, "xterm-256color", nullptr, TColorMode::Colors256},
        {nullptr, nullptr, "xterm", "XTerm(379)", TColorMode::Direct},
        {nullptr, nullptr, "xterm", nullptr, TColorMode::Colors16},  // the ANSI eight: 16 here
        {nullptr, nullptr, "vt100", nullptr, TColorMode::Colors16},  // none: 16 here
        {"256", "truecolor", "xterm", nullptr, TColorMode::Colors256},
        {"16", nullptr, "xterm-256color", "XTerm(379)", TColorMode::Colors16},
        {"direct", nullptr, "screen", nullptr, TColorMode::Direct},
    };
    for (const auto& c : cases) {
        TEnvironmentScope environment;
        environment.Set("VESK_COLORS", c.colors);
        environment.Set("COLORTERM", c.colorTerm);
        environment.Set("TERM", c.term);
        environment.Set("XTERM_VERSION", c.xtermVersion);
        for (const char* other : {"TMUX", "STY", "MLTERM", "KITTY_WINDOW_ID", "VTE_VERSION",
                                  "KONSOLE_VERSION", "TERMINFO", "TERMINFO_DIRS"})
            environment.Set(other, nullptr);
        EXPECT_EQ(vga::EnvironmentForGraphics().Colors, c.mode)
            << (c.colors ? c.colors : "-") << " " << (c.colorTerm ? c.colorTerm : "-") << " "
            << c.term;
    }
}
