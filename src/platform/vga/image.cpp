/*
 * Converts pictures between palette indices and full colour, pixel by pixel and in the same order,
 * and supplies the standard palette that other code looks colours up in.
 */
#include "platform/vga/image.h"

#include "platform/terminal/color_choice.h"

namespace vga {
namespace {

int DistanceSquared(Rgb a, Rgb b) {
    // The bytes widen to int before subtracting, so differences can be negative; the largest sum,
    // 195075, fits easily.
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

uint8_t Nearest(Rgb colour, const Palette16& palette) {
    uint8_t best = 0;
    for (uint8_t i = 1; i < palette.size(); ++i) {
        // The strict comparison keeps the lowest index when two entries are equally near.
        if (DistanceSquared(colour, palette[i]) < DistanceSquared(colour, palette[best])) {
            best = i;
        }
    }
    return best;
}

}  // namespace

RgbImage ToRgb(const IndexedImage& image) {
    RgbImage rgb{image.Width, image.Height, {}};
    rgb.Pixels.reserve(image.Pixels.size());
    for (uint8_t index : image.Pixels) {
        // The mask keeps the lookup within the 16 entries.
        rgb.Pixels.push_back(image.Palette[index & 0x0F]);
    }
    return rgb;
}

IndexedImage ToIndexed(const RgbImage& image, const Palette16& palette) {
    IndexedImage indexed{image.Width, image.Height, {}, palette};
    indexed.Pixels.reserve(image.Pixels.size());
    for (Rgb colour : image.Pixels) {
        indexed.Pixels.push_back(Nearest(colour, palette));
    }
    return indexed;
}

const Palette16& StandardPalette() noexcept {
    // Built once on first use, so the returned reference stays valid.
    static const Palette16 palette = [] {
        Palette16 colours;
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = {term::kPcColors[i].R, term::kPcColors[i].G, term::kPcColors[i].B};
        return colours;
    }();
    return palette;
}

}  // namespace vga
