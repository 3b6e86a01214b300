#pragma once

#include <cstdint>

#include "platform/tv/geometry.h"

// Event kinds (TEvent::What).
inline constexpr uint16_t evNothing = 0x0000;
inline constexpr uint16_t evMouseDown = 0x0001;
inline constexpr uint16_t evMouseUp = 0x0002;
inline constexpr uint16_t evMouseMove = 0x0004;
inline constexpr uint16_t evMouseAuto = 0x0008;
inline constexpr uint16_t evKeyDown = 0x0010;
inline constexpr uint16_t evCommand = 0x0100;
inline constexpr uint16_t evBroadcast = 0x0200;
inline constexpr uint16_t evMouse = evMouseDown | evMouseUp | evMouseMove | evMouseAuto;
inline constexpr uint16_t evKeyboard = evKeyDown;
inline constexpr uint16_t evMessage = 0xFF00;

// Mouse buttons (TEvent::Mouse.Buttons).
inline constexpr uint8_t mbLeftButton = 0x01;
inline constexpr uint8_t mbRightButton = 0x02;

// Shift states (TEvent::KeyDown.ControlKeyState).
inline constexpr uint16_t kbRightShift = 0x0001;
inline constexpr uint16_t kbLeftShift = 0x0002;
inline constexpr uint16_t kbShift = kbRightShift | kbLeftShift;
inline constexpr uint16_t kbCtrlShift = 0x0004;
inline constexpr uint16_t kbAltShift = 0x0008;

// PC key codes: scan code in the high byte, character in the low byte.
inline constexpr uint16_t kbNoKey = 0x0000;
inline constexpr uint16_t kbEsc = 0x011B;
inline constexpr uint16_t kbBack = 0x0E08;
inline constexpr uint16_t kbTab = 0x0F09;
inline constexpr uint16_t kbShiftTab = 0x0F00;
inline constexpr uint16_t kbEnter = 0x1C0D;
inline constexpr uint16_t kbSpace = 0x3920;
inline constexpr uint16_t kbF1 = 0x3B00;
inline constexpr uint16_t kbF2 = 0x3C00;
inline constexpr uint16_t kbF3 = 0x3D00;
inline constexpr uint16_t kbF4 = 0x3E00;
inline constexpr uint16_t kbF5 = 0x3F00;
inline constexpr uint16_t kbF6 = 0x4000;
inline constexpr uint16_t kbF7 = 0x4100;
inline constexpr uint16_t kbF8 = 0x4200;
inline constexpr uint16_t kbF9 = 0x4300;
inline constexpr uint16_t kbF10 = 0x4400;
inline constexpr uint16_t kbHome = 0x4700;
inline constexpr uint16_t kbUp = 0x4800;
inline constexpr uint16_t kbPgUp = 0x4900;
inline constexpr uint16_t kbLeft = 0x4B00;
inline constexpr uint16_t kbRight = 0x4D00;
inline constexpr uint16_t kbEnd = 0x4F00;
inline constexpr uint16_t kbDown = 0x5000;
inline constexpr uint16_t kbPgDn = 0x5100;
inline constexpr uint16_t kbIns = 0x5200;
inline constexpr uint16_t kbDel = 0x5300;
inline constexpr uint16_t kbAltX = 0x2D00;

// The PC scan code of a letter key ('A'..'Z', either case), 0 for anything else.
constexpr uint8_t ScanCodeOfLetter(char c) {
    constexpr uint8_t scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return (c >= 'A' && c <= 'Z') ? scans[c - 'A'] : 0;
}
// Alt with a letter: its scan code and character 0 (Alt-X is 0x2D00).
constexpr uint16_t AltKey(char letter) {
    return static_cast<uint16_t>(ScanCodeOfLetter(letter) << 8);
}
// Ctrl with a letter: its scan code and the control character (Ctrl-A is 0x1E01).
constexpr uint16_t CtrlKey(char letter) {
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    return static_cast<uint16_t>((ScanCodeOfLetter(letter) << 8) | (upper - 'A' + 1));
}

struct TMouseEvent {
    TPoint Where;         // global (screen) position of the mouse
    uint8_t Buttons = 0;  // buttons held (or the one pressed, for evMouseDown)
    bool DoubleClick = false;
};

struct TKeyDownEvent {
    uint16_t KeyCode = 0;
    uint16_t ControlKeyState = 0;
    constexpr uint8_t CharCode() const { return static_cast<uint8_t>(KeyCode & 0xFF); }
    constexpr uint8_t ScanCode() const { return static_cast<uint8_t>(KeyCode >> 8); }
};

struct TMessageEvent {
    uint16_t Command = 0;
    void* InfoPtr = nullptr;  // not owned; valid only while the event is being handled
};

struct TEvent {
    uint16_t What = evNothing;
    TMouseEvent Mouse;
    TKeyDownEvent KeyDown;
    TMessageEvent Message;
};

// Events as the driver delivers them: a key (the PC's 16-bit code and the shift state) and a
// mouse event at a screen point.
inline TEvent KeyEvent(uint16_t key, uint16_t shifts = 0) noexcept {
    TEvent e;
    e.What = evKeyDown;
    e.KeyDown.KeyCode = key;
    e.KeyDown.ControlKeyState = shifts;
    return e;
}
inline TEvent MouseEvent(uint16_t what, TPoint where, uint8_t buttons = mbLeftButton) noexcept {
    TEvent e;
    e.What = what;
    e.Mouse.Where = where;
    e.Mouse.Buttons = buttons;
    return e;
}

// A command, as a button, a menu or the status line makes it; info: what it concerns (a view,
// for cmClose and cmZoom).
inline TEvent CommandEvent(uint16_t command, void* info = nullptr) noexcept {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = command;
    e.Message.InfoPtr = info;
    return e;
}
