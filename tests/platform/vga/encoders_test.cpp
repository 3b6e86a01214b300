/*
 * Checks the image scaler and the PNG, sixel and kitty encoders, mostly by decoding their output
 * again and comparing it with the source pixels. Small builders make images with known content:
 * indexed ones for the 16-colour palette and RGB ones for full colour. Sixel output goes through
 * libsixel, an independent decoder, and since sixel colours are rounded percentages it is compared
 * within a tolerance. PNG output must come back exactly, and kitty output is taken apart command
 * by command.
 */
#include "platform/vga/encoders.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <algorithm>
#include <cstdlib>

namespace {

using vga::IndexedImage;

// Starts with each pixel at index 0, so tests can find what they drew by looking for anything but
// 0.
IndexedImage Blank(int width, int height) {
    IndexedImage image;
    image.Width = width;
    image.Height = height;
    image.Palette = vga::StandardPalette();
    image.Pixels.assign(static_cast<size_t>(width) * height, 0);
    return image;
}

void Set(IndexedImage& image, int x, int y, uint8_t colour) {
    image.Pixels[static_cast<size_t>(y) * image.Width + x] = colour;
}

// Every colour somewhere, with one-pixel details that a lossy encoder would smear.
IndexedImage Sampler(int width, int height) {
    IndexedImage image = Blank(width, height);
    // Colours change every three pixels and shift by five from row to row: (0, 1) holds 5 and (7,
    // 2) holds 2 + 10 = 12. The two opposite corners are then given values the pattern would not
    // put there, so a picture cut short or shifted shows up.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Set(image, x, y, static_cast<uint8_t>((x / 3 + y * 5) % 16));
    Set(image, 0, 0, 15);
    Set(image, width - 1, height - 1, 9);
    return image;
}

struct SixelDecoded {
    int width = 0;
    int height = 0;
    std::vector<vga::Rgb> pixels;
};

// Takes its own copy of the string because the decoder wants a pointer to non-const bytes. On
// failure it records a test failure and returns without pixels, so callers assert the size before
// indexing them.
SixelDecoded DecodeSixel(std::string sixel) {
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    SixelDecoded out;
    int colours = 0;
    const SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                static_cast<int>(sixel.size()), &pixels, &out.width,
                                                &out.height, &palette, &colours, nullptr);
    EXPECT_FALSE(SIXEL_FAILED(status));
    if (SIXEL_FAILED(status))
        return out;
    for (int i = 0; i < out.width * out.height; ++i) {
        // The decoder returns one palette index per pixel and the palette as packed RGB triples,
        // so index 2 reads bytes 6 to 8.
        const int index = pixels[i];
        out.pixels.push_back({palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
    }
    // The decoder allocated both buffers and the caller owns them; with no allocator passed they
    // come from malloc.
    std::free(pixels);
    std::free(palette);
    return out;
}

// Picks the entry with the smallest squared distance, the lower index winning a tie. The start
// value 1 << 30 is above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is
// always accepted first.
int Nearest(const vga::Palette16& palette, vga::Rgb colour) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int dr = palette[i].r - colour.r, dg = palette[i].g - colour.g,
                  db = palette[i].b - colour.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // 27 is the squared distance when all three channels are off by 3. A colour further away fails
    // the test even if the nearest entry is the expected one.
    EXPECT_LE(bestDistance, 3 * 3 * 3);
    return best;
}

}  // namespace

TEST(VgaScale, ShrinkingKeepsOnePixelLines) {
    IndexedImage frame = Blank(640, 480);
    for (int x = 0; x < 640; ++x)
        Set(frame, x, 301, 2);  // a horizontal line on an odd row
    for (int y = 0; y < 480; ++y)
        Set(frame, 77, y, 4);  // a vertical line on an odd column
    Set(frame, 5, 5, 14);      // a lone dot
    // The last size drops just one row and one column, while the others shrink by two or more; a
    // scaler that picks single source pixels could lose a line at any of them.
    struct Case {
        int width, height;
    } cases[] = {{320, 240}, {213, 160}, {100, 75}, {639, 479}};
    for (const auto& c : cases) {
        const IndexedImage small = vga::ScaleImage(frame, c.width, c.height);
        ASSERT_EQ(small.Width, c.width);
        ASSERT_EQ(small.Height, c.height);
        // Integer division finds the target cell that holds the start of the source pixel: at 320
        // x 240 row 301 goes to 150 and column 77 to 38.
        const int row = 301 * c.height / 480, column = 77 * c.width / 640;
        int lineRow = 0, lineColumn = 0;
        for (int x = 0; x < c.width; ++x)
            lineRow += small.At(x, row) != 0;
        for (int y = 0; y < c.height; ++y)
            lineColumn += small.At(column, y) != 0;
        EXPECT_EQ(lineRow, c.width) << c.width << "x" << c.height;
        EXPECT_EQ(lineColumn, c.height) << c.width << "x" << c.height;
        EXPECT_EQ(small.At(5 * c.width / 640, 5 * c.height / 480), 14)
            << c.width << "x" << c.height;
    }
}

