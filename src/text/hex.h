#pragma once

#include <cstdint>
#include <optional>

// Hexadecimal digits, as typed in fields and stored in files.

// The value of a digit in either case; none for any other character.
constexpr std::optional<uint8_t> HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

// The upper-case digit of the low four bits of value.
constexpr char HexDigit(unsigned value) noexcept {
    return "0123456789ABCDEF"[value & 0x0F];
}
