/*
 * Checks the arithmetic that fits pictures into a terminal window measured in cells. FitPicture
 * works in pixels; PlaceScreen and PlaceBeside give such a fit together with the cell where it
 * starts, and ComposeBeside paints a whole 640 x 480 image from a layout of that kind. A factor of
 * 0 in an expected fit means the picture was reduced. Tables hold worked results, and a sweep over
 * many windows checks the rule that picture and text stay apart.
 */
#include "platform/vga/layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using vga::BesideLayout;
using vga::FittedSize;
using vga::PicturePlace;
using vga::PictureWindow;
using vga::Size2;

std::string Name(const PictureWindow& w) {
    return std::to_string(w.Columns) + "x" + std::to_string(w.Rows) + " of " +
           std::to_string(w.Cell.Width) + "x" + std::to_string(w.Cell.Height);
}

}  // namespace

namespace vga {

// GoogleTest finds PrintTo through the argument's namespace, so both overloads must stand in vga
// and not in the unnamed namespace; without them a failure would print raw bytes.
void PrintTo(const FittedSize& f, std::ostream* out) {
    *out << f.Size.Width << "x" << f.Size.Height << " factor " << f.Factor;
}

void PrintTo(const PicturePlace& p, std::ostream* out) {
    *out << "cell " << p.Row << "," << p.Column << " ";
    PrintTo(p.Fit, out);
}

}  // namespace vga

TEST(VgaLayout, FitsAPictureByAWholeFactorOrReducesItKeepingItsProportions) {
    // The factor is the largest whole number that suits both sides: 256 x 94 in 640 x 336 allows 2
    // across and 3 down, so 2. When not even 1 fits, the tighter side is filled and the other
    // rounded down: 512 x 318 in 480 x 195 becomes 195 high and 512 * 195 / 318 = 313 wide.
    struct Case {
        Size2 picture, area;
        FittedSize fit;
    } cases[] = {
        {{256, 94}, {640, 336}, {{512, 188}, 2}},   {{256, 94}, {480, 195}, {{256, 94}, 1}},
        {{64, 33}, {640, 470}, {{640, 330}, 10}},   {{640, 480}, {640, 480}, {{640, 480}, 1}},
        {{640, 480}, {1279, 959}, {{640, 480}, 1}},  // a pixel short of twice
        {{512, 318}, {480, 195}, {{313, 195}, 0}},   // reduced: the height limits
        {{641, 10}, {640, 470}, {{640, 9}, 0}},      // the width limits, rounded down
        {{0, 0}, {10, 10}, {{10, 10}, 10}},          // an empty picture counts as a pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.Width) + "x" + std::to_string(c.picture.Height) +
                     " in " + std::to_string(c.area.Width) + "x" + std::to_string(c.area.Height));
        EXPECT_EQ(vga::FitPicture(c.picture, c.area), c.fit);
    }
}

// The screen at a whole enlargement where the window takes it, else shrunk; centred, to the
// nearest cell.
TEST(VgaLayout, PlacesTheScreenAtAWholeEnlargementCentredInTheWindow) {
    // Worked for 120 x 39 cells of 6 x 13: the window is 720 x 507 pixels, so 40 are left over at
    // each side, 6.67 cells, rounded to column 7; above, 13.5 pixels round to row 1. The last case
    // falls exactly between two cells, 67.5 / 9 = 7.5, and goes to 8. A window's optional third
    // value caps the picture's pixels, which turns a factor of 2 into 1.
    struct Case {
        PictureWindow window;
        PicturePlace place;
    } cases[] = {
        {{80, 24, {8, 16}}, {0, 8, {{512, 384}, 0}}},   // 640 x 384: shrunk
        {{80, 24, {6, 13}}, {0, 5, {{416, 312}, 0}}},   // xterm's 80 x 25
        {{100, 31, {6, 13}}, {0, 5, {{537, 403}, 0}}},  // xterm's 100 x 32: 600 x 403
        {{120, 39, {6, 13}}, {1, 7, {{640, 480}, 1}}},  // xterm's 120 x 40: 720 x 507
        {{80, 30, {8, 16}}, {0, 0, {{640, 480}, 1}}},   // exactly
        {{240, 70, {8, 16}}, {5, 40, {{1280, 960}, 2}}},
        {{240, 70, {8, 16}, {1000, 1000}}, {20, 80, {{640, 480}, 1}}},  // xterm's sixel limit
        {{71, 21, {9, 18}}, {0, 8, {{504, 378}, 0}}},                   // kitty's 640 x 400 window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.window));
        EXPECT_EQ(vga::PlaceScreen(c.window), c.place);
    }
}

