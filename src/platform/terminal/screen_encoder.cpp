/*
 * Compares the screen to show with a copy of what the terminal last got and writes escape
 * sequences and glyphs for the cells that differ. For such a cell, Update moves the cursor, sets
 * the style and appends the glyph, in that order, since the style step and the glyph rely on the
 * state left by the one before. Position, style, character set and cursor visibility are
 * remembered between calls, so whoever writes to the terminal by another way must call
 * ForgetCursor, or Invalidate if cells may have changed.
 */
#include "platform/terminal/screen_encoder.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace term {
namespace {

using TStyle = TScreenEncoder::TStyle;

// The PC numbers its colours blue, green, red from bit 0; ANSI numbers them red, green, blue.
constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A style's colour beyond the SGR numbers: an entry of the 256, or an RGB value.
constexpr uint32_t kIndexed = 1u << 24;
// Both marks lie above the 24 bits of an RGB value, so RGB black stays distinct from a plain SGR
// number, which carries neither mark.
constexpr uint32_t kRgb = 2u << 24;

uint32_t ExtendedColor(uint8_t pc, TColorMode mode) noexcept {
    if (mode == TColorMode::Colors256)
        return kIndexed | Nearest256(pc);
    const TRgb rgb = kPcColors[pc & 0x0F];
    return kRgb | (uint32_t{rgb.R} << 16) | (uint32_t{rgb.G} << 8) | rgb.B;
}

// Bits 0-2 are the foreground, bit 3 its brightness, bits 4-6 the background, bit 7 its
// brightness. Attribute 0x1E has fg 6 and bg 1: 93 and 44 with 16 colours, 33 with bold and 44
// with 8, bold and reverse in Mono.
TStyle StyleOf(uint8_t attr, TColorMode mode) noexcept {
    const uint8_t fg = attr & 0x07;
    const uint8_t bg = (attr >> 4) & 0x07;
    const bool brightFg = attr & 0x08;
    const bool brightBg = attr & 0x80;
    TStyle style;
    switch (mode) {
        case TColorMode::Direct:
        case TColorMode::Colors256:
            style.fg = ExtendedColor(attr & 0x0F, mode);
            style.bg = ExtendedColor(static_cast<uint8_t>(attr >> 4), mode);
            break;
        case TColorMode::Colors16:
            style.fg = static_cast<uint8_t>(kPcToAnsi[fg] + (brightFg ? 90 : 30));
            style.bg = static_cast<uint8_t>(kPcToAnsi[bg] + (brightBg ? 100 : 40));
            break;
        case TColorMode::Colors8:
            style.fg = static_cast<uint8_t>(kPcToAnsi[fg] + 30);
            // With eight colours bit 7 has no effect: a bright background looks like its dark one.
            style.bg = static_cast<uint8_t>(kPcToAnsi[bg] + 40);
            style.bold = brightFg;
            break;
        case TColorMode::Mono:
            style.bold = brightFg;
            style.reverse = bg != 0;
            break;
    }
    return style;
}

void AppendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

// mlterm drops an SGR of more than ten parameters whole (a reset and two RGB colours make
// eleven), so a group that would pass ten starts a sequence of its own.
constexpr int kMaxSgrParams = 10;

// The SGR sequences that change from into to; from a reset when from is null.
std::string SgrChange(const TStyle* from, const TStyle& to) {
    std::string out;
    std::string params;
    int count = 0;
    const auto end = [&] {
        // With no parameters nothing may be sent: a bare ESC [ m is itself a reset.
        if (count > 0)
            out += "\x1b[" + params + "m";
        params.clear();
        count = 0;
    };
    const auto group = [&](std::initializer_list<int> numbers) {
        // Checked before the group is added, so a colour's numbers are never split over two
        // sequences. Reset and RGB foreground make 6; an RGB background would make 11 and goes
        // into the next.
        if (count + static_cast<int>(numbers.size()) > kMaxSgrParams)
            end();
        for (const int n : numbers) {
            if (count++ > 0)
                params += ';';
            AppendNumber(params, n);
        }
    };
    // A default TStyle is the state after a reset, so after the 0 only what differs from it
    // follows.
    const TStyle base;
    if (!from) {
        group({0});
        from = &base;
    }
    if (from->bold != to.bold)
        group({to.bold ? 1 : 22});
    if (from->reverse != to.reverse)
        group({to.reverse ? 7 : 27});
    // 38 / 48 ; 5 ; index and 38 / 48 ; 2 ; R ; G ; B: the forms every such terminal reads.
    const auto color = [&group](uint32_t value, int introducer) {
        if (value & kIndexed)
            group({introducer, 5, static_cast<int>(value & 0xFF)});
        else if (value & kRgb)
            group({introducer, 2, static_cast<int>((value >> 16) & 0xFF),
                   static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF)});
        else
            group({static_cast<int>(value)});
    };
    if (from->fg != to.fg)
        color(to.fg, 38);
    if (from->bg != to.bg)
        color(to.bg, 48);
    end();
    return out;
}

