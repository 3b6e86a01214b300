/*
 * Checks the slide program's VGA drawing calls by running them against an emulated graphics card
 * and reading back its pixels, registers and stored text. The fixture writes a made-up font to a
 * temporary directory, builds a screen on it and enters mode 0x12 before a test body runs. The
 * drawing calls take no screen argument: they act on the current machine, so a live screen object
 * must exist for them to have an effect. Expected cells come from the same glyph formula that
 * filled the font, which lets a whole character cell be compared as one 16-byte string.
 */
#include "slides/vga_screen.h"

#include <gtest/gtest.h>

#include "slides/screen_fixture.h"
#include "support/temp_dir.h"

namespace {

using slides_test::Lit;
using slides_test::LitPixels;
using slides_test::Screen;

// A font of made-up glyphs, each different, every row of them non-blank.
std::string MadeUpGlyph(int code) {
    // For 'A' (65) the rows start 0x41, 0x67, 0x8B: 65, then 102 with its low bit set, then 139.
    // The forced low bit makes codes 64 and 65 agree on even rows; the odd step of 37 keeps them
    // apart on odd ones.
    std::string glyph;
    for (int k = 0; k < 16; ++k)
        glyph += static_cast<char>(((code + k * 37) & 0xFF) | 0x01);
    return glyph;
}

std::string MadeUpFont() {
    // The length is passed because the third byte is zero, where a plain C string would end. With
    // 256 glyphs of 16 bytes the font comes to 4100 bytes.
    std::string psf("\x36\x04\x00\x10", 4);
    for (int code = 0; code < 256; ++code)
        psf += MadeUpGlyph(code);
    return psf;
}

// The 16 row bytes of a text cell read back from the screen in the given colours: set bits
// in the foreground, clear ones in the background; "?" when another colour shows up.
std::string ReadCell(const vga::Machine& m, int row, int column, int fg, int bg) {
    // Cell (2, 15) starts at pixel (120, 32), and its leftmost pixel becomes bit 0x80. The
    // one-character "?" can never equal a 16-byte glyph, so a stray colour fails the comparison.
    std::string cell;
    for (int k = 0; k < 16; ++k) {
        uint8_t bits = 0;
        for (int x = 0; x < 8; ++x) {
            const int colour = m.PixelAt(column * 8 + x, row * 16 + k);
            if (colour == fg)
                bits |= static_cast<uint8_t>(0x80 >> x);
            else if (colour != bg)
                return "?";
        }
        cell += static_cast<char>(bits);
    }
    return cell;
}

const std::string kBlankCell(16, '\0');

class GraphicsScreen : public ::testing::Test {
  protected:
    // Members are initialised in declaration order: the directory, then the font file in it, then
    // the screen that is given its path. Keep that order; destruction runs the other way, so the
    // directory outlives the screen.
    GraphicsScreen() : fontPath_(dir_.Write("font.psf", MadeUpFont())), screen_(true, fontPath_) {
        SetVideoMode(0x12);
    }
    TTempDir dir_{"vesk-vga-screen"};
    std::string fontPath_;
    Screen screen_;
};

}  // namespace

TEST(VgaScreen, WithoutAMachineThereIsNoVga) {
    ASSERT_EQ(vga::CurrentMachine(), nullptr);
    EXPECT_FALSE(VgaPresent());
    EXPECT_FALSE(KeyWaiting());
    SetVideoMode(0x12);  // does nothing, and does not crash
    PutPixel(1, 1);
}

TEST(VgaScreen, PresentOnlyWithAPresenter) {
    {
        Screen screen(true);
        EXPECT_TRUE(VgaPresent());
    }
    Screen screen(false);
    EXPECT_FALSE(VgaPresent());
}

TEST_F(GraphicsScreen, RomFontIsTheLoadedFont) {
    const FarPointer font = GetRomFont();
    EXPECT_EQ(font.Segment, vga::kFontSegment);
    for (int code : {0, int{'A'}, 0xC9, 255}) {
        std::string glyph;
        for (int k = 0; k < 16; ++k)
            glyph += static_cast<char>(screen_.machine.ReadMem(
                font.Segment, static_cast<uint16_t>(font.Offset + code * 16 + k)));
        EXPECT_EQ(glyph, MadeUpGlyph(code)) << code;
    }
}

