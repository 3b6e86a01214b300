/*
 * Checks the change to UTF-8 from the encodings that drawings use: named code pages, UTF-16 and
 * the escapes of DXF text. Expected values are written as bytes, so the result does not depend on
 * the encoding of the source. Input that stands for no character must come out as U+FFFD, while an
 * escape that is not well formed stays as it was written.
 */
#include "properties/text_decoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace properties;

TEST(TextDecoding, CodePagesAsADxfNamesThem) {
    struct Case {
        const char* codePage;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"ANSI_1252", "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"ansi_1250",
         "\x8A"
         "koda",
         "\xC5\xA0koda"},
        {"ANSI_1253", "\xE1", "\xCE\xB1"},
        {"DOS437", "\x82\xDB", "\xC3\xA9\xE2\x96\x88"},
        {"ISO8859-2", "\xB1", "\xC4\x85"},
        {"ANSI_932", "\x90\x7D", "\xE5\x9B\xB3"},
        {"", "Caf\xE9", "Caf\xC3\xA9"},            // none named: ANSI_1252
        {"EBCDIC_FOO", "Caf\xE9", "Caf\xC3\xA9"},  // not known: likewise
        {"ANSI_1252", "plain ASCII", "plain ASCII"},
        {"ANSI_1252", "\x81", "\xEF\xBF\xBD"},  // a byte with no character
    };
    for (const Case& c : cases) {
        // One decoder converts the same text twice, so state left over from the first call would
        // show in the second.
        CodePageDecoder decoder(c.codePage);
        EXPECT_EQ(decoder.ToUtf8(c.bytes), c.utf8) << c.codePage << " " << c.bytes;
        EXPECT_EQ(decoder.ToUtf8(c.bytes), c.utf8) << "the second text of " << c.codePage;
    }
    EXPECT_EQ(DwgCodePageName(30), "ANSI_1252");
    EXPECT_EQ(DwgCodePageName(29), "ANSI_1251");
    // Numbers without a code page give an empty name, which the decoder treats as ANSI_1252, as in
    // the table above.
    EXPECT_EQ(DwgCodePageName(0), "");
    EXPECT_EQ(DwgCodePageName(45), "");
}

TEST(TextDecoding, Utf16AndMalformedUtf8) {
    // The lengths are given because a string made from a bare literal would end at its first NUL,
    // here after one byte.
    EXPECT_EQ(Utf16ToUtf8(std::string("P\0u\0m\0p\0", 8)), "Pump");
    EXPECT_EQ(Utf16ToUtf8(std::string("a\0\0\0b\0", 6)), "a");  // up to the NUL
    // The units are D83D and DD27, low byte first; as a surrogate pair they make the one character
    // U+1F527.
    EXPECT_EQ(Utf16ToUtf8(std::string("\x3D\xD8\x27\xDD", 4)), "\xF0\x9F\x94\xA7");
    // A high surrogate without its partner is replaced by itself, and the unit after it is still
    // read. The literal is split because the a would otherwise be taken as a further hexadecimal
    // digit.
    EXPECT_EQ(Utf16ToUtf8(std::string("\x3D\xD8"
                                      "a\0",
                                      4)),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(Utf16ToUtf8(std::string("\x27\xDD", 2)), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::string("a\0b", 3)), "a");  // an odd byte at the end

    EXPECT_EQ(ValidUtf8("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
    // Each byte of a malformed sequence gets a replacement of its own: two here, three for the
    // surrogate, and two for the sequence cut off at the end.
    EXPECT_EQ(ValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
    EXPECT_EQ(ValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(ValidUtf8("\xF4\x90\x80\x80"),  // past U+10FFFF
              replacement + replacement + replacement + replacement);
    EXPECT_EQ(ValidUtf8("cut \xE2\x82"), "cut \xEF\xBF\xBD\xEF\xBF\xBD");
}

// The digit after \M+ picks the code page and the next four are the two bytes: 1907D gives the
// same character as 90 7D under ANSI_932 above. After a caret, J and M give the control characters
// 10 and 13 and a blank gives the caret itself.
TEST(TextDecoding, DxfEscapes) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"\\U+00E9t\\U+00e9", "\xC3\xA9t\xC3\xA9"},
        {"\\U+D800", "\xEF\xBF\xBD"},
        {"\\U+12", "\\U+12"},      // too short: kept
        {"\\U+12G4", "\\U+12G4"},  // not hexadecimal: kept
        {"\\M+1907D", "\xE5\x9B\xB3"},
        {"\\M+2B9CF", "\xE5\x9C\x96"},  // 圖 in code page 950
        {"\\M+9907D", "\\M+9907D"},     // no such code page: kept
        {"a^Jb^Mc^ d^x", "a\nb\rc^d^x"},
        {"^", "^"},
        {"\\P stays", "\\P stays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnescapeDxfText(c.text), c.expected) << c.text;
}

}  // namespace
