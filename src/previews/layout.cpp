/*
 * Centres a picture on a fixed screen: PlacePreview works out size and offsets, and PreviewScreen
 * scales to that size and copies the rows into a black image.
 */
#include "previews/layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/vga/encoders.h"
#include "platform/vga/layout.h"
#include "platform/vga/machine.h"

namespace previews {

Placement PlacePreview(int width, int height) noexcept {
    // A 200 x 100 picture fits three times (640 / 200 = 3, 470 / 100 = 4), so it becomes 600 x 300
    // at left 20, top 85.
    const vga::Size2 size = vga::FitPicture({width, height}, {kAreaWidth, kAreaHeight}).Size;
    return {(kAreaWidth - size.Width) / 2, (kAreaHeight - size.Height) / 2, size.Width,
            size.Height};
}

vga::RgbImage PreviewScreen(const vga::RgbImage& preview) {
    vga::RgbImage screen{vga::kScreenWidth, vga::kScreenHeight, {}};
    screen.Pixels.resize(static_cast<size_t>(screen.Width) * screen.Height);
    // An image without area cannot be scaled, so the screen stays black.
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
