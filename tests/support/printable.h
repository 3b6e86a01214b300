#pragma once

#include <string>
#include <string_view>

// Control bytes as ^[ and the like, so that a failure message can show what was sent.
inline std::string Printable(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20) {
            text += '^';
            text += static_cast<char>(c + 0x40);
        } else {
            text += c;
        }
    }
    return text;
}
