/*
 * Checks how a picture presenter is chosen and what it then sends, with a fake driver in the
 * terminal's place. A test sets the driver's window size, cell size and canned reply, lets the
 * detection or a presenter run, and reads the result from the driver's counters and from its raw
 * bytes, decoded as sixel, kitty PNG or a screen of cells. The raw bytes and counters add up over
 * a driver's life, so tests clear the bytes before looking for what a later call sent. The choice
 * made from the environment can also be read back afterwards through ChosenGraphics.
 */
#include "platform/vga/presenter.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/vga/cell_screen.h"
#include "platform/vga/encoders.h"
#include "platform/vga/fake_driver.h"
#include "platform/vga/picture_bytes.h"
#include "support/environment.h"
#include "support/temp_dir.h"

namespace {

using vga::GraphicsKind;
using vga_test::CellScreen;
using vga_test::FakeDriver;
using vga_test::FirstSixel;
using vga_test::KittyImage;
using vga_test::KittyImages;
using vga_test::KittyPng;
using vga_test::Near;
using vga_test::SixelPixels;
using vga_test::SixelSeen;

// The answer to the kitty question, which carries the same id, 31, as the request.
const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
// Device attributes: a 4 standing alone among the numbers means sixel.
const std::string kDaVt340 = "\x1b[?63;1;2;4;6;9;15;22c";
// Attributes without a 4. In the tmux cases this is tmux speaking for itself, ahead of whatever
// the terminal outside it answers.
const std::string kDaTmux = "\x1b[?1;2c";

// Black but for a single pixel row, the hardest thing to keep when a frame is shrunk: a scaler
// that simply skips rows can lose it, and the tests then find no coloured row.
vga::IndexedImage TestFrame() {
    vga::IndexedImage frame;
    frame.Width = 640;
    frame.Height = 480;
    frame.Palette = vga::StandardPalette();
    frame.Pixels.assign(640 * 480, 0);
    for (int x = 0; x < 640; ++x)
        frame.Pixels[239 * 640 + x] = 10;  // one pixel row across the middle
    return frame;
}

// TestFrame with "Number:   42" at row 2, column 15, in blue: its cells painted, the text noted.
struct FrameWithText {
    vga::IndexedImage frame = TestFrame();
    vga::GraphicsText text;
    FrameWithText() {
        const std::string number = "Number:   42";
        text.Put(2, 15, 1, 0, number);
        // The text's cells cover y 32 to 47 and x 120 to 215. Only every second pixel is blue, so
        // the painted text is a pattern of columns, not a solid block, and tests can tell pixels
        // of text from text sent as characters.
        for (int y = 2 * 16; y < 3 * 16; ++y)
            for (int x = 15 * 8; x < (15 + static_cast<int>(number.size())) * 8; x += 2)
                frame.Pixels[static_cast<size_t>(y) * 640 + x] = 1;
    }
};

}  // namespace

// An empty value means auto, and the names are taken in any case of letters. An unknown name, or
// png: without a directory, gives no setting at all, which is different from none.
TEST(VgaGraphicsSetting, ParsesTheEnvironmentValue) {
    struct Case {
        const char* value;
        std::optional<GraphicsKind> kind;
        const char* directory;
    } cases[] = {
        {"", GraphicsKind::Auto, ""},       {"auto", GraphicsKind::Auto, ""},
        {"SIXEL", GraphicsKind::Sixel, ""}, {"kitty", GraphicsKind::Kitty, ""},
        {"none", GraphicsKind::None, ""},   {"png:/tmp/shots", GraphicsKind::PngDir, "/tmp/shots"},
        {"png:", std::nullopt, ""},         {"iterm", std::nullopt, ""},
        {"Text", GraphicsKind::Text, ""}};
    for (const auto& c : cases) {
        const auto setting = vga::ParseGraphicsSetting(c.value);
        // Both sides must agree before going on, since the expected kind is dereferenced below
        // whenever a setting came back.
        ASSERT_EQ(setting.has_value(), c.kind.has_value()) << c.value;
        if (setting) {
            EXPECT_EQ(setting->Kind, *c.kind) << c.value;
            EXPECT_EQ(setting->Directory, c.directory) << c.value;
        }
    }
}

