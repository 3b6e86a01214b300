/*
 * Exercises text that is kept as cells next to a graphics screen and later shown as terminal text.
 * Cells go in through Put, Bounds gives the rectangle they cover, and EncodeTextCells turns that
 * rectangle into terminal bytes. The tests feed those bytes to a CellScreen and read cells back,
 * so they check what would be seen and not the exact escape sequences.
 */
#include "platform/vga/graphics_text.h"

#include <gtest/gtest.h>

#include "platform/vga/cell_screen.h"

namespace {

using vga::CellRect;
using vga::GraphicsText;
using vga_test::CellScreen;

constexpr uint8_t kBlue = 1, kGreen = 2, kRed = 4, kBrightWhite = 15, kBlack = 0;

}  // namespace

TEST(VgaGraphicsText, KeepsTheCellsOnTheGridAndTheirBounds) {
    GraphicsText text;
    EXPECT_TRUE(text.Bounds().Empty());
    text.Put(2, 15, kBlue, kBlack, "Number");
    text.Put(14, 78, kGreen, kBlack, "WXYZ");  // cut at the right edge
    text.Put(30, 0, kGreen, kBlack, "below");
    text.Put(5, -2, kRed, kBlack, "abc");  // starts left of the screen
    EXPECT_EQ(text.At(2, 15).Char, 'N');
    EXPECT_EQ(text.At(2, 15).Foreground, kBlue);
    EXPECT_TRUE(text.At(14, 79).Set);
    EXPECT_EQ(text.At(14, 79).Char, 'X');
    EXPECT_EQ(text.At(5, 0).Char, 'c');
    EXPECT_FALSE(text.At(2, 21).Set);
    const CellRect bounds = text.Bounds();
    // Bottom and Right are one past the last set cell: row 14 gives 15, column 79 gives 80. The
    // text at row 30 leaves no mark, or Bottom would be 31.
    EXPECT_EQ(bounds.Top, 2);
    EXPECT_EQ(bounds.Left, 0);
    EXPECT_EQ(bounds.Bottom, 15);
    EXPECT_EQ(bounds.Right, 80);
    text.Clear();
    EXPECT_TRUE(text.Bounds().Empty());
}

TEST(VgaGraphicsText, ComesOutAsTerminalTextInItsOwnColours) {
    GraphicsText text;
    text.Put(0, 10, kGreen, kBlack, "\xC9\xCD\xBB");  // a frame's corner and line
    text.Put(2, 15, kBlue, kBlack, "Number:");
    text.Put(2, 40, kBrightWhite, kRed, "Hi");
    CellScreen screen(50, 10);
    // The bounds begin at row 0, column 10 and are drawn from row 1, column 3, so a cell moves
    // down 1 and left 7: column 15 comes out at 8 and column 40 at 33.
    screen.Feed(vga::EncodeTextCells(text, text.Bounds(), 1, 3, 50, 10, term::Utf8Charset(),
                                     term::TColorMode::Colors16));
    EXPECT_EQ(screen.Text(1, 3, 3), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // ╔═╗
    EXPECT_EQ(screen.At(1, 3).Foreground, 32);
    EXPECT_EQ(screen.At(1, 3).Background, 40);
    EXPECT_EQ(screen.Text(3, 8, 7), "Number:");
    EXPECT_EQ(screen.At(3, 8).Foreground, 34) << "VGA blue is the terminal's blue";
    EXPECT_EQ(screen.Text(3, 33, 2), "Hi");
    // VGA counts blue as 1 and red as 4, the terminal the other way round; so the red background
    // below is 41 (40 + 1), not 44.
    EXPECT_EQ(screen.At(3, 33).Foreground, 97);
    EXPECT_EQ(screen.At(3, 33).Background, 41);
    EXPECT_EQ(screen.Writes(), 3 + 7 + 2) << "cells that are not set are left alone";

    // Cut at the terminal's edges.
    CellScreen narrow(20, 3);
    narrow.Feed(vga::EncodeTextCells(text, text.Bounds(), 1, 3, 20, 3, term::Utf8Charset(),
                                     term::TColorMode::Colors16));
    EXPECT_EQ(narrow.Text(1, 3, 3), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
    EXPECT_EQ(narrow.Row(2), std::string(20, ' ')) << "row 2 of the text is row 3: cut";
    EXPECT_EQ(narrow.Writes(), 3);
}

TEST(VgaGraphicsText, IsPlacedWhereItIsMovedOnlyAsFarAsItMustBe) {
    // The area moves only when it would pass the far edge, and stops at 0: 60 columns in 69 start
    // at 9, in 40 at 0; 8 rows in 12 move up from 8 to 4.
    struct Case {
        const char* name;
        CellRect area;
        int pictureColumns, rows;
        int row, column;
    } cases[] = {
        {"room enough", {0, 10, 16, 70}, 80, 24, 0, 10},
        {"80 x 25 in a 6 x 13 font", {0, 10, 16, 70}, 69, 24, 0, 9},
        {"narrow picture", {0, 10, 16, 70}, 40, 24, 0, 0},
        {"low window", {4, 10, 16, 70}, 80, 10, 0, 10},
        {"up only as far as needed", {8, 10, 16, 70}, 80, 12, 4, 10},
    };
    for (const auto& c : cases) {
        const vga::TextPlace place = vga::PlaceText(c.area, c.pictureColumns, c.rows);
        EXPECT_EQ(place.Row, c.row) << c.name;
        EXPECT_EQ(place.Column, c.column) << c.name;
    }
}

TEST(VgaGraphicsText, AFrameWithoutItsTextKeepsEverythingElse) {
    vga::IndexedImage frame;
    frame.Width = 640;
    frame.Height = 480;
    frame.Pixels.assign(640 * 480, 7);
    GraphicsText text;
    text.Put(1, 2, kGreen, kBlue, "ab");
    const vga::IndexedImage without = vga::WithoutText(frame, text);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // A cell is 8 x 16 pixels, so row 1, columns 2 and 3 cover x and y from 16 to 31, and
            // these take the cells' background colour.
            const bool inText = y >= 16 && y < 32 && x >= 16 && x < 32;
            ASSERT_EQ(without.At(x, y), inText ? kBlue : 7) << x << "," << y;
        }
    }
    vga::IndexedImage small = frame;
    small.Width = 320;
    small.Pixels.resize(320 * 480);
    EXPECT_FALSE(vga::IsTextGrid(small));
    EXPECT_EQ(vga::WithoutText(small, text).Pixels, small.Pixels) << "not the screen's grid";
}
