#pragma once

#include "platform/vga/image.h"

namespace previews {

// A preview on a 640 x 480 screen of its own, for the tools and the fuzz target; the display
// lays previews out beside their facts in the window itself (vga::PlaceBeside).

// The part of the 640 x 480 screen a picture may take: the rows above the last ten.
inline constexpr int kAreaWidth = 640;
inline constexpr int kAreaHeight = 470;

// Where a preview lands on the screen and how big.
struct Placement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend constexpr bool operator==(Placement, Placement) = default;
};

// Enlarged by the largest whole factor that fits the area, or reduced to fit it keeping its
// proportions; centred, the offsets rounded down.
Placement PlacePreview(int width, int height) noexcept;

// The 640 x 480 screen of a preview: the picture placed on black, enlarged by repeating pixels;
// a reduction gives each pixel the colour of its part that is rarest around it, so that
// one-pixel lines stay.
vga::RgbImage PreviewScreen(const vga::RgbImage& preview);

}  // namespace previews
