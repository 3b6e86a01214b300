#pragma once

#include "platform/vga/encoders.h"
#include "platform/vga/graphics_text.h"

namespace vga {

// The part of a terminal window the picture screens use: its cells that may hold a picture
// (all but the last row of a terminal, which would scroll), the pixels of one cell, and the
// largest image the terminal takes.
struct PictureWindow {
    int Columns = 80;
    int Rows = 24;
    Size2 Cell{8, 16};
    Size2 Limit{1 << 14, 1 << 14};
};

// A picture's size when shown in an area: enlarged by the largest whole factor that fits, or,
// when larger than the area, reduced to fit it keeping its proportions (Factor 0).
struct FittedSize {
    Size2 Size;
    int Factor = 0;
    friend constexpr bool operator==(FittedSize, FittedSize) = default;
};
FittedSize FitPicture(Size2 picture, Size2 area) noexcept;

// Where a picture goes in the window: its top-left cell, and its size in pixels.
struct PicturePlace {
    int Row = 0;
    int Column = 0;
    FittedSize Fit;
    friend constexpr bool operator==(PicturePlace, PicturePlace) = default;
};

// The 640 x 480 screen at the largest whole enlargement the window takes, centred; in a window
// smaller than that, shrunk to the largest 4:3 size it takes (Factor 0), centred too.
PicturePlace PlaceScreen(const PictureWindow& window) noexcept;

// A picture with a block of text cells (its facts) beside it or below it, whichever shows the
// picture larger (below when equal); each centred in its part of the window, the two together
// centred in the window. The picture is never under the block.
struct BesideLayout {
    PicturePlace Picture;  // Fit.Size 0 x 0 when the window leaves no room for it
    int TextRow = 0;
    int TextColumn = 0;
    bool Below = true;
    friend constexpr bool operator==(BesideLayout, BesideLayout) = default;
};
BesideLayout PlaceBeside(const PictureWindow& window, Size2 picture, Size2 textCells) noexcept;

// The 640 x 480 screen of PlaceBeside's layout for a window of the 80 x 30 cells of 8 x 16
// pixels: the picture at its place and size, the block of the screen's cells holding text (in
// the PC's font, as the screen has them) at its place; black elsewhere.
RgbImage ComposeBeside(const RgbImage& picture, const IndexedImage& screen,
                       const GraphicsText& text);

}  // namespace vga
