#pragma once

#include <cstdint>

#include "platform/tv/event.h"

// The key code of a plain typed letter: its scan code and the character.
inline uint16_t CharKey(char c) {
    return static_cast<uint16_t>((ScanCodeOfLetter(c) << 8) | static_cast<uint8_t>(c));
}
