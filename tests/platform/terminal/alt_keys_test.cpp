#include "platform/terminal/alt_keys.h"

#include <gtest/gtest.h>

#include <string>

using term::EightBitAltFor;
using term::ModeReportState;

TEST(AltKeys, ModeReportsAreRead) {
    const struct {
        std::string reply;
        int state;
    } cases[] = {
        {"\x1b[?1036;1$y", 1},
        {"\x1b[?1036;2$y", 2},
        {"\x1b[?1036;0$y", 0},
        {"\x1b[?1036;4$y", 4},
        {"\x1b[?1039;1$y", -1},  // another mode
        {"\x1b[1036;1$y", -1},   // an ANSI mode's report
        {"\x1b[?1036;9$y", -1},
        {"\x1b[?1036$y", -1},
        {"\x1b[?1036;1y", -1},
        {"\x1b[?62;4c", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModeReportState(c.reply, 1036), c.state) << c.reply.substr(1);
}

// Eight-bit characters are read as Alt chords only where the terminal is sure to send them
// so: a typed a-umlaut must stay a letter in every terminal that sends Alt as ESC.
TEST(AltKeys, EightBitAltOnlyWhereTheTerminalSendsIt) {
    const struct {
        const char* what;
        const char* setting;
        bool xtermFamily;
        int state;
        bool eightBit;
    } cases[] = {
        {"xterm before its answer", "", true, -1, true},
        {"xterm took the ESC prefix", "", true, 1, false},
        {"xterm kept eight-bit Alt", "", true, 2, true},
        {"mlterm without an answer", "", true, -1, true},
        {"kitty: does not know the mode", "", false, 0, false},
        {"an unknown terminal, no answer", "", false, -1, false},
        {"a terminal that knows but refused", "", false, 2, true},
        {"always set", "", false, 3, false},
        {"the user says eight-bit", "eight-bit", false, 1, true},
        {"the user says escape", "escape", true, 2, false},
        {"an unknown setting decides as auto", "sometimes", true, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EightBitAltFor(c.setting, c.xtermFamily, c.state), c.eightBit) << c.what;
}
