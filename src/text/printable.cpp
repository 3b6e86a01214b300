/*
 * Builds a printable text byte by byte, replacing control bytes and those from 0x80 up.
 */
#include "text/printable.h"

#include "text/hex.h"

std::string Printable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1B) {
            text += "ESC";
        } else if (byte < 0x20 || byte == 0x7F) {
            text += '^';
            // Flipping bit 6 gives the visible character: 0x01 becomes 'A', and 0x7F becomes '?'.
            text += static_cast<char>(byte ^ 0x40);
        } else if (byte >= 0x80) {
            text += "\\x";
            text += HexDigit(byte >> 4);
            text += HexDigit(byte);
        } else {
            text += c;
        }
    }
    return text;
}
