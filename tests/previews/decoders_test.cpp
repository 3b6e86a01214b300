/*
 * Builds small bitmaps and PNGs in memory, runs them through the two preview decoders and compares
 * the pixels with the colours that went in. Bmp and Expected both rely on IndexAt and kPalette, so
 * a pixel's colour follows from its place, the depth and the palette size, and a swapped channel,
 * flipped row or wrong stride shows up. Most refused bitmaps differ from an accepted one in a
 * single header field or in length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vga/encoders.h"
#include "preview_support.h"
#include "previews/bmp.h"
#include "previews/png_decoder.h"

namespace {

using namespace previews_test;
using vga::Rgb;
using vga::RgbImage;

// Sixteen colours, used again from the start for larger palettes: index 20 has the colour of index
// 4.
const std::vector<Rgb> kPalette = {{0, 0, 0},      {250, 10, 20},  {30, 240, 40},  {50, 60, 230},
                                   {200, 200, 10}, {10, 200, 200}, {200, 10, 200}, {90, 90, 90},
                                   {1, 2, 3},      {4, 5, 6},      {7, 8, 9},      {10, 11, 12},
                                   {13, 14, 15},   {16, 17, 18},   {19, 20, 21},   {255, 255, 255}};

// Indices that differ from pixel to pixel and row to row, within count colours.
int IndexAt(int x, int y, int count) {
    // The x * y term makes the step along a row change with y. count must not be zero; x = 3, y =
    // 2, count = 5 gives 33 % 5 = 3.
    return (x * 7 + y * 3 + x * y) % count;
}

// A bitmap of bits a pixel; for 8 bits and fewer, paletteSize colours of kPalette repeated.
std::string Bmp(int bits, int width, int height, bool topDown, uint32_t paletteSize) {
    // Palette entries really written, which also bounds the indices: 4 bits with paletteSize 5
    // uses 0 to 4. Deeper bitmaps have no palette.
    const int count = bits <= 8 ? static_cast<int>(std::min<uint32_t>(paletteSize, 1u << bits)) : 0;
    // The tests patch this 40-byte header by offset: width at 4, height at 8, planes at 12, bits
    // at 14, compression at 16, colour count at 32. A negative height marks rows stored from the
    // top.
    std::string dib = U32(40) + U32(static_cast<uint32_t>(width)) +
                      U32(static_cast<uint32_t>(topDown ? -height : height)) + U16(1) +
                      U16(static_cast<uint16_t>(bits)) + U32(0) + U32(0) + U32(0) + U32(0) +
                      U32(bits <= 8 ? paletteSize : 0) + U32(0);
    for (int i = 0; i < count; ++i) {
        const Rgb c = kPalette[static_cast<size_t>(i) % kPalette.size()];
        dib += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r), 0};
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 =
    // 16.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        std::string line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            if (bits >= 24) {
                const size_t p = static_cast<size_t>(x) * (bits / 8);
                // Blue comes first in memory, then green, then red; Expected has the same formulas
                // in reverse order.
                line[p] = static_cast<char>(x * 9);
                line[p + 1] = static_cast<char>(y * 13);
                line[p + 2] = static_cast<char>(x + y);
                if (bits == 32)
                    line[p + 3] = '\x80';  // unused; never a colour
                continue;
            }
            const auto index = static_cast<unsigned>(IndexAt(x, y, count));
            const size_t bit = static_cast<size_t>(x) * bits;
            // The leftmost pixel takes the high bits of its byte: at 4 bits, x = 0 shifts by 4 and
            // x = 1 by 0.
            line[bit / 8] = static_cast<char>(static_cast<uint8_t>(line[bit / 8]) |
                                              index << (8 - bits - bit % 8));
        }
        dib += line;
    }
    return dib;
}

// The formulas and the count must stay the same as in Bmp.
Rgb Expected(int bits, int x, int y, uint32_t paletteSize) {
    if (bits >= 24)
        return {static_cast<uint8_t>(x + y), static_cast<uint8_t>(y * 13),
                static_cast<uint8_t>(x * 9)};
    const int count = static_cast<int>(std::min<uint32_t>(paletteSize, 1u << bits));
    return kPalette[static_cast<size_t>(IndexAt(x, y, count)) % kPalette.size()];
}

TEST(PreviewBmp, DecodesEveryDepthInBothRowOrders) {
    struct Case {
        int bits, width, height;
        uint32_t paletteSize;  // as stated in the header; 0 means all the depth allows
    } cases[] = {{1, 13, 5, 2}, {1, 32, 2, 0}, {4, 7, 4, 16}, {4, 9, 3, 5},
                 {8, 5, 6, 0},  {8, 3, 3, 9},  {24, 5, 4, 0}, {32, 6, 3, 0}};
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.width) + " x " +
                         std::to_string(c.height) + (topDown ? " top-down" : " bottom-up"));
            // Bmp needs the real number of entries, so a 0 at 8 bits becomes 256 here and the
            // header field is cleared afterwards.
            const uint32_t stated =
                c.paletteSize == 0 && c.bits <= 8 ? 1u << c.bits : c.paletteSize;
            std::string dib = Bmp(c.bits, c.width, c.height, topDown, stated);
            if (c.paletteSize == 0 && c.bits <= 8)
                Put32(dib, 32, 0);  // none stated: the whole palette is there
            const auto image = previews::DecodeBmp(dib);
            ASSERT_TRUE(image);
            ASSERT_EQ(image->Width, c.width);
            ASSERT_EQ(image->Height, c.height);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(image->At(x, y), Expected(c.bits, x, y, stated)) << x << "," << y;
        }
    }
}

TEST(PreviewBmp, RefusesWhatItCannotShowSafely) {
    // 72 bytes: 40 of header, 4 palette entries of 4 and 4 rows of 4. It must decode, or the
    // refusals below would prove nothing.
    const std::string good = Bmp(8, 4, 4, false, 4);
    ASSERT_TRUE(previews::DecodeBmp(good));
    auto with = [&](size_t at, uint32_t value) {
        std::string dib = good;
        Put32(dib, at, value);
        return dib;
    };
    auto with16 = [&](size_t at, uint16_t value) {
        std::string dib = good;
        dib.replace(at, 2, U16(value));
        return dib;
    };
    // The 4097-wide bitmap has all its data, so only the size limit can refuse it. 0x80000000 is
    // the one negative 32-bit height whose negation does not fit in 32 bits. A palette of 200
    // colours would need 800 bytes.
    struct Case {
        const char* what;
        std::string dib;
    } cases[] = {
        {"run-length encoded", with(16, 1)},
        {"bit fields", with(16, 3)},
        {"16 bits a pixel", with16(14, 16)},
        {"no bits", with16(14, 0)},
        {"two planes", with16(12, 2)},
        {"a core header", with(0, 12)},
        {"a header larger than the data", with(0, 4000)},
        {"no width", with(4, 0)},
        {"negative width", with(4, 0xFFFFFFFFu)},
        {"no height", with(8, 0)},
        {"wider than 4096", Bmp(24, 4097, 1, false, 0)},
        {"taller than 4096", with(8, 4097)},
        {"taller than 4096 top-down", with(8, static_cast<uint32_t>(-4097))},
        {"the least height there is", with(8, 0x80000000u)},
        {"a palette past the end", with(32, 200)},
        {"rows cut short", good.substr(0, good.size() - 1)},
        {"a header cut short", good.substr(0, 30)},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(previews::DecodeBmp(c.dib));
    }
    EXPECT_TRUE(previews::DecodeBmp(Bmp(24, 4096, 1, false, 0)));
    // An index past a short palette is a black pixel, not a refusal.
    std::string stray = good;
    // Rows are bottom-up and unpadded, so the last byte is pixel (3, 0); 0x77 is 119, past the 4
    // colours.
    stray[stray.size() - 1] = '\x77';
    const auto image = previews::DecodeBmp(stray);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->At(3, 0), (Rgb{0, 0, 0}));
}

TEST(PreviewPng, DecodesExactColoursWithinTheSizeLimit) {
    const RgbImage rgb = Telling(40, 9);
    const auto back = previews::DecodePreviewPng(vga::EncodePng(rgb));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width, 40);
    EXPECT_EQ(back->Pixels, rgb.Pixels);

    // Fifteen pixels take indices 0 to 14, and the decoder must give back their palette colours.
    vga::IndexedImage indexed{5, 3, std::vector<uint8_t>(15), vga::StandardPalette()};
    for (size_t i = 0; i < indexed.Pixels.size(); ++i)
        indexed.Pixels[i] = static_cast<uint8_t>(i % 16);
    const auto palette = previews::DecodePreviewPng(vga::EncodePng(indexed));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->Pixels, vga::ToRgb(indexed).Pixels);

    EXPECT_TRUE(previews::DecodePreviewPng(vga::EncodePng(Telling(4096, 1))));
    EXPECT_FALSE(previews::DecodePreviewPng(vga::EncodePng(Telling(4097, 1))));
    EXPECT_FALSE(previews::DecodePreviewPng(vga::EncodePng(Telling(1, 4097))));
    const std::string png = vga::EncodePng(rgb);
    EXPECT_FALSE(previews::DecodePreviewPng(png.substr(0, png.size() / 2)));
    std::string corrupt = png;
    corrupt[png.size() / 2] ^= 0x55;
    EXPECT_FALSE(previews::DecodePreviewPng(corrupt));
    EXPECT_FALSE(previews::DecodePreviewPng("\x89PNG\r\n\x1a\n"));
    EXPECT_FALSE(previews::DecodePreviewPng("not a png at all"));
}

}  // namespace
