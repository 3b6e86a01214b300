/*
 * Works out where a picture and its text go in a window measured in character cells, and draws the
 * combined screen. AreaOf turns cells into pixels, FitPicture sizes the picture for them, and
 * CentredStart and CellsFor turn the result back into cells. PlaceBeside runs Arrange for both
 * arrangements and keeps the one with more picture pixels; ComposeBeside applies that layout to a
 * whole screen. Positions are in cells and sizes in pixels, so each step must convert before
 * mixing them.
 */
#include "platform/vga/layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/vga/machine.h"

namespace vga {
namespace {

// Rounds up, since a partly covered cell is still taken: 17 pixels of 8-pixel cells need 3.
int CellsFor(int pixels, int cell) noexcept {
    return (pixels + cell - 1) / cell;
}

// The cell where something of pixels starts so that it sits in the middle of cells of the
// given size, to the nearest cell that keeps it inside.
int CentredStart(int cells, int cell, int pixels) noexcept {
    const int margin = cells * cell - pixels;
    if (margin <= 0)
        return 0;
    // Half the margin, rounded to a whole cell: 20 pixels in 10 cells of 8 leave 60, the true
    // middle is 30 pixels or 3.75 cells, and (60 + 8) / 16 gives 4.
    const int nearest = (margin + cell) / (2 * cell);
    return nearest * cell + pixels <= cells * cell ? nearest : nearest - 1;
}

Size2 AreaOf(const PictureWindow& window, int columns, int rows) noexcept {
    // Negative counts, which arise when the text is larger than the window, become an empty area.
    return {std::min(std::max(columns, 0) * window.Cell.Width, window.Limit.Width),
            std::min(std::max(rows, 0) * window.Cell.Height, window.Limit.Height)};
}

// One way of placing picture and text: the picture in area, the text beside or below.
BesideLayout Arrange(const PictureWindow& window, Size2 picture, Size2 text, bool below) {
    BesideLayout layout;
    layout.Below = below;
    // The text's cells are taken off before the picture is fitted, which is what keeps the two
    // apart. For a 320 x 200 picture and 40 x 5 cells of text in 80 x 30 cells of 8 x 16, below
    // leaves 640 x 400 pixels and beside 320 x 480.
    const Size2 area = below ? AreaOf(window, window.Columns, window.Rows - text.Height)
                             : AreaOf(window, window.Columns - text.Width, window.Rows);
    // With no room for a picture its size stays 0 x 0, which Shown counts as nothing, and the text
    // is centred alone.
    if (area.Width <= 0 || area.Height <= 0) {
        layout.TextRow = std::max(0, (window.Rows - text.Height) / 2);
        layout.TextColumn = std::max(0, (window.Columns - text.Width) / 2);
        return layout;
    }
    const FittedSize fit = FitPicture(picture, area);
    const int pictureColumns = CellsFor(fit.Size.Width, window.Cell.Width);
    const int pictureRows = CellsFor(fit.Size.Height, window.Cell.Height);
    layout.Picture.Fit = fit;
    if (below) {
        // A free row between the two where the window has it.
        const int gap = window.Rows > pictureRows + text.Height ? 1 : 0;
        const int top = std::max(0, (window.Rows - pictureRows - gap - text.Height) / 2);
        layout.Picture.Row = top;
        layout.Picture.Column = CentredStart(window.Columns, window.Cell.Width, fit.Size.Width);
        layout.TextRow = top + pictureRows + gap;
        layout.TextColumn = std::max(0, (window.Columns - text.Width) / 2);
    } else {
        // Up to two free columns, fewer when the window has fewer to spare, so the gap never
        // pushes the text out.
        const int gap = std::min(2, std::max(0, window.Columns - pictureColumns - text.Width));
        const int left = std::max(0, (window.Columns - pictureColumns - gap - text.Width) / 2);
        layout.Picture.Column = left;
        layout.Picture.Row = CentredStart(window.Rows, window.Cell.Height, fit.Size.Height);
        layout.TextColumn = left + pictureColumns + gap;
        layout.TextRow = std::max(0, (window.Rows - text.Height) / 2);
    }
    return layout;
}

int64_t Shown(const BesideLayout& layout) noexcept {
    // Widened before multiplying, so that large sizes cannot overflow int.
    return int64_t{layout.Picture.Fit.Size.Width} * layout.Picture.Fit.Size.Height;
}

}  // namespace

FittedSize FitPicture(Size2 picture, Size2 area) noexcept {
    // Sizes below 1 are raised to 1, so the divisions below never divide by zero.
    const int width = std::max(picture.Width, 1);
    const int height = std::max(picture.Height, 1);
    const int areaWidth = std::max(area.Width, 1);
    const int areaHeight = std::max(area.Height, 1);
    if (width <= areaWidth && height <= areaHeight) {
        const int k = std::max(1, std::min(areaWidth / width, areaHeight / height));
        return {{k * width, k * height}, k};
    }
    // Compares the two proportions by cross-multiplying, without fractions, to find the side that
    // limits. For 1000 x 500 in 640 x 480, 480000 >= 320000, so the width fills the area and the
    // height becomes 320. The other side rounds down but stays at least 1.
    if (int64_t{width} * areaHeight >= int64_t{height} * areaWidth)
        return {{areaWidth,
                 static_cast<int>(std::max<int64_t>(1, int64_t{height} * areaWidth / width))},
                0};
    return {
        {static_cast<int>(std::max<int64_t>(1, int64_t{width} * areaHeight / height)), areaHeight},
        0};
}

PicturePlace PlaceScreen(const PictureWindow& window) noexcept {
    const Size2 area = AreaOf(window, window.Columns, window.Rows);
    PicturePlace place;
    // Whole enlargement needs room for the screen at factor 1; an area of 1300 x 1000 gives factor
    // 2, 1280 x 960.
    if (area.Width >= kScreenWidth && area.Height >= kScreenHeight)
        place.Fit = FitPicture({kScreenWidth, kScreenHeight}, area);
    else
        place.Fit = {FitFourThree(area.Width, area.Height), 0};
    place.Row = CentredStart(window.Rows, window.Cell.Height, place.Fit.Size.Height);
    place.Column = CentredStart(window.Columns, window.Cell.Width, place.Fit.Size.Width);
    return place;
}

BesideLayout PlaceBeside(const PictureWindow& window, Size2 picture, Size2 textCells) noexcept {
    const BesideLayout below = Arrange(window, picture, textCells, true);
    const BesideLayout beside = Arrange(window, picture, textCells, false);
    // In the example in Arrange, below shows 640 x 400 and beside 320 x 200, so below wins. The
    // strict comparison also gives it ties, including the case where neither has room.
    return Shown(beside) > Shown(below) ? beside : below;
}

RgbImage ComposeBeside(const RgbImage& picture, const IndexedImage& screen,
                       const GraphicsText& text) {
    constexpr int kCellWidth = kScreenWidth / kTextColumns;
    constexpr int kCellHeight = kScreenHeight / kTextRows;
    RgbImage out{kScreenWidth, kScreenHeight,
                 std::vector<Rgb>(static_cast<size_t>(kScreenWidth) * kScreenHeight)};
    // A screen of another size gives an empty block, because cell positions would not match its
    // pixels; the picture is then laid out alone.
    const CellRect block = IsTextGrid(screen) ? text.Bounds() : CellRect{};
    const PictureWindow window{kTextColumns, kTextRows, {kCellWidth, kCellHeight}};
    const BesideLayout layout =
        PlaceBeside(window, {picture.Width, picture.Height}, {block.Width(), block.Height()});
    const Size2 size = layout.Picture.Fit.Size;
    // FitPicture treats an empty picture as 1 x 1 and so gives it a size; the pixel test keeps it
    // from being scaled and read.
    if (size.Width > 0 && !picture.Pixels.empty()) {
        const RgbImage scaled = size.Width == picture.Width && size.Height == picture.Height
                                    ? picture
                                    : ScaleImage(picture, size.Width, size.Height);
        const int left = layout.Picture.Column * kCellWidth;
        const int top = layout.Picture.Row * kCellHeight;
        for (int y = 0; y < scaled.Height && top + y < kScreenHeight; ++y)
            for (int x = 0; x < scaled.Width && left + x < kScreenWidth; ++x)
                out.Pixels[static_cast<size_t>(top + y) * kScreenWidth + left + x] =
                    scaled.At(x, y);
    }
    // The text is copied as pixels from its old cells to its new ones, each looked up in the
    // screen's palette, so whatever those cells show besides glyphs moves along.
    const int fromX = block.Left * kCellWidth, fromY = block.Top * kCellHeight;
    const int toX = layout.TextColumn * kCellWidth, toY = layout.TextRow * kCellHeight;
    for (int y = 0; y < block.Height() * kCellHeight && toY + y < kScreenHeight; ++y)
        for (int x = 0; x < block.Width() * kCellWidth && toX + x < kScreenWidth; ++x)
            out.Pixels[static_cast<size_t>(toY + y) * kScreenWidth + toX + x] =
                screen.Palette[screen.At(fromX + x, fromY + y) & 0x0F];
    return out;
}

}  // namespace vga
