#pragma once

#include <cstddef>
#include <string_view>

// A palette literal, embedded zero bytes included.
template <size_t N>
constexpr std::string_view Pal(const char (&bytes)[N]) {
    return {bytes, N - 1};
}

// The palette layouts of the standard views. Each entry is an index into the owner's palette;
// the application's entries are attributes. The layouts are fixed: programs name the indices.

// Application: 1 background; 2-7 menus and status line (normal, disabled, shortcut, selected,
// selected disabled, selected shortcut); 8-15 blue windows; 16-23 cyan windows; 24-31 grey
// windows; 32-63 grey dialogs.
inline constexpr std::string_view cpAppColor =
    Pal("\x71\x70\x78\x74\x20\x28\x24"      // 1-7
        "\x17\x1F\x1A\x31\x31\x1E\x71\x1F"  // 8-15 blue window
        "\x37\x3F\x3A\x13\x13\x3E\x21\x3F"  // 16-23 cyan window
        "\x70\x7F\x7A\x13\x13\x70\x7F\x7E"  // 24-31 grey window
        // 32-63 grey dialog: frame passive, active, icons; scroll bar page, controls; static
        // text; label normal, selected, shortcut; button normal, default, selected, disabled,
        // shortcut, shadow; cluster normal, selected, shortcut; input line normal, selected,
        // arrows; history arrow, sides; history scroll bar page, controls; list viewer normal,
        // focused, selected, divider; info pane; reserved.
        "\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30"
        "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x38\x00");

// Windows: frame passive, frame active, frame icons, scroll bar page, scroll bar controls,
// scroller normal, scroller selected, reserved.
inline constexpr std::string_view cpBlueWindow = Pal("\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F");
inline constexpr std::string_view cpCyanWindow = Pal("\x10\x11\x12\x13\x14\x15\x16\x17");
inline constexpr std::string_view cpGrayWindow = Pal("\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F");

// Grey dialogs: entries 1-32 map to the application's 32-63.
inline constexpr std::string_view cpGrayDialog =
    Pal("\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
        "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F");

// Frames: passive frame, passive title, active frame, active title, icons.
inline constexpr std::string_view cpFrame = Pal("\x01\x01\x02\x02\x03");
inline constexpr std::string_view cpBackground = Pal("\x01");
// Menus and status line: normal, disabled, shortcut, selected, selected disabled, selected
// shortcut.
inline constexpr std::string_view cpMenuView = Pal("\x02\x03\x04\x05\x06\x07");
inline constexpr std::string_view cpStatusLine = Pal("\x02\x03\x04\x05\x06\x07");
inline constexpr std::string_view cpStaticText = Pal("\x06");
// Labels: normal text, selected text, normal shortcut, selected shortcut.
inline constexpr std::string_view cpLabel = Pal("\x07\x08\x09\x09");
// Buttons: normal, default, selected, disabled text; normal, default, selected shortcut;
// shadow.
inline constexpr std::string_view cpButton = Pal("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F");
// Clusters: normal, selected, shortcut, disabled.
inline constexpr std::string_view cpCluster = Pal("\x10\x11\x12\x12");
// Input lines: passive, active, selected, arrows.
inline constexpr std::string_view cpInputLine = Pal("\x13\x13\x14\x15");
// List viewers: active, inactive, focused, selected, divider.
inline constexpr std::string_view cpListViewer = Pal("\x1A\x1A\x1B\x1C\x1D");
// Scroll bars: page, arrows, indicator.
inline constexpr std::string_view cpScrollBar = Pal("\x04\x05\x05");
