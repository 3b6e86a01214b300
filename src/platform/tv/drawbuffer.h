#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/tv/screen_buffer.h"

// One row (or more) of cells a view builds before writing it to the screen.
class TDrawBuffer {
  public:
    explicit TDrawBuffer(int width = 256) : cells_(static_cast<size_t>(width < 0 ? 0 : width)) {}

    // count copies of c in attr from indent; c 0 keeps the character, attr 0 keeps the colour.
    void MoveChar(int indent, char c, uint8_t attr, int count) noexcept;
    // text from indent in attr (attr 0 keeps the colour).
    void MoveStr(int indent, std::string_view text, uint8_t attr) noexcept;
    // text with ~hot~ parts: the low byte of attrs is the normal colour, the high byte the hot.
    void MoveCStr(int indent, std::string_view text, uint16_t attrs) noexcept;
    // Raw cells from source.
    void MoveBuf(int indent, const TScreenCell* source, int count) noexcept;
    void PutChar(int indent, char c) noexcept;
    void PutAttribute(int indent, uint8_t attr) noexcept;

    int Width() const noexcept { return static_cast<int>(cells_.size()); }
    const TScreenCell* Data() const noexcept { return cells_.data(); }
    TScreenCell* Data() noexcept { return cells_.data(); }

  private:
    bool In(int i) const noexcept { return i >= 0 && i < Width(); }
    std::vector<TScreenCell> cells_;
};

// The length of text as shown: its characters without the tildes.
int CStrLen(std::string_view text) noexcept;
