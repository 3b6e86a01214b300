#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/tv/formatstr.h"

// Message types (the low two bits of the options); they do not choose the title.
inline constexpr uint16_t mfWarning = 0x0000;
inline constexpr uint16_t mfError = 0x0001;
inline constexpr uint16_t mfInformation = 0x0002;
inline constexpr uint16_t mfConfirmation = 0x0003;
// Buttons, shown in this order.
inline constexpr uint16_t mfYesButton = 0x0100;
inline constexpr uint16_t mfNoButton = 0x0200;
inline constexpr uint16_t mfOKButton = 0x0400;
inline constexpr uint16_t mfCancelButton = 0x0800;
// The focus starts on No rather than on the first button, so Enter answers no.
inline constexpr uint16_t mfNoIsDefault = 0x1000;

// A modal box titled "Warning" on the desktop with the message (formatted with params) and the
// buttons the options ask for; the focus starts on the first button (see mfNoIsDefault). Answers
// the command of the button pressed, cmCancel for Esc and the close box. A message too long for the
// box makes the box grow, up to the desktop, so that every word is shown.
uint16_t MessageBox(std::string_view message, std::initializer_list<TFormatParam> params,
                    uint16_t options);
uint16_t MessageBox(std::string_view message, uint16_t options);

// A modal box with one input line of at most limit characters, its label and OK / Cancel.
// Unless cancelled, text takes what the line holds. Answers the command that ended it.
uint16_t InputBox(std::string_view title, std::string_view label, std::string& text, uint8_t limit);
