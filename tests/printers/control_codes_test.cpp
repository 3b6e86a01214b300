/*
 * Checks that pairs of hex digits in either case become bytes, that a last unpaired digit is
 * dropped, and that a space or other non-digit voids the whole string.
 */
#include "printers/control_codes.h"

#include <gtest/gtest.h>

TEST(DecodeControlString, TypedTextToBytes) {
    struct Case {
        std::string typed;
        std::string bytes;
    } cases[] = {
        {"1b40", "\x1B\x40"},
        {"1B40", "\x1B\x40"},
        {"1B4", "\x1B"},
        {"1B 40", ""},
        {"1G", ""},
        {"0F", "\x0F"},
        {"0c", "\x0C"},
        {"1", ""},
        {"", ""},
        {std::string("00"), std::string(1, '\0')},
        {"FFFFFFFFFFFFFFFFFFFFFF", std::string(10, '\xFF')},  // only 20 characters are read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeControlString(c.typed), c.bytes) << "typed: \"" << c.typed << '"';
    }
}
