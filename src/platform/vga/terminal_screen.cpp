/*
 * Turns the driver's size in cells and pixels into the window and text positions used for drawing,
 * builds cursor moves, and scales images to a wanted size.
 */
#include "platform/vga/terminal_screen.h"

#include "platform/tv/driver.h"

namespace vga {
namespace {

constexpr Size2 kFallbackCell{8, 16};

}  // namespace

std::string CursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

PictureWindow WindowOf(TDriver& driver, Size2 limit) {
    const TPoint cell = driver.CellPixelSize();
    const TPoint size = driver.Size();
    PictureWindow window;
    window.Columns = std::max(1, size.x);
    // An 80 x 25 terminal gives 80 x 24 here, and a terminal of one row or none still gives 1.
    window.Rows = std::max(1, size.y - 1);
    window.Cell = cell.x > 0 && cell.y > 0 ? Size2{cell.x, cell.y} : kFallbackCell;
    window.Limit = limit;
    return window;
}

TextPlace TextOverPicture(CellRect area, Size2 image, Size2 cell) noexcept {
    // Only whole cells count: a 645 x 480 image with 8 x 16 cells is 80 x 30.
    return PlaceText(area, image.Width / std::max(cell.Width, 1),
                     image.Height / std::max(cell.Height, 1));
}

IndexedImage Fit(const IndexedImage& image, Size2 size) {
    if (size.Width == image.Width && size.Height == image.Height)
        return image;
    return ScaleImage(image, size.Width, size.Height);
}

RgbImage Fit(const RgbImage& image, Size2 size) {
    if (size.Width == image.Width && size.Height == image.Height)
        return image;
    return ScaleImage(image, size.Width, size.Height);
}

}  // namespace vga
