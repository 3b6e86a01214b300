#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/vga/encoders.h"
#include "platform/vga/graphics_text.h"
#include "platform/vga/layout.h"

class TDriver;

// What the presenters that draw in the terminal window share.
namespace vga {

inline constexpr std::string_view kClearToBlack = "\x1b[0;40m\x1b[2J\x1b[H";
inline constexpr std::string_view kClearToDefault = "\x1b[0m\x1b[2J\x1b[H";
inline constexpr std::string_view kResetAndHome = "\x1b[0m\x1b[H";

// Moves the cursor to a cell, both counted from 0.
std::string CursorTo(int row, int column);

// The driver's window for pictures: its cells but the last row, the pixels of a cell (8 x 16
// where the terminal does not tell), at most limit.
PictureWindow WindowOf(TDriver& driver, Size2 limit);

// Over a frame shrunk to image, where its text block (area of the 80 x 30 grid) goes in the
// terminal, counted from the picture's top-left cell: where the frame has it, moved just
// enough to stay within the picture.
TextPlace TextOverPicture(CellRect area, Size2 image, Size2 cell) noexcept;

// The image with the cells of a text block at place (counted from its top-left cell, cells of
// the given pixels) painted black, so that nothing of the picture shows under the text.
template <typename Image, typename Pixel>
void PaintBlock(Image& image, TextPlace place, Size2 block, Size2 cell, Pixel black) {
    const int left = std::clamp(place.Column * cell.Width, 0, image.Width);
    const int right = std::clamp((place.Column + block.Width) * cell.Width, 0, image.Width);
    const int top = std::clamp(place.Row * cell.Height, 0, image.Height);
    const int bottom = std::clamp((place.Row + block.Height) * cell.Height, 0, image.Height);
    for (int y = top; y < bottom; ++y)
        std::fill(image.Pixels.begin() + static_cast<ptrdiff_t>(y) * image.Width + left,
                  image.Pixels.begin() + static_cast<ptrdiff_t>(y) * image.Width + right, black);
}

// The image at size: repeated pixels where it grows, ScaleImage's reduction where it shrinks.
IndexedImage Fit(const IndexedImage& image, Size2 size);
RgbImage Fit(const RgbImage& image, Size2 size);

}  // namespace vga
