/*
 * Keeps the colour as a one-byte palette string, which GetPalette hands out.
 */
#include "controls/color_text.h"

TColorText::TColorText(const TRect& bounds, std::string text, uint8_t color)
    : TStaticText(bounds, std::move(text)), Palette(1, static_cast<char>(color)) {}