TEST_F(GraphicsScreen, TextPaintsWholeCellsAndLeavesTheForegroundAsDrawingColour) {
    const FarPointer font = GetRomFont();
    // The high byte of the colour word is the foreground and the low byte the background: 0x0E01
    // is 14 on 1. The untouched neighbours are therefore read against background 0.
    DrawGraphText(2, 15, 0x0E01, font, "AB");
    EXPECT_EQ(ReadCell(screen_.machine, 2, 15, 14, 1), MadeUpGlyph('A'));
    EXPECT_EQ(ReadCell(screen_.machine, 2, 16, 14, 1), MadeUpGlyph('B'));
    EXPECT_EQ(ReadCell(screen_.machine, 2, 17, 14, 0), kBlankCell);
    EXPECT_EQ(ReadCell(screen_.machine, 1, 15, 14, 0), kBlankCell);
    EXPECT_EQ(screen_.machine.GraphicsRegister(5), 0x00) << "write mode 0 again";
    EXPECT_EQ(screen_.machine.GraphicsRegister(0), 0x0E) << "foreground in Set/Reset";

    DrawGraphText(29, 78, 0x0200, font, "WXYZ");  // the last two characters fall off
    EXPECT_EQ(ReadCell(screen_.machine, 29, 78, 2, 0), MadeUpGlyph('W'));
    EXPECT_EQ(ReadCell(screen_.machine, 29, 79, 2, 0), MadeUpGlyph('X'));
    DrawGraphText(30, 0, 0x0200, font, "below the screen");
    DrawGraphText(0, 80, 0x0200, font, "right of it");
    // A scan line is 80 bytes, so an unclipped column 80 of row 0 would land at column 0 one scan
    // line lower, inside this cell.
    EXPECT_EQ(ReadCell(screen_.machine, 0, 0, 2, 0), kBlankCell) << "no wrapping";
    EXPECT_TRUE(slides_test::NothingBeyondTheScreen(screen_.machine));
}

TEST_F(GraphicsScreen, TextIsKeptBesideItsPixelsUntilTheModeChanges) {
    const FarPointer font = GetRomFont();
    DrawGraphText(2, 15, 0x0E01, font, "AB");
    DrawGraphText(29, 78, 0x0200, font, "WXYZ");
    const vga::GraphicsText& text = screen_.machine.Text();
    EXPECT_EQ(text.At(2, 15).Char, 'A');
    EXPECT_EQ(text.At(2, 15).Foreground, 14);
    EXPECT_EQ(text.At(2, 15).Background, 1);
    EXPECT_EQ(text.At(2, 16).Char, 'B');
    EXPECT_EQ(text.At(29, 79).Char, 'X');
    const vga::CellRect bounds = text.Bounds();
    EXPECT_EQ(bounds.Top, 2);
    // Bottom and right are exclusive: the last row used is 29 and the last column 79. The two
    // clipped characters do not widen the bounds.
    EXPECT_EQ(bounds.Bottom, 30);
    EXPECT_EQ(bounds.Left, 15);
    EXPECT_EQ(bounds.Right, 80);
    SetVideoMode(0x12);
    EXPECT_TRUE(screen_.machine.Text().Bounds().Empty());
}

TEST_F(GraphicsScreen, EmptyTextOnlySetsTheRegisters) {
    const FarPointer font = GetRomFont();
    // Leaves colour 1 behind, so the 0x0C found later must come from the empty call.
    DrawGraphText(3, 3, 0x0100, font, "x");
    const auto before = LitPixels(screen_.machine);
    DrawGraphText(5, 5, 0x0C04, font, "");
    EXPECT_EQ(LitPixels(screen_.machine), before);
    EXPECT_EQ(screen_.machine.GraphicsRegister(5), 0x00);
    EXPECT_EQ(screen_.machine.GraphicsRegister(0), 0x0C);
}

TEST_F(GraphicsScreen, PixelsAfterGreenTextComeOutGreen) {
    DrawGraphText(0, 0, 0x0200, GetRomFont(), "");
    BeginPlot();
    PutPixel(300, 200);
    PutPixel(301, 200);
    PutPixel(639, 479);
    EndPlot();
    EXPECT_EQ(LitPixels(screen_.machine),
              (std::vector<Lit>{{300, 200, 2}, {301, 200, 2}, {639, 479, 2}}));
    EXPECT_EQ(screen_.machine.GraphicsRegister(1), 0x00);
    EXPECT_EQ(screen_.machine.GraphicsRegister(8), 0xFF);
    // Back to plain byte writes: a whole byte of the given planes.
    screen_.machine.WriteMem(0xA000, 10, 0xFF);
    // Byte 10 covers pixels 80 to 87 of the top line, and 0xFF in all four planes gives 15. Were
    // Set/Reset still enabled for the planes, the pixel would show the drawing colour 2.
    EXPECT_EQ(screen_.machine.PixelAt(80, 0), 15);
}