TEST(VgaLayout, PutsThePictureAboveOrBesideItsTextWhicheverShowsItLarger) {
    const Size2 facts{60, 9};
    // In the first case the picture needs 8 rows of 13 pixels; with a row between and 9 of text
    // that makes 18 of 24, so it starts at row 3 and the text at 3 + 8 + 1 = 12. The tall picture
    // would have to shrink to fit above the text, but beside it 50 x 300 fits whole.
    struct Case {
        const char* name;
        PictureWindow window;
        Size2 picture;
        BesideLayout layout;
    } cases[] = {
        {"a wide preview in xterm's 80 x 25: above, a row between",
         {80, 24, {6, 13}},
         {256, 94},
         {{3, 19, {{256, 94}, 1}}, 12, 10, true}},
        {"the 640 x 480 screen's cells",
         {80, 30, {8, 16}},
         {256, 94},
         {{4, 8, {{512, 188}, 2}}, 17, 10, true}},
        {"reduced to the rows left, no row between",
         {80, 24, {6, 13}},
         {512, 318},
         {{0, 14, {{313, 195}, 0}}, 15, 10, true}},
        {"a tall one goes beside",
         {80, 24, {8, 16}},
         {50, 300},
         {{3, 5, {{50, 300}, 1}}, 7, 14, false}},
        {"no room for a picture: the text alone, centred",
         {40, 8, {8, 16}},
         {256, 94},
         {{0, 0, {{0, 0}, 0}}, 0, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BesideLayout got = vga::PlaceBeside(c.window, c.picture, facts);
        EXPECT_EQ(got.Picture, c.layout.Picture);
        EXPECT_EQ(got.TextRow, c.layout.TextRow);
        EXPECT_EQ(got.TextColumn, c.layout.TextColumn);
        // With no picture there is nothing for the text to be below, so the flag is compared only
        // when one is placed.
        if (got.Picture.Fit.Size.Width > 0) {
            EXPECT_EQ(got.Below, c.layout.Below);
        }
    }
}

// Over every window from 64 x 12 to 200 x 60 and pictures of several shapes: the picture lies
// inside the window, and never in a cell of the text.
TEST(VgaLayout, ThePictureNeverSharesACellWithTheText) {
    const Size2 facts{60, 9};
    const Size2 pictures[] = {{256, 94}, {512, 318}, {64, 33}, {50, 300}, {2000, 2000}};
    const Size2 cells[] = {{6, 13}, {9, 18}, {10, 19}, {2, 4}};
    int checked = 0;
    for (const Size2 cell : cells) {
        for (int columns = 64; columns <= 200; columns += 17) {
            for (int rows = 12; rows <= 60; rows += 7) {
                for (const Size2 picture : pictures) {
                    const PictureWindow window{columns, rows, cell};
                    const BesideLayout layout = vga::PlaceBeside(window, picture, facts);
                    const Size2 size = layout.Picture.Fit.Size;
                    if (size.Width == 0)
                        continue;
                    const int left = layout.Picture.Column, top = layout.Picture.Row;
                    // Rounded up, because a cell the picture covers only in part is still taken:
                    // 313 pixels in cells of 6 reach into 53 columns.
                    const int right = left + (size.Width + cell.Width - 1) / cell.Width;
                    const int bottom = top + (size.Height + cell.Height - 1) / cell.Height;
                    SCOPED_TRACE(Name(window) + " picture " + std::to_string(picture.Width) + "x" +
                                 std::to_string(picture.Height));
                    EXPECT_LE(left * cell.Width + size.Width, columns * cell.Width);
                    EXPECT_LE(top * cell.Height + size.Height, rows * cell.Height);
                    // Edges are one past the end, so touching counts as apart; it is enough that
                    // one of the four sides separates the two.
                    const bool apart =
                        right <= layout.TextColumn || layout.TextColumn + facts.Width <= left ||
                        bottom <= layout.TextRow || layout.TextRow + facts.Height <= top;
                    EXPECT_TRUE(apart);
                    ++checked;
                }
            }
        }
    }
    // The sweep tries 4 * 9 * 7 * 5 = 1260 layouts and skips those without a picture; this keeps
    // the test from passing because nearly all were skipped.
    EXPECT_GT(checked, 500);
}

// png:DIR's screen: the picture and the facts' cells, in the PC's font, where the layout puts
// them for the 80 x 30 cells of the 640 x 480 screen; black around.
TEST(VgaLayout, TheComposedScreenHoldsThePictureAndTheTextCellsAtTheirPlaces) {
    vga::RgbImage picture{256, 94, {}};
    for (int y = 0; y < 94; ++y)
        for (int x = 0; x < 256; ++x)
            picture.Pixels.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77});
    vga::IndexedImage screen{640, 480, std::vector<uint8_t>(640 * 480), vga::StandardPalette()};
    vga::GraphicsText text;
    // Nine rows of 60 cells from column 10 are pixels 80 to 559 across. Their colours run from 1
    // to 15 and never 0, so black in the result cannot pass for copied text.
    for (int row = 0; row < 9; ++row) {
        text.Put(row, 10, 2, 0, std::string(60, 'x'));
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = 80; x < 560; ++x)
                screen.Pixels[static_cast<size_t>(y) * 640 + x] =
                    static_cast<uint8_t>(1 + (x + y) % 15);
    }
    const vga::RgbImage out = vga::ComposeBeside(picture, screen, text);
    ASSERT_EQ(out.Width, 640);
    ASSERT_EQ(out.Height, 480);
    // Twice its size from (64, 64); the facts from row 17, column 10.
    for (int y = 0; y < 480; ++y) {
        // These are the places of the table's 80 x 30 case: picture at row 4, column 8, text at
        // row 17, hence 4 * 16 = 64 and 17 * 16 = 272. Dividing by 2 maps each 2 x 2 block back to
        // its source pixel.
        for (int x = 0; x < 640; ++x) {
            vga::Rgb expected{};
            if (x >= 64 && x < 64 + 512 && y >= 64 && y < 64 + 188)
                expected = picture.At((x - 64) / 2, (y - 64) / 2);
            else if (x >= 80 && x < 560 && y >= 272 && y < 272 + 144)
                expected = vga::StandardPalette()[screen.At(x, y - 272)];
            ASSERT_EQ(out.At(x, y), expected) << x << "," << y;
        }
    }
}