// The device attributes close the reply, so a kitty answer counts only ahead of them. The
// attributes are compared number by number: 14 and 44 are not 4, and a sequence cut before its
// final c says nothing.
TEST(VgaDetection, TellsTheKindFromTheTerminalsReply) {
    struct Case {
        const char* name;
        std::string reply;
        GraphicsKind kind;
    } cases[] = {
        {"kitty answers first", kKittyOk + "\x1b[?62;c", GraphicsKind::Kitty},
        {"kitty and sixel: kitty wins", kKittyOk + kDaVt340, GraphicsKind::Kitty},
        {"sixel attribute", kDaVt340, GraphicsKind::Sixel},
        {"sixel attribute last", "\x1b[?62;4c", GraphicsKind::Sixel},
        {"no sixel (tmux)", kDaTmux, GraphicsKind::None},
        {"14 is not 4", "\x1b[?64;14;44c", GraphicsKind::None},
        {"kitty error", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\" + kDaTmux, GraphicsKind::None},
        {"kitty after the attributes", kDaTmux + kKittyOk, GraphicsKind::None},
        {"nothing", "", GraphicsKind::None},
        {"cut attributes", "\x1b[?63;4", GraphicsKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vga::KindFromReply(c.reply), c.kind) << c.name;
    // The attributes alone end the waiting. A kitty answer does not, as the attributes are still
    // to come after it, and neither does a sequence without its final letter.
    EXPECT_TRUE(vga::DetectionReplyComplete(kDaTmux));
    EXPECT_FALSE(vga::DetectionReplyComplete(kKittyOk));
    EXPECT_FALSE(vga::DetectionReplyComplete("\x1b[?63;4"));
}

// A reply decides between a presenter and none, and a terminal known to have no graphics is not
// asked even though its reply would have offered sixel.
TEST(VgaDetection, AutoAsksOnceAndChoosesFromTheReply) {
    struct Case {
        const char* name;
        std::string reply;
        bool knownWithout;
        bool presenter;
        int queries;
    } cases[] = {
        {"kitty", kKittyOk + kDaVt340, false, true, 1},
        {"sixel", kDaVt340 + "junk after", false, true, 1},
        {"tmux answers for the terminal", kDaTmux, false, false, 1},
        {"known without graphics: nothing is asked", kDaVt340, true, false, 0},
        {"silence", "", false, false, 1},
    };
    for (const auto& c : cases) {
        FakeDriver driver;
        driver.reply = c.reply;
        const auto presenter = vga::ChoosePresenter(driver, {}, c.knownWithout);
        EXPECT_EQ(presenter != nullptr, c.presenter) << c.name;
        EXPECT_EQ(driver.queries, c.queries) << c.name;
        if (c.queries) {
            // Three questions in one request: a one-pixel kitty query (a=q, nothing is shown), the
            // largest sixel size, and the device attributes. The attributes come last because
            // practically every terminal answers them, so their answer marks the end even where
            // the first two are ignored.
            EXPECT_EQ(driver.lastRequest,
                      "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?2;4;0S\x1b[c");
            // A silent terminal holds the user up for the whole timeout, so it has to be there but
            // stay within a second.
            EXPECT_GT(driver.lastTimeout, 0);
            EXPECT_LE(driver.lastTimeout, 1000);
            EXPECT_EQ(driver.invalidations, 1) << c.name << ": whatever the query left is redrawn";
        }
    }
    // This one driver serves the three choices below and its count runs on: 0 queries after none,
    // 1 after sixel, 2 after kitty.
    FakeDriver driver;
    driver.reply = kDaVt340;
    EXPECT_EQ(vga::ChoosePresenter(driver, {GraphicsKind::None, {}}, false), nullptr);
    EXPECT_EQ(driver.queries, 0);
    // Sixel set outright still needs the limit, asked the same way.
    EXPECT_NE(vga::ChoosePresenter(driver, {GraphicsKind::Sixel, {}}, true), nullptr);
    EXPECT_EQ(driver.queries, 1);
    EXPECT_EQ(driver.lastRequest, "\x1b[?2;4;0S\x1b[c");
    // Kitty set outright asks nothing of its own; the driver's cell size question goes along.
    EXPECT_NE(vga::ChoosePresenter(driver, {GraphicsKind::Kitty, {}}, true), nullptr);
    EXPECT_EQ(driver.queries, 2);
    EXPECT_EQ(driver.lastRequest, "\x1b[c");
}

// What decided the choice, in the words of the terminal report, with the questions, the answers
// as they came and how long they were waited for.
TEST(VgaDetection, TellsWhatDecidedTheChoice) {
    const std::string tmuxOwn = kDaTmux;
    // The terminal outside tmux names itself (the sequence with >|) and then sends its attributes.
    // Behind tmux's own attributes this makes two attribute replies in one stream, and the second
    // one decides.
    const std::string xtermOuter = "\x1bP>|XTerm(379)\x1b\\" + kDaVt340;
    const std::string kittyOuter = kKittyOk + "\x1bP>|kitty(0.35.2)\x1b\\\x1b[?62;c";
    // Plain pointers, not the setting itself: GCC 12 takes the strings of a table this long for
    // uninitialized.
    struct Setting {
        GraphicsKind Kind = GraphicsKind::Auto;
        const char* Directory = "";
    };
    struct Case {
        Setting setting;
        bool tmux, linux, utf8;
        std::string reply;
        GraphicsKind shown;
        std::string reason;
        // The milliseconds the findings must report: 0 when nothing is asked, 500 for a terminal
        // asked directly, 2000 through tmux, and 2500 when tmux alone answered and a second
        // question added 500.
        int waited;
    } cases[] = {
        {{},
         false,
         false,
         true,
         kKittyOk + kDaVt340,
         GraphicsKind::Kitty,
         "auto: the terminal answered the kitty graphics query",
         500},
        {{},
         false,
         false,
         true,
         kDaVt340,
         GraphicsKind::Sixel,
         "auto: the device attributes hold 4",
         500},
        {{},
         false,
         false,
         true,
         kDaTmux,
         GraphicsKind::None,
         "auto: neither kitty graphics nor sixel in the answers",
         500},
        {{}, false, false, true, "", GraphicsKind::None, "auto: no answer in time", 500},
        {{},
         false,
         true,
         true,
         kDaVt340,
         GraphicsKind::None,
         "auto: the Linux console (TERM=linux) has no graphics",
         0},
        {{GraphicsKind::Sixel, {}},
         false,
         false,
         true,
         kDaVt340,
         GraphicsKind::Sixel,
         "VESK_GRAPHICS=sixel",
         500},
        {{GraphicsKind::PngDir, "/tmp/shots"},
         false,
         false,
         true,
         "",
         GraphicsKind::PngDir,
         "VESK_GRAPHICS=png:/tmp/shots",
         0},
        {{GraphicsKind::Text, {}},
         false,
         false,
         false,
         "",
         GraphicsKind::None,
         "VESK_GRAPHICS=text; symbols need a UTF-8 locale",
         0},
        {{GraphicsKind::None, {}},
         false,
         false,
         true,
         "",
         GraphicsKind::None,
         "VESK_GRAPHICS=none",
         0},
        {{},
         true,
         false,
         true,
         tmuxOwn + xtermOuter,
         GraphicsKind::Sixel,
         "auto inside tmux, which passes sequences through to the terminal outside it: sixel "
         "there",
         2000},
        {{},
         true,
         false,
         true,
         tmuxOwn + kittyOuter,
         GraphicsKind::Kitty,
         "auto inside tmux, which passes sequences through to the terminal outside it: kitty "
         "there, as Unicode placeholders, which tmux keeps",
         2000},
        {{},
         true,
         false,
         true,
         tmuxOwn + "\x1b[?64;1;2c",
         GraphicsKind::Text,
         "auto inside tmux, which passes sequences through to the terminal outside it, with "
         "neither kitty graphics nor sixel: symbols",
         2000},
        // Only tmux answered: asked once more, half a second longer.
        {{},
         true,
         false,
         true,
         tmuxOwn,
         GraphicsKind::Text,
         "auto inside tmux, which passed on no answer of the terminal outside it "
         "(allow-passthrough off, or that terminal did not answer): symbols",
         2500},
        {{},
         true,
         false,
         false,
         tmuxOwn,
         GraphicsKind::None,
         "auto inside tmux, which passed on no answer of the terminal outside it "
         "(allow-passthrough off, or that terminal did not answer); symbols need a UTF-8 locale",
         2500},
        {{GraphicsKind::Kitty, {}},
         true,
         false,
         true,
         tmuxOwn + kittyOuter,
         GraphicsKind::Kitty,
         "VESK_GRAPHICS=kitty, passed through tmux as Unicode placeholders",
         2000},
        {{GraphicsKind::Sixel, {}},
         true,
         false,
         true,
         tmuxOwn,
         GraphicsKind::Sixel,
         "VESK_GRAPHICS=sixel, inside tmux, which passed on no answer of the terminal outside it",
         2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        vga::GraphicsEnvironment environment;
        // A row that gives {} for the directory sets the pointer to null instead of taking the
        // default "", and a std::string must not be made from a null pointer.
        environment.Setting = {c.setting.Kind, c.setting.Directory ? c.setting.Directory : ""};
        environment.Tmux = c.tmux;
        environment.LinuxConsole = c.linux;
        environment.Utf8 = c.utf8;
        FakeDriver driver;
        driver.reply = c.reply;
        // Used when the detection asks a second time. It is the same text as the first reply, so a
        // second round shows up as that text doubled.
        driver.secondReply = c.reply;
        // The questions go out here and the answers are only taken by the next call, so the order
        // matters: the findings are built from what this call started, with the same environment.
        vga::StartDetection(driver, environment);
        const vga::GraphicsFindings findings = vga::FindingsFromAnswers(driver, environment);
        EXPECT_EQ(findings.Shown, c.shown);
        EXPECT_EQ(findings.Reason, c.reason);
        EXPECT_EQ(findings.WaitedMs, c.waited);
        // Asked and the waiting time have to agree: no time is reported without a question, and no
        // question without its time.
        EXPECT_EQ(findings.Asked, c.waited > 0);
        // The report repeats the request exactly as the driver got it, and stays empty when none
        // was sent.
        EXPECT_EQ(findings.Questions, driver.queries > 0 ? driver.lastRequest : "");
        // What came, and what came of the second question after it; nothing when not asked.
        const std::string came = c.waited == 0      ? ""
                                 : c.waited == 2500 ? c.reply + c.reply
                                                    : c.reply;
        EXPECT_EQ(findings.Reply, came);
    }
}

// Without a terminal: what is set is taken, auto finds nothing.
TEST(VgaDetection, WithoutATerminalTellsWhatTheSettingChooses) {
    const struct {
        const char* graphics;
        GraphicsKind shown;
        const char* reason;
    } cases[] = {
        {nullptr, GraphicsKind::None, "auto, and there is no terminal to ask"},
        {"sixel", GraphicsKind::Sixel, "VESK_GRAPHICS=sixel"},
        {"text", GraphicsKind::Text, "VESK_GRAPHICS=text"},
    };
    // All variables that sway the choice are fixed here: not inside tmux, an ordinary TERM and a
    // UTF-8 locale, which the text row needs for its symbols.
    for (const auto& c : cases) {
        TEnvironmentScope environment;
        environment.Set("VESK_GRAPHICS", c.graphics);
        environment.Set("TMUX", nullptr);
        environment.Set("TERM", "xterm");
        environment.Set("LC_ALL", "C.UTF-8");
        const vga::GraphicsFindings findings = vga::FindGraphicsWithoutTerminal();
        EXPECT_EQ(findings.Shown, c.shown) << c.reason;
        EXPECT_EQ(findings.Reason, c.reason);
        // Even with sixel set outright, which asks for the size limit when there is a terminal,
        // nothing is asked here.
        EXPECT_FALSE(findings.Asked);
    }
}

// The answer reads 2 (sixel geometry), a status, then width and height. It gives a limit only when
// it is complete, its status is 0 and neither side is zero; otherwise there is no limit and the
// presenter falls back to its default.
TEST(VgaDetection, ReadsTheSixelLimit) {
    struct Case {
        const char* name;
        std::string reply;
        std::optional<vga::Size2> limit;
    } cases[] = {
        {"xterm's default", "\x1b[?2;0;1000;1000S" + kDaVt340, vga::Size2{1000, 1000}},
        {"lowered", kKittyOk + "\x1b[?2;0;640;480S" + kDaVt340, vga::Size2{640, 480}},
        {"an error status", "\x1b[?2;3;0S" + kDaVt340, std::nullopt},
        {"colour registers, not geometry", "\x1b[?1;0;1024S" + kDaVt340, std::nullopt},
        {"not answered", kDaVt340, std::nullopt},
        {"cut", "\x1b[?2;0;640;48", std::nullopt},
        {"zero", "\x1b[?2;0;0;480S", std::nullopt},
    };
    // The answer is picked out from among the others, whether a kitty answer stands before it or
    // the attributes after it.
    for (const auto& c : cases)
        EXPECT_EQ(vga::SixelLimitFromReply(c.reply), c.limit) << c.name;
}

// The limit bounds the picture as the window does, and the frame keeps its 4:3 shape: a limit of
// 2000 x 300 leaves 300 rows and so 400 columns.
TEST(VgaSixelPresenter, KeepsInsideTheTerminalsLimit) {
    struct Case {
        std::string reply;
        int width, height;
    } cases[] = {
        {"\x1b[?2;0;640;480S" + kDaVt340, 640, 480},
        {"\x1b[?2;0;400;400S" + kDaVt340, 400, 300},     // shrunk to the limit
        {"\x1b[?2;0;2000;300S" + kDaVt340, 400, 300},    // 4:3 within it
        {kDaVt340, 640, 480},                            // no answer: xterm's default, once
        {"\x1b[?2;0;1500;1500S" + kDaVt340, 1280, 960},  // a larger limit: twice
    };
    for (const auto& c : cases) {
        FakeDriver driver;
        // 2000 x 1580 pixels above the last row, room for the frame three times (1920 x 1440).
        // Whatever comes out smaller is therefore the limit's doing and not the window's.
        driver.size = {200, 80};
        driver.cell = {10, 20};
        driver.reply = c.reply;
        const auto presenter = vga::ChoosePresenter(driver, {GraphicsKind::Auto, {}}, false);
        // Fatal, because the presenter is used right below.
        ASSERT_NE(presenter, nullptr);
        presenter->Show(TestFrame());
        const SixelSeen seen = FirstSixel(driver.raw);
        EXPECT_EQ(seen.width, c.width) << c.width;
        EXPECT_EQ(seen.height, c.height) << c.width;
    }
}

// The frame at a whole enlargement where the window takes one, shrunk only where it is smaller
// than 640 x 480, and centred either way.
TEST(VgaSixelPresenter, ScalesToTheWindowAboveTheLastRowCentredAndClearsOnLeaving) {
    struct Case {
        // An unknown cell is given as 0 x 0 and counts as 8 x 16.
        TPoint size, cell;
        // Sizes round down: 40 x 12 cells of 8 x 16 leave 320 x 176 above the last row, and 176 *
        // 640 / 480 = 234.67 gives 234.
        int width, height;
        // Counted from 0. In the 100-column window the picture is 640 / 10 = 64 columns wide,
        // which leaves 36, so it starts at column 18.
        int row, column;  // the picture's top-left cell
    } cases[] = {
        {{80, 25}, {0, 0}, 512, 384, 0, 8},   // unknown cell: 8 x 16, 640 x 384 above the last row
        {{80, 31}, {8, 16}, 640, 480, 0, 0},  // exactly the frame
        {{100, 40}, {10, 20}, 640, 480, 8, 18},  // once: twice would pass xterm's sixel limit
        {{40, 12}, {8, 16}, 234, 176, 0, 5},     // shrinking: the one-pixel row must survive
    };
    for (const auto& c : cases) {
        FakeDriver driver;
        driver.size = c.size;
        driver.cell = c.cell;
        const auto presenter = vga::MakeSixelPresenter(driver);
        presenter->Show(TestFrame());
        const SixelSeen seen = FirstSixel(driver.raw);
        EXPECT_EQ(seen.width, c.width) << c.size.x << "x" << c.size.y;
        EXPECT_EQ(seen.height, c.height) << c.size.x << "x" << c.size.y;
        EXPECT_FALSE(seen.rowsWithColour.empty()) << c.size.x << "x" << c.size.y;
        // The last row stays free whatever the scale, with the same 16 pixels for an unknown cell
        // height as above.
        EXPECT_LE(seen.height, (c.size.y - 1) * (c.cell.y ? c.cell.y : 16));
        // Placed from its cell, moved there just before the picture.
        const std::string at =
            "\x1b[" + std::to_string(c.row + 1) + ";" + std::to_string(c.column + 1) + "H\x1bP";
        EXPECT_NE(driver.raw.find(at), std::string::npos) << c.size.x << "x" << c.size.y;
        EXPECT_FALSE(presenter->Stale());
        // A presenter remembers the window it drew for; a new size makes what it drew out of date.
        driver.size.x += 10;
        EXPECT_TRUE(presenter->Stale());
        // Emptied first, so that a clear sent while showing cannot pass for the one Leave has to
        // send.
        driver.raw.clear();
        presenter->Leave();
        EXPECT_NE(driver.raw.find("\x1b[2J"), std::string::npos);
        // The driver's idea of the screen no longer holds after a picture, so leaving must
        // invalidate it, once, or the text screen would not be redrawn in full.
        EXPECT_EQ(driver.invalidations, 1);
    }
}

// Shrinking makes the pixel text unreadable, so it leaves the picture and is sent as characters
// instead. At full size the pixels stay and no characters are sent.
TEST(VgaSixelPresenter, AShrunkFramesTextIsShownInTheTerminalsFont) {
    struct Case {
        const char* name;
        TPoint size, cell;
        bool asText;
        // The frame's own cell, 2, 15, moved by the picture's corner: 416 pixels are 70 columns of
        // 6, which leaves 10, so 15 becomes 20. In 20 columns that would run off the right, and
        // the twelve characters are moved back to start at 20 - 12 = 8.
        int row, column;  // where the text goes
    } cases[] = {
        // 416 x 312 from column 5: the text where the frame has it, from there.
        {"80 x 25 in xterm's 6 x 13 font", {80, 25}, {6, 13}, true, 2, 20},
        {"a narrow window moves it left", {20, 25}, {6, 13}, true, 11, 8},
        {"full size: the pixels are readable", {80, 31}, {8, 16}, false, 0, 0},
    };
    for (const auto& c : cases) {
        FakeDriver driver;
        driver.size = c.size;
        driver.cell = c.cell;
        const FrameWithText f;
        const auto presenter = vga::MakeSixelPresenter(driver);
        presenter->Show(f.frame, f.text);
        const SixelSeen seen = FirstSixel(driver.raw);
        ASSERT_FALSE(seen.rowsWithColour.empty()) << c.name;
        // Text left in the picture would be coloured at about a tenth of its height (y 32 of 480),
        // while the green line is near the middle. A first coloured row within the top quarter can
        // only be the text.
        const bool textInPicture = seen.rowsWithColour.front() < seen.height / 4;
        EXPECT_NE(textInPicture, c.asText) << c.name;
        CellScreen screen(c.size.x, c.size.y);
        screen.Feed(driver.raw);
        if (c.asText) {
            EXPECT_EQ(screen.Text(c.row, c.column, 12), "Number:   42") << c.name;
            EXPECT_EQ(screen.At(c.row, c.column).Foreground, 34) << c.name;
            // The characters have to follow the end of the sixel data, or the picture would be
            // drawn over them.
            EXPECT_GT(driver.raw.rfind("Number"), driver.raw.find("\x1b\\")) << "after the picture";
        } else {
            EXPECT_EQ(screen.Writes(), 0) << c.name;
        }
    }
    // Kitty too: it draws pictures over the text, so the picture comes in the pieces around it.
    FakeDriver driver;
    driver.cell = {6, 13};
    const FrameWithText f;
    vga::MakeKittyPresenter(driver)->Show(f.frame, f.text);
    CellScreen screen(80, 25);
    screen.Feed(driver.raw);
    EXPECT_EQ(screen.Text(2, 20, 12), "Number:   42");
    const std::vector<KittyImage> pieces = KittyImages(driver.raw);
    // Cutting one rectangle of text out of the inside of the picture leaves four around it: above,
    // below, left and right.
    ASSERT_EQ(pieces.size(), 4u);
    int pixels = 0;
    for (const KittyImage& piece : pieces) {
        const auto image = vga::DecodePng(piece.png);
        ASSERT_TRUE(image);
        pixels += image->Width * image->Height;
        // Rounded up to whole cells, as a piece covers any cell it reaches into: 14 pixels of
        // height are (14 + 12) / 13 = 2 rows of 13.
        const int bottom = piece.row + (image->Height + 12) / 13;
        const int right = piece.column + (image->Width + 5) / 6;
        // The text fills row 2, columns 20 to 31. Two rectangles overlap only if they do so in
        // both directions, with the ends taken as exclusive: 3 for the row and 32 for the columns.
        EXPECT_FALSE(piece.row < 3 && bottom > 2 && piece.column < 32 && right > 20)
            << "a piece under the text at " << piece.row << "," << piece.column;
    }
    // 129792 pixels less the 936 under the twelve cells. A gap between the pieces would make the
    // sum smaller, an overlap larger.
    EXPECT_EQ(pixels, 416 * 312 - 12 * 6 * 13)
        << "the pieces make the picture but the text's cells";
}

TEST(VgaKittyPresenter, SendsAPngAtAWholeEnlargementCentredAndDeletesItOnLeaving) {
    struct Case {
        TPoint size;
        // The largest whole factor that fits above the last row. In 960 x 640 twice would need
        // 1280 columns of pixels; in 1600 x 1024 twice is 1280 x 960, and three times no longer
        // fits.
        int factor, row, column;
    } cases[] = {
        {{120, 41}, 1, 5, 20},  // 960 x 640 above the last row: once, centred
        {{200, 65}, 2, 2, 20},  // 1600 x 1024: twice
    };
    for (const auto& c : cases) {
        FakeDriver driver;
        driver.size = c.size;
        driver.cell = {8, 16};
        vga::MakeKittyPresenter(driver)->Show(TestFrame());
        const auto image = vga::DecodePng(KittyPng(driver.raw));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width, 640 * c.factor);
        EXPECT_EQ(image->Height, 480 * c.factor);
        // The PNG keeps palette indices, so the line is still colour 10 and not merely something
        // near it.
        EXPECT_EQ(image->At(400, 239 * c.factor), 10);
        // Enlarged twice, the line fills rows 478 and 479, and row 477 must still be pure black; a
        // smoothing scaler would tint it.
        EXPECT_EQ(image->At(400, 239 * c.factor - 1), 0) << "pixels repeated, not blurred";
        const std::string at =
            "\x1b[" + std::to_string(c.row + 1) + ";" + std::to_string(c.column + 1) + "H\x1b_G";
        EXPECT_NE(driver.raw.find(at), std::string::npos) << c.size.x;
    }
    FakeDriver driver;
    driver.size = {120, 41};
    driver.cell = {8, 16};
    const auto presenter = vga::MakeKittyPresenter(driver);
    presenter->Show(TestFrame());
    driver.raw.clear();
    presenter->Leave();
    // Leaving needs both: the command that deletes kitty's pictures, and the clear for the text
    // cells.
    EXPECT_NE(driver.raw.find(vga::kKittyDelete), std::string::npos);
    EXPECT_NE(driver.raw.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(driver.invalidations, 1);
}

// Each picture takes the next free number. With 0002 already there, two pictures become 0001 and
// 0003, and the old file keeps its content.
TEST(VgaPngPresenter, WritesNumberedUnscaledScreensWithoutReplacingOldOnes) {
    const TTempDir scratch("vesk-vga-png");
    const auto dir = scratch.Path() / "shots";
    // Has to come before the files below are written, since making the presenter also makes the
    // directory.
    const auto presenter = vga::MakePngDirPresenter(dir.string());
    ASSERT_NE(presenter, nullptr);
    { std::ofstream(dir / "screen-0002.png") << "kept"; }
    presenter->Show(TestFrame());
    presenter->Show(TestFrame());
    auto read = [](const std::filesystem::path& path) {
        // Binary, so that no platform translates line ends inside a PNG.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read(dir / "screen-0002.png"), "kept");
    for (const char* name : {"screen-0001.png", "screen-0003.png"}) {
        const auto image = vga::DecodePng(read(dir / name));
        ASSERT_TRUE(image) << name;
        // Equal pixel for pixel to the 640 x 480 frame: a file needs no fitting to a window, so
        // nothing is scaled.
        EXPECT_EQ(image->Pixels, TestFrame().Pixels) << name;
    }
    // Two pictures must leave exactly two new files; the number that was skipped does not cause
    // another.
    EXPECT_FALSE(std::filesystem::exists(dir / "screen-0004.png"));
    // A directory that cannot be made means no graphics.
    { std::ofstream(dir / "file") << "x"; }
    // A path below an ordinary file can never become a directory, whatever the user's rights, so
    // this fails for root as well.
    EXPECT_EQ(vga::MakePngDirPresenter((dir / "file" / "sub").string()), nullptr);
}

// The text screen tells where each picture went, and when it could not be written.
TEST(VgaPngPresenter, TellsWhereThePictureWent) {
    const TTempDir scratch("vesk-vga-png-notice");
    const auto dir = scratch.Path() / "shots";
    const auto presenter = vga::MakePngDirPresenter(dir.string());
    ASSERT_NE(presenter, nullptr);
    // There is nothing to tell before the first picture.
    EXPECT_EQ(presenter->Notice(), "");
    presenter->Show(TestFrame());
    EXPECT_EQ(presenter->Notice(), "Picture written to " + (dir / "screen-0001.png").string() +
                                       " - press a key to return");
    // With its directory gone the next write must fail. The presenter made the directory once,
    // when it was created, and is expected to report the loss, not to repair it.
    std::filesystem::remove_all(dir);  // taken away meanwhile
    presenter->Show(TestFrame());
    EXPECT_EQ(presenter->Notice(),
              "Cannot write the picture to " + dir.string() + " - press a key");
    // Screens on the terminal itself have nothing to tell.
    vga_test::FakeDriver driver;
    EXPECT_EQ(vga::MakeSixelPresenter(driver)->Notice(), "");
}

TEST(VgaDetection, FollowsTheEnvironment) {
    const TTempDir scratch("vesk-vga-env");
    const auto shots = scratch.Path() / "shots";
    struct Case {
        const char* graphics;
        const char* tmux;
        const char* term;
        bool presenter;
        int queries;
        // Rows that leave it out run in a UTF-8 locale. "C" takes the block symbols away, and with
        // them the last resort.
        const char* locale = "C.UTF-8";
    } cases[] = {
        {nullptr, nullptr, "xterm-256color", true, 1},
        // Inside tmux the terminal outside it is asked; without its answer, symbols.
        {"auto", "/tmp/tmux-0/default,1,0", "screen", true, 1},
        {"auto", "/tmp/tmux-0/default,1,0", "screen", false, 1, "C"},
        {"auto", "", "xterm", true, 1},
        {nullptr, nullptr, "linux", false, 0},
        {"none", nullptr, "xterm", false, 0},
        {"sixel", "/tmp/tmux-0/default,1,0", "screen", true, 1},  // its limit is asked
        {"no such thing", nullptr, "xterm", true, 1},
        {"text", "/tmp/tmux-0/default,1,0", "screen", true, 0},
        {"text", nullptr, "xterm", false, 0, "C"},  // no block symbols
    };
    // The reply is the same for all rows, so only the environment makes the difference. Inside
    // tmux it counts as tmux's own answer, which is why its 4 does not lead to sixel there. A
    // value that cannot be parsed falls back to auto.
    for (const auto& c : cases) {
        TEnvironmentScope environment;
        environment.Set("VESK_GRAPHICS", c.graphics);
        environment.Set("TMUX", c.tmux);
        environment.Set("TERM", c.term);
        environment.Set("LC_ALL", c.locale);
        FakeDriver driver;
        driver.reply = kDaVt340;
        const auto presenter = vga::ChoosePresenterFromEnvironment(driver);
        const std::string name = std::string(c.graphics ? c.graphics : "(unset)") + " " + c.term;
        EXPECT_EQ(presenter != nullptr, c.presenter) << name;
        EXPECT_EQ(driver.queries, c.queries) << name;
    }
    TEnvironmentScope environment;
    environment.Set("VESK_GRAPHICS", ("png:" + shots.string()).c_str());
    FakeDriver driver;
    EXPECT_NE(vga::ChoosePresenterFromEnvironment(driver), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(shots));
    // ChosenGraphics tells of the latest choice, so it is read straight after the call that made
    // it. Why stays empty when the choice worked out.
    EXPECT_EQ(vga::ChosenGraphics().Shown, GraphicsKind::PngDir);
    EXPECT_EQ(vga::ChosenGraphics().Why, "");
    // A directory that cannot be made: no pictures, and the reason for the status line.
    { std::ofstream(shots / "file") << "x"; }
    const std::string below = (shots / "file" / "sub").string();
    environment.Set("VESK_GRAPHICS", ("png:" + below).c_str());
    // The same driver and scope with a new value: the failed choice must replace the earlier one,
    // so that neither the kind nor the reason is left over from it.
    EXPECT_EQ(vga::ChoosePresenterFromEnvironment(driver), nullptr);
    EXPECT_EQ(vga::ChosenGraphics().Shown, GraphicsKind::None);
    EXPECT_EQ(vga::ChosenGraphics().Why, "No picture: " + below + " cannot be written");
}

// The machine's presenter factory asks as it is made, before any screen, and takes the answers
// at the first graphics screen without asking again.
TEST(VgaDetection, TheFactoryAsksAtStartAndChoosesAtTheFirstPicture) {
    struct Case {
        const char* graphics;
        const char* tmux;
        std::string reply;
        int queries;
        bool presenter;
    } cases[] = {
        {"auto", nullptr, kDaVt340, 1, true},
        {"auto", nullptr, "", 1, false},                         // silence: no graphics
        {"auto", "/tmp/tmux-0/default,1,0", kDaVt340, 1, true},  // symbols, asked through tmux
        {"sixel", nullptr, "\x1b[?2;0;640;480S" + kDaVt340, 1, true},
        {"text", nullptr, "", 0, true},
    };
    for (const auto& c : cases) {
        TEnvironmentScope environment;
        environment.Set("VESK_GRAPHICS", c.graphics);
        environment.Set("TMUX", c.tmux);
        environment.Set("TERM", "xterm");
        environment.Set("LC_ALL", "C.UTF-8");
        FakeDriver driver;
        driver.reply = c.reply;
        // Only making the factory sends the questions. The answers stay with the driver, which
        // counts a take when they are fetched.
        const auto factory = vga::EnvironmentPresenterFactory(driver);
        EXPECT_EQ(driver.queries, c.queries) << c.graphics;
        EXPECT_EQ(driver.takes, 0) << c.graphics;
        // The first graphics screen: now the answers are fetched and the presenter is chosen.
        const auto presenter = factory();
        EXPECT_EQ(presenter != nullptr, c.presenter) << c.graphics;
        EXPECT_EQ(driver.queries, c.queries) << c.graphics << ": asked once only";
        // One take for each query: a row that asked must fetch its answers, or they would be left
        // as input, and the text row, which asked nothing, has nothing to fetch.
        EXPECT_EQ(driver.takes, c.queries) << c.graphics;
    }
}

namespace {

// The rows of screen whose cells show something in the given foreground colour.
std::vector<int> RowsIn(const CellScreen& screen, int rows, int columns, int foreground) {
    std::vector<int> found;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const auto& cell = screen.At(y, x);
            // A block symbol can show a colour as its ink or as its ground, so both count. In the
            // sixteen-colour codes the ground is the ink plus 10: bright green is 92 or 102. A
            // blank shows no ink, so its foreground is ignored.
            if ((cell.Text != " " && cell.Foreground == foreground) ||
                cell.Background == foreground + 10) {
                found.push_back(y);
                break;
            }
        }
    }
    return found;
}

}  // namespace

// Symbols are scaled by any fraction, not just whole factors: 40 rows leave 39, or 624 pixels,
// which is 1.3 times the frame, so 832 pixels or 104 columns wide. The text keeps its place from
// the picture's corner, 8 + 15 = 23, and in the narrow window moves left to 8.
TEST(VgaTextPresenter, DrawsSymbolsSizedToTheWindowCentredWithTheTextAsText) {
    struct Case {
        TPoint size;
        int pictureTop, pictureLeft, pictureColumns, pictureRows;
        int textRow, textColumn;
    } cases[] = {
        {{80, 25}, 0, 8, 64, 24, 2, 23},
        {{120, 40}, 0, 8, 104, 39, 2, 23},
        {{20, 25}, 8, 0, 20, 8, 10, 8},
    };
    for (const auto& c : cases) {
        FakeDriver driver;
        driver.size = c.size;
        const auto presenter = vga::MakeTextPresenter(driver);
        const FrameWithText f;
        presenter->Show(f.frame, f.text);
        CellScreen screen(c.size.x, c.size.y);
        screen.Feed(driver.raw);
        const std::string name = std::to_string(c.size.x) + "x" + std::to_string(c.size.y);
        // The light green line across the middle, in the terminal's bright green.
        const std::vector<int> rows = RowsIn(screen, c.size.y, c.size.x, 92);
        // Exactly one row of cells: the one-pixel line must neither vanish nor spread into a
        // neighbouring row.
        ASSERT_EQ(rows.size(), 1u) << name;
        // Row 239 of 480 is next to the middle, so rounding may put it in the cell row on either
        // side.
        EXPECT_NEAR(rows[0], c.pictureTop + c.pictureRows / 2, 1) << name;
        const int right = c.pictureLeft + c.pictureColumns;
        // The line runs the whole width of the frame, so its first and last cells show where the
        // picture begins and ends. The blanks tested just outside prove it is no wider.
        EXPECT_NE(screen.At(rows[0], right - 1).Text, " ") << name;
        EXPECT_NE(screen.At(rows[0], c.pictureLeft).Text, " ") << name;
        if (right < c.size.x) {
            EXPECT_EQ(screen.Text(rows[0], right, 1), " ") << name;
        }
        if (c.pictureLeft > 0) {
            EXPECT_EQ(screen.Text(rows[0], c.pictureLeft - 1, 1), " ") << name;
        }
        EXPECT_EQ(screen.Row(c.size.y - 1), std::string(c.size.x, ' ')) << name << ": last row";
        EXPECT_EQ(screen.Text(c.textRow, c.textColumn, 12), "Number:   42") << name;
        EXPECT_EQ(screen.At(c.textRow, c.textColumn).Foreground, 34) << name;
        EXPECT_TRUE(RowsIn(screen, c.size.y, c.size.x, 94).empty()) << name << ": no text pixels";

        EXPECT_FALSE(presenter->Stale());
        // A change of height alone is enough to make the screen stale; the sixel test changes the
        // width.
        driver.size.y -= 1;
        EXPECT_TRUE(presenter->Stale());
        driver.raw.clear();
        presenter->Leave();
        EXPECT_NE(driver.raw.find("\x1b[2J"), std::string::npos);
        EXPECT_EQ(driver.invalidations, 1);
    }
}

TEST(VgaTextPresenter, ShowsFullColourFramesToo) {
    FakeDriver driver;
    const auto presenter = vga::MakeTextPresenter(driver);
    // The same frame as RGB, without palette indices: the green must be matched back to the
    // terminal's bright green from its value alone.
    presenter->Show(vga::ToRgb(TestFrame()));
    CellScreen screen(80, 25);
    screen.Feed(driver.raw);
    const std::vector<int> rows = RowsIn(screen, 25, 80, 92);
    ASSERT_FALSE(rows.empty());
    // 24 rows are left above the last, so the middle is row 12, give or take the rounding.
    EXPECT_NEAR(rows.front(), 12, 1);
}

namespace {

// The frame of a preview: its colours on black, a one-pixel row across the middle, and a
// standard green patch as the facts leave.
vga::RgbImage FullColourFrame() {
    vga::RgbImage frame{640, 480, std::vector<vga::Rgb>(640 * 480)};
    for (int y = 100; y < 400; ++y)
        for (int x = 64; x < 576; ++x)
            frame.Pixels[static_cast<size_t>(y) * 640 + x] = {33, 40, 48};
    // Painted after the grey, which covers row 239 too and would otherwise wipe the line out.
    for (int x = 64; x < 576; ++x)
        frame.Pixels[static_cast<size_t>(239) * 640 + x] = {0, 153, 255};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            frame.Pixels[static_cast<size_t>(y) * 640 + x] = vga::StandardPalette()[2];
    return frame;
}

}  // namespace

TEST(VgaFullColour, EachPresenterShowsTheFramesOwnColours) {
    const vga::RgbImage frame = FullColourFrame();
    {
        SCOPED_TRACE("sixel, scaled to the window");
        FakeDriver driver;
        driver.size = {60, 23};
        driver.cell = {8, 16};  // 480 x 352 above the last row: 469 x 352
        vga::MakeSixelPresenter(driver)->Show(frame);
        int width = 0;
        const std::vector<vga::Rgb> pixels = SixelPixels(driver.raw, width);
        // The offsets below are worked out with 469 pixels to a row, so another width has to stop
        // the test here.
        ASSERT_EQ(width, 469);
        ASSERT_EQ(pixels.size(), 469u * 352u);
        EXPECT_TRUE(Near(pixels[0], vga::StandardPalette()[2]));
        // Column 234, row 200 is about 319, 272 in the frame, inside the grey and well below the
        // blue line.
        EXPECT_TRUE(Near(pixels[200 * 469 + 234], {33, 40, 48}));
        // The one-pixel row survives the shrinking in its own colour.
        int rowsInBlue = 0;
        // Walks down one column. Exactly one match means the line was neither dropped nor averaged
        // with the grey beside it, nor drawn twice.
        for (int y = 0; y < 352; ++y)
            rowsInBlue += Near(pixels[static_cast<size_t>(y) * 469 + 234], {0, 153, 255});
        EXPECT_EQ(rowsInBlue, 1);
    }
    {
        SCOPED_TRACE("kitty, an RGB PNG");
        FakeDriver driver;
        // Exactly 640 x 480 above the last row, so the picture goes out at its own size and can be
        // compared whole.
        driver.size = {80, 31};
        driver.cell = {8, 16};
        vga::MakeKittyPresenter(driver)->Show(frame);
        const auto image = vga::DecodeRgbPng(KittyPng(driver.raw));
        ASSERT_TRUE(image);
        // PNG loses nothing, so the colours must be equal; the tolerance of Near is only for
        // sixel's percentages.
        EXPECT_EQ(image->Pixels, frame.Pixels);
    }
    {
        SCOPED_TRACE("png:DIR, the exact colours");
        const TTempDir scratch("vesk-vga-rgb-png");
        const auto dir = scratch.Path() / "shots";
        vga::MakePngDirPresenter(dir.string())->Show(frame);
        // The file is complete at this point: the presenter was a temporary and is gone at the end
        // of the statement above.
        std::ifstream in(dir / "screen-0001.png", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const auto image = vga::DecodeRgbPng(bytes.str());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Pixels, frame.Pixels);
    }
}
