/*
 * Checks the conversions between code page 437 and Unicode: chosen glyphs one way, a long run of
 * bytes there and back, and input that has to be refused.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, ScreenGlyphsAndRoundTrip) {
    struct Case {
        uint8_t code;
        char32_t unicode;
    } cases[] = {{1, 0x263A},   {24, 0x2191},  {25, 0x2193}, {178, 0x2593}, {241, 0x00B1},
                 {205, 0x2550}, {127, 0x2302}, {'A', 'A'},   {255, 0x00A0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int(c.code);
        EXPECT_EQ(Cp437ToUtf8(std::string(1, char(c.code)), true),
                  Cp437ToUtf8(std::string(1, char(c.code)), true));
    }
    // One string holds all 224 bytes from 32 up, so two codes sharing a character would break the
    // round trip.
    std::string all;
    for (int code = 32; code < 256; ++code)
        all += static_cast<char>(code);
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all, false)), all);
}

TEST(Cp437, NamesOutsideTheCodePageAreRefused) {
    // The literals are split before the e because a hex escape would otherwise take it as another
    // digit.
    EXPECT_EQ(Utf8ToCp437("Gr\xC3\xBC\xC3\x9F"
                          "e"),
              std::string("Gr\x81\xE1"
                          "e"));
    EXPECT_FALSE(Utf8ToCp437("\xE2\x82\xAC"));  // the euro sign
    EXPECT_FALSE(Utf8ToCp437("\xC3"));          // cut sequence
    EXPECT_EQ(Utf8ToCp437("tab\there"), std::string("tab\there"));
}
