#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/tv/geometry.h"

// One answer of a question box: a button at bounds, inside the box.
struct TAnswer {
    TRect Bounds;
    std::string_view Title;
    uint16_t Command;
    uint8_t Flags;
};

// Asks the question as a box at bounds on the desktop: the text at textBounds, a button for each
// answer, in their order. Answers the command of the button pressed; cmCancel for Esc, and
// without a desktop.
uint16_t AskInABox(const TRect& bounds, std::string_view title, const TRect& textBounds,
                   const std::string& text, std::initializer_list<TAnswer> answers);
