/*
 * Builds rows of cells in memory. Each write is tested cell by cell against the buffer's width, so
 * text that starts left of it or runs past its end is clipped rather than shifted.
 */
#include "platform/tv/drawbuffer.h"

void TDrawBuffer::MoveChar(int indent, char c, uint8_t attr, int count) noexcept {
    for (int i = indent; i < indent + count; ++i) {
        if (!In(i))
            continue;
        if (c != 0)
            cells_[static_cast<size_t>(i)].Char = static_cast<uint8_t>(c);
        if (attr != 0)
            cells_[static_cast<size_t>(i)].Attr = attr;
    }
}

void TDrawBuffer::MoveStr(int indent, std::string_view text, uint8_t attr) noexcept {
    for (size_t k = 0; k < text.size(); ++k) {
        // The column is counted from indent even for clipped characters: "Hello" at -2 puts "llo"
        // in cells 0 to 2.
        const int i = indent + static_cast<int>(k);
        if (!In(i))
            continue;
        cells_[static_cast<size_t>(i)].Char = static_cast<uint8_t>(text[k]);
        if (attr != 0)
            cells_[static_cast<size_t>(i)].Attr = attr;
    }
}

// With attrs 0x1E17, "~F~ile" gives F the colour 0x1E and "ile" 0x17. Unlike in MoveStr, a colour
// of 0 is written too.
void TDrawBuffer::MoveCStr(int indent, std::string_view text, uint16_t attrs) noexcept {
    bool hot = false;
    int i = indent;
    for (char c : text) {
        if (c == '~') {
            hot = !hot;
            continue;
        }
        if (In(i)) {
            cells_[static_cast<size_t>(i)].Char = static_cast<uint8_t>(c);
            cells_[static_cast<size_t>(i)].Attr =
                static_cast<uint8_t>(hot ? (attrs >> 8) : (attrs & 0xFF));
        }
        // Reached for clipped characters as well but not for tildes, which take no column; CStrLen
        // counts the same way.
        ++i;
    }
}

void TDrawBuffer::MoveBuf(int indent, const TScreenCell* source, int count) noexcept {
    for (int k = 0; k < count; ++k)
        if (In(indent + k))
            cells_[static_cast<size_t>(indent + k)] = source[k];
}

void TDrawBuffer::PutChar(int indent, char c) noexcept {
    if (In(indent))
        cells_[static_cast<size_t>(indent)].Char = static_cast<uint8_t>(c);
}

void TDrawBuffer::PutAttribute(int indent, uint8_t attr) noexcept {
    if (In(indent))
        cells_[static_cast<size_t>(indent)].Attr = attr;
}

int CStrLen(std::string_view text) noexcept {
    int n = 0;
    for (char c : text)
        if (c != '~')
            ++n;
    return n;
}
