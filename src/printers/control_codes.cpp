/*
 * Packs typed digit pairs into bytes, first digit high: "1B" gives 1 * 16 + 11 = 27.
 */
#include "printers/control_codes.h"

#include <cstddef>
#include <optional>

#include "text/hex.h"

namespace {

// Longer text is cut before decoding, so at most 10 bytes come out.
constexpr size_t kMaxTypedLength = 20;

}  // namespace

std::string DecodeControlString(std::string_view typed) {
    typed = typed.substr(0, kMaxTypedLength);
    std::string bytes;
    for (size_t k = 0; k + 1 < typed.size(); k += 2) {
        const auto high = HexDigitValue(typed[k]);
        const auto low = HexDigitValue(typed[k + 1]);
        if (!high || !low)
            return {};
        bytes += static_cast<char>(*high * 16 + *low);
    }
    return bytes;
}
