/*
 * Checks UTF-8 encoding and decoding against fixed bytes, mostly at code points where the sequence
 * length changes, and that broken input decodes to length 0.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, EachLengthEncodesAndDecodesBack) {
    struct Case {
        char32_t cp;
        std::string bytes;
    } cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x00E9, "\xC3\xA9"},
        {0x07FF, "\xDF\xBF"},
        {0x0800, "\xE0\xA0\x80"},
        {0x2550, "\xE2\x95\x90"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        // The x in front shows that AppendUtf8 adds to the string, and makes decoding start at
        // offset 1.
        std::string out = "x";
        AppendUtf8(out, c.cp);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<uint32_t>(c.cp);
        char32_t back = 0;
        EXPECT_EQ(DecodeUtf8(out, 1, back), c.bytes.size());
        EXPECT_EQ(back, c.cp);
    }
}

TEST(Utf8, MalformedOrCutSequencesDecodeToNothing) {
    char32_t cp = 0;
    // A lone continuation byte, sequences of two, three and four bytes each lacking the last, a
    // lead byte followed by a letter, and a byte UTF-8 never uses.
    for (const std::string bad : {"\x80", "\xC3", "\xE2\x95", "\xF0\x9F\x98", "\xC3\x41", "\xFF"})
        EXPECT_EQ(DecodeUtf8(bad, 0, cp), 0u) << bad.size();
}
