#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The PC's code page 437, in which all program text is held, and its Unicode counterparts.

// The character a CP437 code shows as (1-31 and 127 as the PC's glyphs; 0 as a blank).
char32_t Cp437ToUnicode(uint8_t code) noexcept;

// The CP437 code of a Unicode character; control codes map to themselves; none if CP437 lacks it.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// CP437 text as UTF-8; control codes as glyphs for the screen, or unchanged for names.
std::string Cp437ToUtf8(std::string_view text, bool glyphsForControls);

// UTF-8 text as CP437, or none when it is not valid UTF-8 or holds a character CP437 lacks.
std::optional<std::string> Utf8ToCp437(std::string_view text);
