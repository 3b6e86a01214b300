#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reads a number typed into a field: leading blanks, an optional sign, then decimal digits or
// "$" and up to eight hexadecimal digits (a 32-bit pattern, so $FFFFFFFF is -1), and nothing
// after. Anything else, the empty text included, is not a number.
std::optional<int32_t> ReadNumber(std::string_view text);
