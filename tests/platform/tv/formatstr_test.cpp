/*
 * Runs FormatStr over a table of format strings, parameters and expected texts, covering widths,
 * padding, hex, characters, literal percent signs and directives that have no parameter or are
 * unknown.
 */
#include "platform/tv/formatstr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(FormatStr, ReplacesDirectivesByTheirParameters) {
    const std::string name = "C:\\DWG\\FOO.DWG";
    // The odder rows set the limits. Zero padding goes after the sign, which counts towards the
    // width, so -42 in "%05d" gives "-0042". The huge width in "%99999d" is held to 255: 254
    // spaces and the digit. A directive without a parameter yields nothing, while an unknown one
    // is copied as it stands.
    struct Case {
        const char* format;
        std::vector<TFormatParam> params;
        std::string expected;
    } cases[] = {
        {"Number must be from %D to %D.", {0, 255}, "Number must be from 0 to 255."},
        {"%d drawings", {int16_t{-3}}, "-3 drawings"},
        {"%D", {INT32_MIN}, "-2147483648"},
        {"%d", {uint16_t{65535}}, "65535"},
        {"Remove %s?", {name}, "Remove C:\\DWG\\FOO.DWG?"},
        {"%s and %s", {std::string_view("one"), "two"}, "one and two"},
        {"[%5d]", {42}, "[   42]"},
        {"[%-5d]", {42}, "[42   ]"},
        {"[%05d]", {-42}, "[-0042]"},
        {"[%3s]", {"abcdef"}, "[abcdef]"},  // a width is the least, never a cut
        {"[%-4s|%4s]", {"ab", "cd"}, "[ab  |  cd]"},
        {"%x %X", {255, 0x5C62}, "ff 5C62"},
        {"%c%c", {65, 'b'}, "Ab"},
        {"100%% sure", {}, "100% sure"},
        {"no params: %d and %s.", {}, "no params:  and ."},
        {"a text for a number: %d", {"seven"}, "a text for a number: seven"},
        {"a number for a text: %s", {7}, "a number for a text: 7"},
        {"%q %5 end%", {1}, "%q %5 end%"},
        {"\x03"
         "Centred %s",
         {"\x80\xFF"},
         "\x03"
         "Centred \x80\xFF"},
        {"%99999d|", {1}, std::string(254, ' ') + "1|"},
    };
    for (const Case& c : cases) {
        // initializer_list cannot be built from a vector, so format through the same order.
        std::string result;
        switch (c.params.size()) {
            case 0:
                result = FormatStr(c.format);
                break;
            case 1:
                result = FormatStr(c.format, {c.params[0]});
                break;
            // Two parameters are the most this passes on, so a row with three needs its own case
            // here.
            default:
                result = FormatStr(c.format, {c.params[0], c.params[1]});
                break;
        }
        EXPECT_EQ(result, c.expected) << c.format;
    }
}
