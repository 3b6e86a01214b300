/*
 * Checks the reader of the R2004 compression, its header masking and its checksum against
 * hand-made data. Small builders put opcode bytes and literal runs together into streams, and
 * DecompressR2004 must turn each into known text or refuse it. A round trip through the tests' own
 * compressor then covers longer and more varied texts than can be written by hand. The last tests
 * compare the header sequence and the checksum with bytes and sums worked out here, apart from the
 * code under test.
 */
#include "properties/r2004_codec.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "property_support.h"

namespace {

using properties::DecompressR2004;
using properties_test::CompressR2004;

// Takes ints so that values such as 0xF0 can stand in a braced list, where a signed char would
// make them a narrowing error. Zero bytes are kept, since the string is built by appending.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

// A literal run as it opens a stream: its count (4-18 in one byte, more after a 0), its bytes.
std::string LiteralRun(const std::string& literals) {
    // The short form stores the size less 3, so 4 bytes give 0x01 and 18 give 0x0F. Callers must
    // pass at least 4 bytes: 3 would give 0, which opens the long form instead.
    if (literals.size() <= 18)
        return Bytes({static_cast<int>(literals.size() - 3)}) + literals;
    // In the long form each further zero byte adds 255 and the first non-zero byte ends the count.
    // For 300 bytes the count is 282, written 0, 0, 27, as 18 + 255 + 27 = 300. The loop stops at
    // 255 or less and so leaves at least 1, which keeps the last byte from being taken for one
    // more zero.
    std::string out = Bytes({0});
    size_t count = literals.size() - 18;
    for (; count > 255; count -= 255)
        out += '\0';
    return out + static_cast<char>(count) + literals;
}

const std::string kAbcd = "abcd";
// 0x4000 bytes, so that a match may reach back past the two-byte offsets' 0x3FFF.
const std::string kFar = "0123456789" + std::string(0x4000 - 10, '.');

// Each opcode of the compression, written by hand, with what it gives.
TEST(R2004Decompression, EachOpcodeGivesItsBytes) {
    struct Case {
        const char* what;
        std::string stream;
        // The lengths and offsets can be worked out from the opcode bytes. In 0x4C 0x00 the high
        // digit less 1 gives 3 bytes, and bits 2 and 3 give 3, meaning 4 back. In 0x5E the low two
        // bits add two literals after the match. In 0x23 0x0C 0x00 the length is 0x23 - 0x1E = 5,
        // and 0x0C >> 2 = 3 again means 4 back.
        std::string expected;
    } cases[] = {
        {"nothing at all", Bytes({0x11}), ""},
        {"a literal run of 4", LiteralRun(kAbcd) + Bytes({0x11}), kAbcd},
        {"a long literal run (0, then a count)", LiteralRun(std::string(20, 'z')) + Bytes({0x11}),
         std::string(20, 'z')},
        {"a literal run counted past 255", LiteralRun(std::string(300, 'q')) + Bytes({0x11}),
         std::string(300, 'q')},
        {"0x40-0xFF: 3 bytes from 4 back", LiteralRun(kAbcd) + Bytes({0x4C, 0x00, 0x11}),
         "abcdabc"},
        {"0x40-0xFF with two literals after",
         LiteralRun(kAbcd) + Bytes({0x5E, 0x00}) + "XY" + Bytes({0x11}), "abcdabcdXY"},
        {"0x40-0xFF overlapping what it makes", LiteralRun(kAbcd) + Bytes({0xF0, 0x00, 0x11}),
         kAbcd + std::string(14, 'd')},
        {"0x40-0xFF with the offset's high bits in the second byte",
         LiteralRun(std::string(8, '-') + "AB") + Bytes({0x40, 0x02, 0x11}), "--------AB---"},
        {"0x21-0x3F: 5 bytes from 4 back", LiteralRun(kAbcd) + Bytes({0x23, 0x0C, 0x00, 0x11}),
         "abcdabcda"},
        {"0x20: a long match", LiteralRun(kAbcd) + Bytes({0x20, 0x03, 0x00, 0x00, 0x11}),
         kAbcd + std::string(36, 'd')},
        {"a literal run after a match",
         LiteralRun(kAbcd) + Bytes({0x4C, 0x00, 0x02}) + "12345" + Bytes({0x11}), "abcdabc12345"},
        {"0x12-0x1F: 4 bytes from 0x4000 back", LiteralRun(kFar) + Bytes({0x12, 0x00, 0x00, 0x11}),
         kFar + "0123"},
        {"0x10: a long match from 0x4000 back",
         LiteralRun(kFar) + Bytes({0x10, 0x01, 0x01, 0x00}) + "!" + Bytes({0x11}),
         kFar + "0123456789!"},
    };
    for (const Case& c : cases) {
        // The limit of 65536 lies well above the longest result, 0x4000 + 11 bytes, so no case
        // here can fail for its size.
        const auto out = DecompressR2004(c.stream, 1 << 16);
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(*out, c.expected) << c.what;
    }
}

// Each stream breaks one rule of the format. The opcode 0x4C 0x01 asks for 8 back when 4 bytes
// exist; 0x05 announces 8 literals and 3 follow; after a match that brought its own literal, 0x05
// cannot open another run. The size limit counts literals and matches alike: 0xF0 would bring 4
// bytes to 18 with 10 allowed, and 5000 zero bytes count far past 1000.
TEST(R2004Decompression, ADamagedStreamGivesNothing) {
    struct Case {
        const char* what;
        std::string stream;
        size_t maxSize;
    } cases[] = {
        {"empty", "", 100},
        {"no end mark", LiteralRun(kAbcd), 100},
        {"a literal run cut short", Bytes({0x05}) + "abc", 100},
        {"a long count that never ends", Bytes({0x00, 0x00, 0x00}), 100},
        {"a match reaching before the start", LiteralRun(kAbcd) + Bytes({0x4C, 0x01, 0x11}), 100},
        {"a match with nothing before it", Bytes({0x4C, 0x00, 0x11}), 100},
        {"a far match reaching before the start",
         LiteralRun(kAbcd) + Bytes({0x12, 0x00, 0x00, 0x11}), 100},
        {"a match cut short", LiteralRun(kAbcd) + Bytes({0x23, 0x0C}), 100},
        {"a literal-run opcode where a match must stand",
         LiteralRun(kAbcd) + Bytes({0x4D, 0x00}) + "x" + Bytes({0x05, 0x11}), 100},
        {"more than it may give, by a literal run",
         LiteralRun(std::string(20, 'z')) + Bytes({0x11}), 19},
        {"more than it may give, by a match", LiteralRun(kAbcd) + Bytes({0xF0, 0x00, 0x11}), 10},
        {"a long count beyond any size", Bytes({0x00}) + std::string(5000, '\0') + "\x01", 1000},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(DecompressR2004(c.stream, c.maxSize)) << c.what;
}

// The tests' compressor (which makes the fuzz seeds and the made drawings) and the reader agree
// on every kind of text, near and far.
TEST(R2004Decompression, GivesBackWhatTheTestsCompressorMade) {
    // Words drawn at random from a few, with a stray byte now and then.
    const char* words[] = {"pump ", "valve ", "flange ", "P-101 ", "drawing ", "\x84\xE9"};
    std::string mixed;
    // A fixed seed gives the same text on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    uint32_t seed = 7;
    while (mixed.size() < 40000) {
        seed = seed * 1103515245u + 12345u;
        // The choice is made from the higher bits, because the low bits of such a generator repeat
        // after a short period.
        mixed += words[(seed >> 16) % std::size(words)];
        if ((seed >> 24) % 16 == 0)
            mixed += static_cast<char>(seed >> 8);
    }
    // A run met again only from further back than two-byte offsets reach.
    std::string far = "WXYZ1234";
    // The filling is lower-case letters alone, so the capitals and digits of the opening run
    // cannot turn up in it. The first copy added at the end therefore lies 0x5000 bytes after its
    // source, past 0x3FFF, while the second can be matched from 8 back.
    while (far.size() < 0x5000) {
        seed = seed * 1103515245u + 12345u;
        far += static_cast<char>('a' + (seed >> 16) % 26);
    }
    far += "WXYZ1234WXYZ1234";
    const std::string cases[] = {
        far,
        "abcd",
        "abcdabcdabcdabcdabcd",
        std::string(5000, 'x'),
        "The title of a drawing, the title of a drawing, and its subject.",
        kFar + "0123456789" + std::string(50, '.') + "0123",
        mixed,
    };
    for (const std::string& text : cases) {
        const std::string stream = CompressR2004(text);
        // The limit is the exact size of the text, so a result that just fills it must still be
        // accepted.
        const auto out = DecompressR2004(stream, text.size());
        ASSERT_TRUE(out) << text.substr(0, 40);
        EXPECT_EQ(*out, text) << text.substr(0, 40);
        // Short texts may gain nothing from compression. For the longer ones a smaller stream
        // shows that matches were used, which a compressor writing literals alone would not
        // achieve.
        if (text.size() > 100) {
            EXPECT_LT(stream.size(), text.size()) << "nothing was matched";
        }
    }
}

// The sequence's first bytes are published beside the format's descriptions.
TEST(R2004Coding, TheHeaderIsXoredWithTheKnownSequence) {
    // A byte XORed with zero is unchanged, so a header of zeros gives back the sequence itself.
    const std::string sequence = properties::XorR2004Header(std::string(0x6C, '\0'));
    EXPECT_EQ(sequence.substr(0, 16), Bytes({0x29, 0x23, 0xBE, 0x84, 0xE1, 0x6C, 0xD6, 0xAE, 0x52,
                                             0x90, 0x49, 0xF1, 0xF1, 0xBB, 0xE9, 0xEB}));
    // The length 12 keeps the NUL inside the literal, and 12 + 0x60 makes the same 0x6C bytes as
    // above. Applying the XOR twice must cancel it, so one function serves for both directions.
    const std::string header = std::string("AcFssFcAJMB\0", 12) + std::string(0x60, '\x5A');
    EXPECT_EQ(properties::XorR2004Header(properties::XorR2004Header(header)), header);
}

TEST(R2004Coding, TheChecksumIsTwoSumsModulo65521) {
    EXPECT_EQ(properties::R2004Checksum(0, ""), 0u);
    EXPECT_EQ(properties::R2004Checksum(0, "a"), (97u << 16) | 97u);
    // The low half is the sum of the bytes, 97 + 98 = 195; the high half adds up that sum after
    // each byte, 97 + 195 = 292. Both start from the seed, here 0.
    EXPECT_EQ(properties::R2004Checksum(0, "ab"), ((97u + 97u + 98u) << 16) | (97u + 98u));
    // A seed carries on a sum made in parts.
    EXPECT_EQ(properties::R2004Checksum(properties::R2004Checksum(0, "ab"), "cd"),
              properties::R2004Checksum(0, "abcd"));
    // Long enough to be reduced on the way: 0xFF sums wrap at 65521.
    const std::string ones(100000, '\xFF');
    // This plain version reduces after each byte, so it cannot overflow. Unreduced, the second sum
    // would reach about 1.3 million million, far more than 32 bits hold.
    uint64_t sum1 = 0, sum2 = 0;
    for (size_t i = 0; i < ones.size(); ++i) {
        sum1 = (sum1 + 0xFF) % 0xFFF1;
        sum2 = (sum2 + sum1) % 0xFFF1;
    }
    EXPECT_EQ(properties::R2004Checksum(0, ones), static_cast<uint32_t>(sum2 << 16 | sum1));
}

}  // namespace