TEST(VgaScale, GrowingRepeatsPixels) {
    IndexedImage frame = Blank(4, 3);
    Set(frame, 1, 1, 7);
    const IndexedImage big = vga::ScaleImage(frame, 8, 6);
    // Both sides double, so source pixel (1, 1) must fill exactly columns 2 and 3 of rows 2 and 3.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(big.At(x, y), (x / 2 == 1 && y / 2 == 1) ? 7 : 0) << x << "," << y;
}

TEST(VgaScale, FitsFourToThreeInsideTheArea) {
    // The tighter side decides and fractions are dropped: in 1920 x 1064 the height limits the
    // width to 1064 * 4 / 3 = 1418, while in 800 x 1000 the width limits the height to 600. An
    // empty area still gives 4 x 3, so the result never has a zero side.
    struct Case {
        int width, height;
        vga::Size2 fit;
    } cases[] = {{640, 480, {640, 480}},  {1920, 1064, {1418, 1064}},
                 {800, 1000, {800, 600}}, {640, 384, {512, 384}},
                 {0, 0, {4, 3}},          {1000, 1000, {1000, 750}}};
    for (const auto& c : cases)
        EXPECT_EQ(vga::FitFourThree(c.width, c.height), c.fit) << c.width << "x" << c.height;
}

TEST(VgaPng, RoundTripsEveryPixelAtFourBitsAPixel) {
    for (bool fast : {false, true}) {
        const IndexedImage image = Sampler(640, 480);
        const std::string png = vga::EncodePng(image, fast);
        // The signature and header chunk take 33 bytes (8 + 4 + 4 + 13 + 4), so this makes the
        // fixed offsets below valid. Bit depth is at 24, after the width at 16 and the height at
        // 20.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(png[24], 4) << "bit depth";
        EXPECT_EQ(png[25], 3) << "palette colour type";
        const auto back = vga::DecodePng(png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Width, 640);
        EXPECT_EQ(back->Height, 480);
        EXPECT_EQ(back->Pixels, image.Pixels);
    }
    // An empty image encodes to an empty string, and bytes that are no PNG decode to no image.
    EXPECT_EQ(vga::EncodePng(IndexedImage{}), "");
    EXPECT_FALSE(vga::DecodePng("not a png"));
}

TEST(VgaSixel, DecodesToTheSamePixelsAndColours) {
    // Sixels come in bands of six rows: 480 is 80 full bands, but 13 leaves one row in a third
    // band. The decoded height must be 13, not 18.
    for (auto [w, h] : {std::pair{640, 480}, std::pair{37, 13}}) {
        const IndexedImage image = Sampler(w, h);
        const std::string sixel = vga::EncodeSixel(image);
        ASSERT_FALSE(sixel.empty());
        EXPECT_EQ(sixel.substr(0, 2), "\x1bP");
        EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
        const SixelDecoded back = DecodeSixel(sixel);
        ASSERT_EQ(back.width, w);
        ASSERT_EQ(back.height, h);
        // Sixel colours are percentages: each must come back as its own palette entry.
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(Nearest(image.Palette, back.pixels[i]), image.Pixels[i]) << "pixel " << i;
    }
}

TEST(VgaKitty, SendsBase64InChunksAndShowsAtTheCursor) {
    const std::string png(7000, '\x5A');  // 9336 base64 digits: chunks of 4096, 4096, 1144
    const std::string out = vga::EncodeKitty(png);
    const std::string b64 = vga::Base64(png);
    std::vector<std::string> commands;
    for (size_t at = 0; at < out.size();) {
        // Each command must begin right where the last one ended, so a stray byte between two of
        // them fails here.
        ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0) << at;
        const size_t end = out.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos);
        commands.push_back(out.substr(at + 3, end - at - 3));
        at = end + 2;
    }
    ASSERT_EQ(commands.size(), 3u);
    // Only the first command carries the picture's settings; the later ones carry just m, which is
    // 1 while more data follows and 0 on the last.
    EXPECT_EQ(commands[0].substr(0, commands[0].find(';')), "a=T,f=100,q=2,C=1,m=1");
    EXPECT_EQ(commands[1].substr(0, 4), "m=1;");
    EXPECT_EQ(commands[2].substr(0, 4), "m=0;");
    std::string joined;
    for (const auto& c : commands) {
        const std::string payload = c.substr(c.find(';') + 1);
        EXPECT_LE(payload.size(), 4096u);
        joined += payload;
    }
    // The joined payloads must equal the encoding of the whole input, which shows the data is
    // encoded once and then cut; encoding pieces separately could leave padding in the middle.
    EXPECT_EQ(joined, b64);
    // Data that fits in one command has the full settings and m=0 together.
    EXPECT_EQ(vga::EncodeKitty("abc"), "\x1b_Ga=T,f=100,q=2,C=1,m=0;YWJj\x1b\\");
}

