/*
 * Checks that Printable keeps plain ASCII and spells out control bytes and bytes beyond ASCII.
 */
#include "text/printable.h"

#include <gtest/gtest.h>

#include <string>

TEST(Printable, ControlBytesAndBytesBeyondAsciiAreSpelledOut) {
    // The explicit length 4 keeps the leading NUL, where a C string would end.
    struct Case {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain text", "plain text"},
        {"\x1b[?63;1c", "ESC[?63;1c"},
        {std::string("\0\r\n\x7f", 4), "^@^M^J^?"},
        {"Caf\xc3\xa9", "Caf\\xC3\\xA9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Printable(c.bytes), c.shown);
}
