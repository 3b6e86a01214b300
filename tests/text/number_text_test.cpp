/*
 * Runs a table of texts through ReadNumber, which gives a 32-bit number for decimal or $-prefixed
 * hex text and nothing for text it refuses.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReadNumber, AcceptsAndRefuses) {
    // Leading blanks pass, trailing ones do not. Hex may fill all 32 bits, so $FFFFFFFF is -1; the
    // limit is on the value, not the digit count: $000000001 is 1, while $100000000 needs a 33rd
    // bit.
    struct Case {
        std::string text;
        std::optional<int32_t> value;
    } cases[] = {
        {" 12", 12},
        {"12 ", std::nullopt},
        {"$FF", 255},
        {"$ff", 255},
        {"-0", 0},
        {"+7", 7},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$000000001", 1},
        {"$100000000", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483647", -2147483647},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
        {"12x", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadNumber(c.text), c.value) << "text: \"" << c.text << '"';
    }
}
