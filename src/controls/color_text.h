#pragma once

#include <cstdint>
#include <string>

#include "platform/tv/statictext.h"

// A static text in a colour of its own: one palette entry, an index into its owner's palette.
class TColorText : public TStaticText {
  public:
    TColorText(const TRect& bounds, std::string text, uint8_t color);
    TPalette GetPalette() const override { return {Palette.data(), Palette.size()}; }

    std::string Palette;
};