TEST_F(GraphicsScreen, DrawColourUsesTheLowFourBits) {
    struct Case {
        uint8_t colour;
        int shown;
    } cases[] = {{0, 0}, {7, 7}, {15, 15}, {0x12, 2}, {0xFF, 15}};
    // The same pixel is plotted again for every case, so going from 15 to 2 also shows that a plot
    // clears old planes.
    for (const auto& c : cases) {
        SetDrawColor(c.colour);
        BeginPlot();
        PutPixel(5, 5);
        EndPlot();
        EXPECT_EQ(screen_.machine.PixelAt(5, 5), c.shown) << int(c.colour);
    }
}

TEST_F(GraphicsScreen, PixelsOffTheScreenAreDropped) {
    SetDrawColor(15);
    BeginPlot();
    for (auto [c, r] : {std::pair{-1, 0},
                        {640, 0},
                        {0, -1},
                        {0, 480},
                        {-8, 479},
                        {700, 10},
                        {32767, 32767},
                        {-32768, -32768},
                        {0, 819}})
        PutPixel(c, r);
    EndPlot();
    EXPECT_TRUE(LitPixels(screen_.machine).empty());
    EXPECT_TRUE(slides_test::NothingBeyondTheScreen(screen_.machine));
}

TEST_F(GraphicsScreen, DoubleFrameCoversRowsTopToBottomAndColumnsLeftToRightMinusOne) {
    const FarPointer font = GetRomFont();
    DrawDoubleFrame(0, 10, 15, 70, font);
    // The test sets no colour itself; the frame is expected in 2 on 0 by its own choice.
    auto cell = [&](int row, int column) { return ReadCell(screen_.machine, row, column, 2, 0); };
    EXPECT_EQ(cell(0, 10), MadeUpGlyph(0xC9));
    EXPECT_EQ(cell(0, 69), MadeUpGlyph(0xBB));
    EXPECT_EQ(cell(15, 10), MadeUpGlyph(0xC8));
    EXPECT_EQ(cell(15, 69), MadeUpGlyph(0xBC));
    // ASSERT ends the test at the first wrong cell, which avoids hundreds of repeated failures.
    for (int column = 11; column <= 68; ++column) {
        ASSERT_EQ(cell(0, column), MadeUpGlyph(0xCD)) << column;
        ASSERT_EQ(cell(15, column), MadeUpGlyph(0xCD)) << column;
    }
    for (int row = 1; row <= 14; ++row) {
        ASSERT_EQ(cell(row, 10), MadeUpGlyph(0xBA)) << row;
        ASSERT_EQ(cell(row, 69), MadeUpGlyph(0xBA)) << row;
        for (int column = 11; column <= 68; ++column)
            ASSERT_EQ(cell(row, column), kBlankCell) << row << "," << column;
    }
    for (int row = 0; row <= 16; ++row) {
        EXPECT_EQ(cell(row, 9), kBlankCell) << row;
        EXPECT_EQ(cell(row, 70), kBlankCell) << row;
    }
    for (int column = 0; column < 80; ++column)
        EXPECT_EQ(cell(16, column), kBlankCell) << column;
    EXPECT_EQ(screen_.machine.GraphicsRegister(0), 2);
}

TEST_F(GraphicsScreen, KeyTestShowsTheFrameAndLeavesTheKey) {
    SetDrawColor(4);
    BeginPlot();
    PutPixel(1, 1);
    EndPlot();
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(screen_.log.shows, 1) << "the idle call shows the drawn screen";
    EXPECT_EQ(screen_.log.last.At(1, 1), 4);
    // Three calls in a row must give the same answer, with the key still pending and no further
    // show counted.
    screen_.driver.keyPending = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(KeyWaiting()) << i;
    EXPECT_TRUE(screen_.driver.keyPending) << "nothing took the key";
    EXPECT_EQ(screen_.log.shows, 1);
    SetVideoMode(0x03);
    EXPECT_EQ(screen_.log.leaves, 1);
    EXPECT_TRUE(LitPixels(screen_.machine).empty());
}
