#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vga {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

using Palette16 = std::array<Rgb, 16>;

// A picture of palette indices (0 to 15), one byte a pixel, rows top to bottom.
struct IndexedImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // Width * Height
    Palette16 Palette{};

    uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// A full-colour picture, one Rgb a pixel, rows top to bottom.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Pixels;  // Width * Height

    Rgb At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// The same picture in full colour.
RgbImage ToRgb(const IndexedImage& image);
// The nearest of the palette's colours for each pixel.
IndexedImage ToIndexed(const RgbImage& image, const Palette16& palette);

// The 16 colours the graphics mode starts with: the PC's own (term::kPcColors), black, blue,
// green, cyan, red, magenta, brown, light grey, dark grey and the bright eight.
const Palette16& StandardPalette() noexcept;

}  // namespace vga
