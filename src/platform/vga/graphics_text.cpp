/*
 * Records which characters were drawn on the graphics screen and later separates them from its
 * pixels. Put fills the grid and Bounds measures what is set; that rectangle can then go to
 * PlaceText for a position and to EncodeTextCells for the escape sequences. WithoutText and
 * WithoutCells give the matching picture with the cells covered, working on a copy of the frame.
 * Put, Bounds, WithoutText and EncodeTextCells go by the Set flag and not by the character, so a
 * recorded space counts as text.
 */
#include "platform/vga/graphics_text.h"

#include <algorithm>

#include "platform/terminal/screen_encoder.h"
#include "text/cp437.h"

namespace vga {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

void AppendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

}  // namespace

void GraphicsText::Put(int row, int column, uint8_t foreground, uint8_t background,
                       std::string_view text) {
    // The row is checked first because the store below turns it straight into an array index.
    if (row < 0 || row >= kTextRows)
        return;
    for (size_t i = 0; i < text.size(); ++i) {
        const int at = column + static_cast<int>(i);
        // Characters left of the grid are skipped without ending the loop, as later ones may still
        // land inside: "ABCD" at column -2 stores C in column 0 and D in column 1.
        if (at < 0)
            continue;
        if (at >= kTextColumns)
            break;
        // Both colours are cut to four bits, which lets EncodeTextCells pack them into one
        // attribute byte.
        cells_[static_cast<size_t>(row) * kTextColumns + at] = {
            static_cast<uint8_t>(text[i]), static_cast<uint8_t>(foreground & 0x0F),
            static_cast<uint8_t>(background & 0x0F), true};
    }
}

void GraphicsText::Clear() noexcept {
    cells_.fill(TextCell{});
}

CellRect GraphicsText::Bounds() const noexcept {
    // Starts inside out, so that the first set cell replaces all four edges. Cells (3, 10) and (5,
    // 4) give Top 3, Left 4, Bottom 6, Right 11; with no set cell the rectangle stays inverted and
    // the return turns it into zeros.
    CellRect r{kTextRows, kTextColumns, 0, 0};
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            if (!At(row, column).Set)
                continue;
            r.Top = std::min(r.Top, row);
            r.Left = std::min(r.Left, column);
            r.Bottom = std::max(r.Bottom, row + 1);
            r.Right = std::max(r.Right, column + 1);
        }
    }
    return r.Empty() ? CellRect{} : r;
}

namespace {

template <typename Image>
bool HoldsTheGrid(const Image& frame) noexcept {
    // The painters below write at computed offsets, so the pixel count must agree with the size as
    // well: 640 x 480 and 307200 pixels.
    return frame.Width == kTextColumns * kCellWidth && frame.Height == kTextRows * kCellHeight &&
           frame.Pixels.size() == static_cast<size_t>(frame.Width) * frame.Height;
}

// background(cell) gives the pixel value a cell's background paints.
template <typename Image, typename Background>
Image PaintedOver(const Image& frame, const GraphicsText& text, Background background) {
    Image out = frame;
    if (!HoldsTheGrid(frame))
        return out;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell& cell = text.At(row, column);
            if (!cell.Set)
                continue;
            for (int y = 0; y < kCellHeight; ++y) {
                auto* line = out.Pixels.data() +
                             static_cast<size_t>(row * kCellHeight + y) * out.Width +
                             column * kCellWidth;
                std::fill_n(line, kCellWidth, background(cell));
            }
        }
    }
    return out;
}

