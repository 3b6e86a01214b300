#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/charset.h"
#include "platform/terminal/color_choice.h"
#include "platform/tv/geometry.h"
#include "platform/tv/screen_buffer.h"

namespace term {

// The part of screen that fits size, blank where screen is smaller.
TScreenBuffer FitToSize(const TScreenBuffer& screen, TPoint size);

// The SGR sequence that shows a PC attribute, from the terminal's default state.
std::string AttributeSgr(uint8_t attr, TColorMode mode);

// Turns the screen the framework drew into the bytes that bring the terminal up to date.
// Pure: it keeps a copy of what the terminal shows, where its cursor is and which attribute is
// set, and sends only what differs.
class TScreenEncoder {
  public:
    explicit TScreenEncoder(TColorMode mode, TCharset charset = Utf8Charset());

    // The bytes that make the terminal show screen, with the cursor at cursor when visible.
    std::string Update(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible);

    // The terminal's contents are unknown: the next Update clears it and sends every cell.
    void Invalidate() noexcept;
    // Someone else wrote to the terminal: its cursor position and attribute are unknown.
    void ForgetCursor() noexcept;

    TColorMode Mode() const noexcept { return mode_; }

    // The terminal's attribute state, one field per SGR group.
    // A colour is its SGR number (39 the default, 30..37, 90..97...), or one of the 256 or an
    // RGB value marked as such (see screen_encoder.cpp).
    struct TStyle {
        uint32_t fg = 39;
        uint32_t bg = 49;
        bool bold = false;
        bool reverse = false;
        friend constexpr bool operator==(TStyle, TStyle) = default;
    };

  private:
    void MoveTo(std::string& out, int x, int y, const TScreenBuffer& screen);
    void SetStyle(std::string& out, uint8_t attr);
    void PutGlyph(std::string& out, uint8_t code);
    void EndLineDrawing(std::string& out);

    TColorMode mode_;
    TCharset charset_;
    bool lineDrawing_ = false;  // the terminal is in its line-drawing set
    TScreenBuffer shown_;
    bool valid_ = false;
    TPoint pos_;
    bool posKnown_ = false;
    TStyle style_;
    bool styleKnown_ = false;
    int cursorShown_ = -1;  // -1 unknown, else 0 or 1
};

}  // namespace term
