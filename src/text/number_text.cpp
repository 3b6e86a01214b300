/*
 * Turns typed text into a 32-bit number. ReadNumber strips blanks and a sign, lets ReadHex or
 * ReadDecimal read the rest as a magnitude, and applies the sign last. A reader that meets a
 * foreign character gives none, and so does ReadNumber.
 */
#include "text/number_text.h"

#include "text/hex.h"

namespace {

std::optional<uint32_t> ReadHex(std::string_view digits) {
    // Leading zeros do not count towards the eight digits, so $0000000FF is 255; the last zero
    // stays, so $0 is 0 while a bare $ is none.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (const char c : digits) {
        const auto digit = HexDigitValue(c);
        if (!digit)
            return std::nullopt;
        value = (value << 4) | *digit;
    }
    return value;
}

std::optional<uint32_t> ReadDecimal(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so value cannot overflow; 2147483648 is refused with either
        // sign, while $80000000 is read.
        if (value > INT32_MAX)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<int32_t> ReadNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::optional<uint32_t> magnitude;
    if (!text.empty() && text.front() == '$') {
        magnitude = ReadHex(text.substr(1));
    } else {
        magnitude = ReadDecimal(text);
    }
    if (!magnitude)
        return std::nullopt;
    // Two's complement arithmetic in unsigned form, so $80000000 negated stays defined.
    const uint32_t bits = negative ? 0u - *magnitude : *magnitude;
    return static_cast<int32_t>(bits);
}
