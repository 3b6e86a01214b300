/*
 * Converts typed hexadecimal text into the bytes of a control sequence, two digits at a time.
 */
#include "printers/control_codes.h"

#include <cstddef>
#include <optional>

namespace {

constexpr size_t kMaxTypedLength = 20;

std::optional<int> HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

}  // namespace

std::string DecodeControlString(std::string_view typed) {
    // Twenty digits give at most ten bytes; anything typed beyond them is ignored.
    typed = typed.substr(0, kMaxTypedLength);
    std::string bytes;
    for (size_t k = 0; k + 1 < typed.size(); k += 2) {
        const auto high = HexValue(typed[k]);
        const auto low = HexValue(typed[k + 1]);
        if (!high || !low)
            return {};
        // For "1B" this is 1 * 16 + 11 = 27, the escape character.
        bytes += static_cast<char>(*high * 16 + *low);
    }
    return bytes;
}