int Digits(int n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

// Keeps the top left corner; copying stops at the smaller width and height, so neither buffer is
// overrun.
TScreenBuffer FitToSize(const TScreenBuffer& screen, TPoint size) {
    TScreenBuffer fitted(size.x, size.y);
    const int width = std::min(fitted.Width(), screen.Width());
    for (int y = 0; y < std::min(fitted.Height(), screen.Height()); ++y)
        std::copy_n(screen.Row(y), width, fitted.Row(y));
    return fitted;
}

// Starts with a reset, so the result holds whatever was set before: 0x1E with 16 colours gives ESC
// [ 0;93;44 m.
std::string AttributeSgr(uint8_t attr, TColorMode mode) {
    return SgrChange(nullptr, StyleOf(attr, mode));
}

TScreenEncoder::TScreenEncoder(TColorMode mode, TCharset charset)
    : mode_(mode), charset_(std::move(charset)) {}

void TScreenEncoder::PutGlyph(std::string& out, uint8_t code) {
    AppendGlyph(out, charset_, code, lineDrawing_);
}

// Others who write to the terminal expect its ordinary set.
void TScreenEncoder::EndLineDrawing(std::string& out) {
    if (lineDrawing_)
        out += charset_.LineDrawingOff;
    lineDrawing_ = false;
}

void TScreenEncoder::Invalidate() noexcept {
    valid_ = false;
}

// Leaves shown_ valid: cells are still compared, but the next move is absolute, the next style
// starts from a reset and cursor visibility is sent anew.
void TScreenEncoder::ForgetCursor() noexcept {
    posKnown_ = false;
    styleKnown_ = false;
    cursorShown_ = -1;
}

void TScreenEncoder::SetStyle(std::string& out, uint8_t attr) {
    // Compared as styles, not attributes: in Mono 0x07 and 0x02 look the same, so going from one
    // to the other sends nothing.
    const TStyle target = StyleOf(attr, mode_);
    if (styleKnown_ && target == style_)
        return;
    out += SgrChange(styleKnown_ ? &style_ : nullptr, target);
    style_ = target;
    styleKnown_ = true;
}

void TScreenEncoder::MoveTo(std::string& out, int x, int y, const TScreenBuffer& screen) {
    if (posKnown_ && pos_ == TPoint{x, y})
        return;
    if (posKnown_ && pos_.y == y && x > pos_.x) {
        // Forward on the same row: repeat the cells in between when that is shorter.
        const int gap = x - pos_.x;
        // Bytes of ESC [ n C, where n is left out for 1: a gap of 12 costs 5.
        const size_t forwardCost = gap == 1 ? 3 : 3 + static_cast<size_t>(Digits(gap));
        std::string repeat;
        bool sameStyle = styleKnown_;
        // The cells passed over already show what screen holds, having been sent or found
        // unchanged, so printing them again alters nothing. It gives up once that is longer than
        // the sequence.
        for (int i = pos_.x; i < x && sameStyle && repeat.size() <= forwardCost; ++i) {
            const TScreenCell cell = screen.At(i, y);
            const TGlyph& glyph = charset_.Glyphs[cell.Char];
            // A cell needing another style or character set rules repeating out, as the switch
            // would cost bytes and change the tracked state.
            sameStyle = StyleOf(cell.Attr, mode_) == style_ && glyph.LineDrawing == lineDrawing_;
            repeat += glyph.Bytes;
        }
        if (sameStyle && repeat.size() <= forwardCost) {
            out += repeat;
        } else {
            out += "\x1b[";
            if (gap > 1)
                AppendNumber(out, gap);
            out += 'C';
        }
    } else {
        // Rows and columns count from 1 and default to 1: x 0, y 4 gives ESC [ 5 H, and x 9, y 0
        // gives ESC [ 1;10 H.
        out += "\x1b[";
        if (x != 0 || y != 0)
            AppendNumber(out, y + 1);
        if (x != 0) {
            out += ';';
            AppendNumber(out, x + 1);
        }
        out += 'H';
    }
    pos_ = {x, y};
    posKnown_ = true;
}

std::string TScreenEncoder::Update(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    std::string body;
    // Cells can be compared by row only when both buffers have the same size.
    const bool all = !valid_ || shown_.Size() != screen.Size();
    if (all) {
        body += "\x1b[0m\x1b[H\x1b[2J";
        styleKnown_ = false;
        pos_ = {0, 0};
        posKnown_ = true;
    }
    const int width = screen.Width();
    for (int y = 0; y < screen.Height(); ++y) {
        const TScreenCell* row = screen.Row(y);
        const TScreenCell* old = all ? nullptr : shown_.Row(y);
        for (int x = 0; x < width; ++x) {
            if (old && row[x] == old[x])
                continue;
            MoveTo(body, x, y, screen);
            SetStyle(body, row[x].Attr);
            PutGlyph(body, row[x].Char);
            if (++pos_.x >= width)
                posKnown_ = false;  // the terminal may hold the cursor at the margin
        }
    }

    // Comes before the final cursor move, so a move that repeats cells there uses only ordinary
    // glyphs.
    EndLineDrawing(body);

    std::string out;
    // Hidden while cells are drawn so it isn't seen jumping about; unknown (-1) counts as shown.
    if (!body.empty() && cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    out += body;
    // A cursor outside the screen is hidden rather than moved to an edge.
    const bool showCursor = cursorVisible && cursor.x >= 0 && cursor.y >= 0 && cursor.x < width &&
                            cursor.y < screen.Height();
    if (showCursor) {
        MoveTo(out, cursor.x, cursor.y, screen);
        if (cursorShown_ != 1)
            out += "\x1b[?25h";
        cursorShown_ = 1;
    } else if (cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    // The whole buffer is assigned when the size may differ; otherwise the cells are enough.
    if (all)
        shown_ = screen;
    else
        shown_.Cells() = screen.Cells();
    valid_ = true;
    // Empty when no cell, cursor position or visibility changed, which lets the caller skip the
    // write.
    return out;
}

}  // namespace term
