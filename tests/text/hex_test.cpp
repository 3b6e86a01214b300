/*
 * Checks that hex digits convert from value to character and back, and that other characters give
 * no value.
 */
#include "text/hex.h"

#include <gtest/gtest.h>

TEST(HexDigits, EveryDigitInEitherCaseAndNothingElse) {
    for (unsigned value = 0; value < 16; ++value) {
        const char digit = HexDigit(value);
        EXPECT_EQ(HexDigitValue(digit), value) << digit;
        const char lower = static_cast<char>(digit >= 'A' ? digit - 'A' + 'a' : digit);
        EXPECT_EQ(HexDigitValue(lower), value) << lower;
    }
    EXPECT_EQ(HexDigit(0x1F), 'F');  // the low four bits only
    // Includes the characters bordering the digit and letter ranges, where a bound off by one
    // would show.
    for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'})
        EXPECT_FALSE(HexDigitValue(c)) << int(c);
}
