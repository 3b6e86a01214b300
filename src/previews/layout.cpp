/*
 * Fits a decoded picture into the part of the screen that previews may use. PreviewScreen starts
 * from a blank full-size screen, asks PlacePreview for a rectangle, scales the picture to exactly
 * that size and copies it in row by row.
 */
#include "previews/layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/vga/encoders.h"
#include "platform/vga/machine.h"

namespace previews {

Placement PlacePreview(int width, int height) noexcept {
    width = std::max(width, 1);
    height = std::max(height, 1);
    int w = width, h = height;
    // A 320 x 200 picture gets k = min(640 / 320, 470 / 200) = 2, so it lands as 640 x 400 at left
    // 0, top 35.
    if (width <= kAreaWidth && height <= kAreaHeight) {
        const int k = std::max(1, std::min(kAreaWidth / width, kAreaHeight / height));
        w = k * width;
        h = k * height;
    } else if (int64_t{width} * kAreaHeight >= int64_t{height} * kAreaWidth) {
        // Here the width is the tighter limit: 1280 x 480 becomes 640 x 240. The maximum keeps at
        // least one row of a very flat picture.
        w = kAreaWidth;
        h = static_cast<int>(std::max<int64_t>(1, int64_t{height} * kAreaWidth / width));
    } else {
        h = kAreaHeight;
        w = static_cast<int>(std::max<int64_t>(1, int64_t{width} * kAreaHeight / height));
    }
    return {(kAreaWidth - w) / 2, (kAreaHeight - h) / 2, w, h};
}

vga::RgbImage PreviewScreen(const vga::RgbImage& preview) {
    vga::RgbImage screen{vga::kScreenWidth, vga::kScreenHeight, {}};
    screen.Pixels.resize(static_cast<size_t>(screen.Width) * screen.Height);
    if (preview.Width <= 0 || preview.Height <= 0)
        return screen;
    const Placement place = PlacePreview(preview.Width, preview.Height);
    const vga::RgbImage scaled = vga::ScaleImage(preview, place.Width, place.Height);
    for (int y = 0; y < scaled.Height; ++y) {
        std::copy_n(scaled.Pixels.begin() + static_cast<ptrdiff_t>(y) * scaled.Width, scaled.Width,
                    screen.Pixels.begin() + static_cast<ptrdiff_t>(place.Top + y) * screen.Width +
                        place.Left);
    }
    return screen;
}

}  // namespace previews
