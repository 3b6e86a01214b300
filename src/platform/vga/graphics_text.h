#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/charset.h"
#include "platform/terminal/color_choice.h"
#include "platform/vga/image.h"

namespace vga {

// The graphics screen's grid of 8 x 16 character cells.
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;

struct TextCell {
    uint8_t Char = 0;  // CP437
    uint8_t Foreground = 0;
    uint8_t Background = 0;
    bool Set = false;
};

// Cells a rectangle covers, ends excluded.
struct CellRect {
    int Top = 0, Left = 0, Bottom = 0, Right = 0;
    bool Empty() const noexcept { return Bottom <= Top || Right <= Left; }
    int Width() const noexcept { return Right - Left; }
    int Height() const noexcept { return Bottom - Top; }
};

// The text a program put on the graphics screen, kept beside its pixels: a presenter that
// has to shrink the picture shows the text as text, so that it stays readable.
class GraphicsText {
  public:
    // Cells beyond the grid are dropped.
    void Put(int row, int column, uint8_t foreground, uint8_t background, std::string_view text);
    void Clear() noexcept;
    const TextCell& At(int row, int column) const noexcept {
        return cells_[static_cast<size_t>(row) * kTextColumns + column];
    }
    // The smallest rectangle holding every set cell; empty when there is none.
    CellRect Bounds() const noexcept;

  private:
    std::array<TextCell, kTextColumns * kTextRows> cells_{};
};

// The set cells of area, drawn as terminal text in the terminal's character set and its colours
// as the mode sends them (term::AttributeSgr), with its top-left cell at (row, column) of the
// terminal (0-based) and cut at its size; cells that are not set are left alone. Ends in the
// terminal's ordinary set.
std::string EncodeTextCells(const GraphicsText& text, CellRect area, int row, int column,
                            int terminalColumns, int terminalRows, const term::TCharset& charset,
                            term::TColorMode colors);

// Whether the frame is the graphics screen whole, so that its cells are the text's.
bool IsTextGrid(const IndexedImage& frame) noexcept;
bool IsTextGrid(const RgbImage& frame) noexcept;
// The frame with each set cell painted in its background colour (the standard colour of that
// number, for a full-colour frame).
IndexedImage WithoutText(const IndexedImage& frame, const GraphicsText& text);
RgbImage WithoutText(const RgbImage& frame, const GraphicsText& text);
// The frame with the whole of area (cells) painted black: where a block of text goes, so that
// nothing of the picture shows between its lines.
IndexedImage WithoutCells(const IndexedImage& frame, CellRect area);
RgbImage WithoutCells(const RgbImage& frame, CellRect area);

struct TextPlace {
    int Row = 0;
    int Column = 0;
};
// Where the text of area goes in the terminal, in the cells of its font: where it is on the
// graphics screen, moved up and left just enough to lie within the picture's columns and the
// rows above the last; never before the first row or column.
TextPlace PlaceText(CellRect area, int pictureColumns, int rows) noexcept;

}  // namespace vga