// The frame with the cells of area painted in the pixel value black.
template <typename Image, typename Pixel>
Image PaintedBlack(const Image& frame, CellRect area, Pixel black) {
    Image out = frame;
    if (!HoldsTheGrid(frame) || area.Empty())
        return out;
    // Clamping keeps a rectangle that hangs over the edge inside the image: columns 70 to 90 paint
    // pixels 560 to 639, and one wholly outside gets equal ends and paints nothing.
    const int left = std::clamp(area.Left, 0, kTextColumns) * kCellWidth;
    const int right = std::clamp(area.Right, 0, kTextColumns) * kCellWidth;
    const int top = std::clamp(area.Top, 0, kTextRows) * kCellHeight;
    const int bottom = std::clamp(area.Bottom, 0, kTextRows) * kCellHeight;
    for (int y = top; y < bottom; ++y)
        std::fill(out.Pixels.begin() + static_cast<ptrdiff_t>(y) * out.Width + left,
                  out.Pixels.begin() + static_cast<ptrdiff_t>(y) * out.Width + right, black);
    return out;
}

}  // namespace

IndexedImage WithoutCells(const IndexedImage& frame, CellRect area) {
    // The 0 is a palette index, so what shows is entry 0 of the frame's own palette.
    return PaintedBlack(frame, area, uint8_t{0});
}

RgbImage WithoutCells(const RgbImage& frame, CellRect area) {
    return PaintedBlack(frame, area, Rgb{});
}

bool IsTextGrid(const IndexedImage& frame) noexcept {
    return HoldsTheGrid(frame);
}

bool IsTextGrid(const RgbImage& frame) noexcept {
    return HoldsTheGrid(frame);
}

IndexedImage WithoutText(const IndexedImage& frame, const GraphicsText& text) {
    return PaintedOver(frame, text, [](const TextCell& cell) { return cell.Background; });
}

RgbImage WithoutText(const RgbImage& frame, const GraphicsText& text) {
    return PaintedOver(frame, text, [](const TextCell& cell) {
        return StandardPalette()[cell.Background & 0x0F];
    });
}

TextPlace PlaceText(CellRect area, int pictureColumns, int rows) noexcept {
    TextPlace place;
    // The inner min moves the block left until its right end fits, and the outer max wins when it
    // is wider than the picture. Left 60 and width 20 in 70 columns give 50; in 15 columns they
    // give 0.
    place.Column = std::max(0, std::min(area.Left, pictureColumns - area.Width()));
    place.Row = std::max(0, std::min(area.Top, rows - area.Height()));
    return place;
}

std::string EncodeTextCells(const GraphicsText& text, CellRect area, int row, int column,
                            int terminalColumns, int terminalRows, const term::TCharset& charset,
                            term::TColorMode colors) {
    std::string out;
    // No cell has colour -1, so the first one drawn sends its attribute. The colours are
    // remembered across rows, because moving the cursor does not change them.
    int lastForeground = -1, lastBackground = -1;
    bool lineDrawing = false;
    for (int y = area.Top; y < area.Bottom; ++y) {
        const int onRow = row + (y - area.Top);
        if (onRow < 0 || onRow >= terminalRows)
            continue;
        bool placed = false;
        for (int x = area.Left; x < area.Right; ++x) {
            const int onColumn = column + (x - area.Left);
            const TextCell& cell = text.At(y, x);
            // A skipped cell breaks the run, so the next drawn cell needs a cursor move of its
            // own; within a run the cursor advances by itself.
            if (!cell.Set || onColumn < 0 || onColumn >= terminalColumns) {
                placed = false;
                continue;
            }
            if (!placed) {
                out += "\x1b[";
                AppendNumber(out, onRow + 1);
                out += ';';
                AppendNumber(out, onColumn + 1);
                out += 'H';
                placed = true;
            }
            if (cell.Foreground != lastForeground || cell.Background != lastBackground) {
                // Foreground 15 on background 1 becomes attribute 0x1F.
                out += term::AttributeSgr(
                    static_cast<uint8_t>(cell.Foreground | cell.Background << 4), colors);
                lastForeground = cell.Foreground;
                lastBackground = cell.Background;
            }
            term::AppendGlyph(out, charset, cell.Char, lineDrawing);
        }
    }
    if (lineDrawing)
        out += charset.LineDrawingOff;
    if (!out.empty())
        out += "\x1b[0m";
    return out;
}

}  // namespace vga
