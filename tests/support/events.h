#pragma once

#include <cstdint>

#include "platform/tv/event.h"

// Events as the driver would deliver them, for tests that hand them to a view directly.

inline TEvent KeyEvent(uint16_t key, uint16_t shifts = 0) {
    TEvent e;
    e.What = evKeyDown;
    e.KeyDown.KeyCode = key;
    e.KeyDown.ControlKeyState = shifts;
    return e;
}

// The key code of a plain typed letter: its scan code and the character.
inline uint16_t CharKey(char c) {
    return static_cast<uint16_t>((ScanCodeOfLetter(c) << 8) | static_cast<uint8_t>(c));
}

inline TEvent MouseEvent(uint16_t what, TPoint where, uint8_t buttons = mbLeftButton) {
    TEvent e;
    e.What = what;
    e.Mouse.Where = where;
    e.Mouse.Buttons = buttons;
    return e;
}
