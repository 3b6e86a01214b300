/*
 * Checks where a preview is put on the 640 x 480 screen and how its pixels get there, enlarged or
 * reduced. PlacePreview is tested by its numbers alone, PreviewScreen by reading back the pixels
 * it drew.
 */
#include "previews/layout.h"

#include <gtest/gtest.h>

#include "preview_support.h"

namespace {

using previews::Placement;
using vga::Rgb;
using vga::RgbImage;

TEST(PreviewLayout, TheLargestWholeFactorCentredOrAReductionKeepingProportions) {
    // The picture area is 640 x 470. For 184 x 66 the factor is the lesser of 640 / 184 = 3 and
    // 470 / 66 = 7, giving 552 x 198 at (640 - 552) / 2 = 44 and (470 - 198) / 2 = 136.
    struct Case {
        int width, height;
        Placement expected;
    } cases[] = {
        {184, 66, {44, 136, 552, 198}},                               // 3 times
        {256, 94, {64, 141, 512, 188}},                               // twice
        {256, 91, {64, 144, 512, 182}}, {64, 33, {0, 70, 640, 330}},  // 10 times: width limits
        {20, 200, {300, 35, 40, 400}},                                // twice: height limits
        {512, 318, {64, 76, 512, 318}}, {640, 470, {0, 0, 640, 470}},
        {1, 1, {85, 0, 470, 470}},      {641, 10, {0, 230, 640, 9}},  // reduced, rounded down
        {4096, 100, {0, 227, 640, 15}}, {100, 4096, {314, 0, 11, 470}},
        {1280, 940, {0, 0, 640, 470}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Placement p = previews::PlacePreview(c.width, c.height);
        EXPECT_EQ(p, c.expected);
    }
}

TEST(PreviewLayout, TheScreenHoldsEachPixelRepeatedAtItsPlaceOnBlack) {
    const RgbImage preview = previews_test::Telling(184, 66);
    const RgbImage screen = previews::PreviewScreen(preview);
    ASSERT_EQ(screen.Width, 640);
    ASSERT_EQ(screen.Height, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 44 && x < 44 + 552 && y >= 136 && y < 136 + 198;
            // Columns 44, 45 and 46 all show preview column 0.
            const Rgb expected = inside ? preview.At((x - 44) / 3, (y - 136) / 3) : Rgb{};
            ASSERT_EQ(screen.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST(PreviewLayout, AReductionKeepsOnePixelLinesOnAnyBackground) {
    for (Rgb background : {Rgb{255, 255, 255}, Rgb{0, 0, 0}, Rgb{33, 40, 48}}) {
        const Rgb line = background == Rgb{0, 0, 0} ? Rgb{255, 255, 0} : Rgb{0, 0, 0};
        RgbImage big{1280, 940, std::vector<Rgb>(1280 * 940, background)};
        // Column 641 and row 301 are odd, so a reduction that took just the even pixels would lose
        // both lines. They must arrive at 641 / 2 = 320 and 301 / 2 = 150 in their full colour,
        // not blended with the background.
        for (int y = 0; y < 940; ++y)
            big.Pixels[static_cast<size_t>(y) * 1280 + 641] = line;
        for (int x = 0; x < 1280; ++x)
            big.Pixels[static_cast<size_t>(301) * 1280 + x] = line;
        const RgbImage screen = previews::PreviewScreen(big);
        for (int y = 0; y < 470; ++y)
            ASSERT_EQ(screen.At(320, y), line) << y;
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(screen.At(x, 150), line) << x;
        EXPECT_EQ(screen.At(100, 100), background);
        EXPECT_EQ(screen.At(100, 475), (Rgb{}));
    }
}

}  // namespace
