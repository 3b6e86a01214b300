#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tv/geometry.h"

// One cell of the text screen, laid out as on the PC: CP437 character, then attribute.
struct TScreenCell {
    uint8_t Char = ' ';
    uint8_t Attr = 0x07;
    friend constexpr bool operator==(TScreenCell, TScreenCell) = default;
};
static_assert(sizeof(TScreenCell) == 2);

// The text screen the views draw into, row by row; an 80 x 25 screen is 4000 bytes.
class TScreenBuffer {
  public:
    TScreenBuffer() = default;
    TScreenBuffer(int width, int height) { Resize(width, height); }

    void Resize(int width, int height) {
        width_ = width < 0 ? 0 : width;
        height_ = height < 0 ? 0 : height;
        cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), TScreenCell{});
    }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    TPoint Size() const noexcept { return {width_, height_}; }

    TScreenCell& At(int x, int y) noexcept { return cells_[Index(x, y)]; }
    const TScreenCell& At(int x, int y) const noexcept { return cells_[Index(x, y)]; }
    TScreenCell* Row(int y) noexcept { return cells_.data() + Index(0, y); }
    const TScreenCell* Row(int y) const noexcept { return cells_.data() + Index(0, y); }
    const std::vector<TScreenCell>& Cells() const noexcept { return cells_; }
    std::vector<TScreenCell>& Cells() noexcept { return cells_; }

    // The CP437 characters of row y.
    std::string RowText(int y) const {
        std::string text;
        text.reserve(static_cast<size_t>(width_));
        for (int x = 0; x < width_; ++x)
            text += static_cast<char>(At(x, y).Char);
        return text;
    }

  private:
    size_t Index(int x, int y) const noexcept {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<TScreenCell> cells_;
};