TEST(VgaKitty, Base64) {
    // Inputs of one, two and three bytes cover both padding lengths and none. The last case has
    // bytes above 0x7F, which would go wrong if they were shifted as negative chars.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases)
        EXPECT_EQ(vga::Base64(c.in), c.out) << c.in;
}

namespace {

vga::RgbImage Plain(int width, int height, vga::Rgb colour) {
    return {width, height, std::vector<vga::Rgb>(static_cast<size_t>(width) * height, colour)};
}

// 8 x 8 x 8 levels: 512 colours, more than sixel registers.
vga::RgbImage ManyColours(int width, int height) {
    vga::RgbImage image = Plain(width, height, {});
    // Red changes with each pixel, green every 8 and blue every 64, in steps of 36 up to 252;
    // pixel 73 is 1 + 8 + 64 and so gets 36 in all three. It takes at least 512 pixels to show
    // every colour; smaller images hold only the first ones.
    for (size_t i = 0; i < image.Pixels.size(); ++i)
        image.Pixels[i] = {static_cast<uint8_t>(i % 8 * 36), static_cast<uint8_t>(i / 8 % 8 * 36),
                           static_cast<uint8_t>(i / 64 % 8 * 36)};
    return image;
}

// The largest difference in any one channel, not a sum, so a limit of 3 applies to each channel
// separately.
int Distance(vga::Rgb a, vga::Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace

TEST(VgaScale, FullColourShrinkingKeepsOnePixelLinesWhateverTheBackground) {
    // A picture on black (a preview's screen) with a vertical and a horizontal line inside it,
    // shrunk by factors where a box holds half a line or less.
    struct Case {
        const char* what;
        vga::Rgb paper, ink;
    } cases[] = {
        {"black lines on white paper", {255, 255, 255}, {0, 0, 0}},
        {"white lines on black", {0, 0, 0}, {255, 255, 255}},
        {"blue lines on dark grey", {33, 40, 48}, {0, 153, 255}},
    };
    for (const Case& c : cases) {
        for (auto [w, h] : {std::pair{490, 368}, std::pair{320, 240}, std::pair{213, 160}}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(w));
            vga::RgbImage frame = Plain(640, 480, {});
            for (int y = 80; y < 400; ++y)
                for (int x = 64; x < 576; ++x)
                    frame.Pixels[static_cast<size_t>(y) * 640 + x] = c.paper;
            for (int y = 80; y < 400; ++y)
                frame.Pixels[static_cast<size_t>(y) * 640 + 301] = c.ink;
            for (int x = 64; x < 576; ++x)
                frame.Pixels[static_cast<size_t>(241) * 640 + x] = c.ink;
            const vga::RgbImage small = vga::ScaleImage(frame, w, h);
            // The line may land one pixel to either side of the computed place, so the loops below
            // accept three positions. At 490 x 368 they centre on column 230 and row 184. The ink
            // must match exactly: a line blended into the paper counts as lost.
            const int lineX = 301 * w / 640, lineY = 241 * h / 480;
            // Covers source rows 100 to 380, well inside the paper's 80 to 400, so the paper's
            // blurred edges cannot affect the result.
            for (int y = 100 * h / 480; y < 380 * h / 480; ++y) {
                bool found = false;
                for (int x = lineX - 1; x <= lineX + 1; ++x)
                    found = found || small.At(x, y) == c.ink;
                ASSERT_TRUE(found) << "vertical line lost at row " << y;
            }
            for (int x = 80 * w / 640; x < 560 * w / 640; ++x) {
                bool found = false;
                for (int y = lineY - 1; y <= lineY + 1; ++y)
                    found = found || small.At(x, y) == c.ink;
                ASSERT_TRUE(found) << "horizontal line lost at column " << x;
            }
            // This is source point (160, 160), on the paper and away from both lines; the point
            // below lies in the black margin. Keeping the lines must not spread ink over either.
            EXPECT_EQ(small.At(w / 4, h / 3), c.paper);
            EXPECT_EQ(small.At(2, 2), (vga::Rgb{}));
        }
    }
    const vga::RgbImage image = ManyColours(9, 9);
    // The factors differ, 2 across and 3 down, so swapped axes would show: (2, 7) must come from
    // (1, 2).
    const vga::RgbImage big = vga::ScaleImage(image, 18, 27);
    EXPECT_EQ(big.At(17, 26), image.At(8, 8));
    EXPECT_EQ(big.At(2, 7), image.At(1, 2));
}

TEST(VgaPng, FullColourRoundTripsExactly) {
    // 1037 pixels hold all 512 colours, too many for a 256-entry palette, so an exact match needs
    // real full colour.
    const vga::RgbImage image = ManyColours(61, 17);
    const std::string png = vga::EncodePng(image);
    ASSERT_FALSE(png.empty());
    const auto back = vga::DecodeRgbPng(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width, 61);
    EXPECT_EQ(back->Pixels, image.Pixels);
    EXPECT_EQ(vga::EncodePng(vga::RgbImage{}), "");
    EXPECT_FALSE(vga::DecodeRgbPng("not a png"));
}

TEST(VgaSixel, FullColourKeepsFewColoursAndChoosesWhenThereAreMany) {
    // A preview's own colours, none of them one of the 16.
    vga::RgbImage few = Plain(50, 20, {33, 40, 48});
    for (int x = 0; x < 50; ++x) {
        few.Pixels[static_cast<size_t>(7) * 50 + x] = {0, 153, 255};
        // Draws a diagonal that starts again every 20 columns and overwrites the horizontal line
        // where they meet. With the background that makes three colours.
        few.Pixels[static_cast<size_t>(x % 20) * 50 + x] = {191, 191, 255};
    }
    const SixelDecoded back = DecodeSixel(vga::EncodeSixel(few));
    ASSERT_EQ(back.width, 50);
    ASSERT_EQ(back.height, 20);
    // Sixel colours are percentages: within a rounding step of the colour.
    for (size_t i = 0; i < few.Pixels.size(); ++i)
        ASSERT_LE(Distance(back.pixels[i], few.Pixels[i]), 3) << "pixel " << i;

    const vga::RgbImage many = ManyColours(64, 24);
    const SixelDecoded chosen = DecodeSixel(vga::EncodeSixel(many));
    ASSERT_EQ(chosen.width, 64);
    ASSERT_EQ(chosen.height, 24);
    long total = 0;
    for (size_t i = 0; i < many.Pixels.size(); ++i)
        total += Distance(chosen.pixels[i], many.Pixels[i]);
    // Levels in the source are 36 apart, so the average pixel may miss by little more than one
    // level. The cast keeps the division signed.
    EXPECT_LT(total / static_cast<long>(many.Pixels.size()), 40);
    EXPECT_EQ(vga::EncodeSixel(vga::RgbImage{}), "");

    // 256 colours are the most kept exactly; one more and they are chosen.
    for (const int colours : {256, 257}) {
        SCOPED_TRACE(colours);
        vga::RgbImage image = Plain(colours, 6, {});
        // Each column is one colour, six pixels high to fill a single sixel band. 37 is odd, so x
        // * 37 gives a different red for each x from 0 to 255. Column 256 repeats red 0 but has
        // green 128 and blue 170 against 0 and 255 in column 0, so it is a true 257th colour.
        for (int x = 0; x < colours; ++x)
            for (int y = 0; y < 6; ++y)
                image.Pixels[static_cast<size_t>(y) * colours + x] = {
                    static_cast<uint8_t>(x * 37), static_cast<uint8_t>(x / 2 * 5),
                    static_cast<uint8_t>(255 - x / 3)};
        const SixelDecoded back = DecodeSixel(vga::EncodeSixel(image));
        ASSERT_EQ(back.width, colours);
        int far = 0;
        // Counts pixels beyond the rounding tolerance: none may be with 256 colours, and at least
        // one must be with 257.
        for (size_t i = 0; i < image.Pixels.size(); ++i)
            far += Distance(back.pixels[i], image.Pixels[i]) > 3;
        if (colours == 256) {
            EXPECT_EQ(far, 0);
        } else {
            EXPECT_GT(far, 0) << "257 colours cannot all be kept";
        }
    }
}
