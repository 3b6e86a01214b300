#include "platform/terminal/color_choice.h"

#include <gtest/gtest.h>

#include <string>

using term::TColorMode;

namespace {

term::TColorFacts Facts(const char* term, int terminfoColors) {
    term::TColorFacts facts;
    facts.Term = term;
    facts.TerminfoColors = terminfoColors;
    return facts;
}

}  // namespace

// Direct colour where the terminal says or is known to take it, else the nearest of 256 where
// terminfo has them, else the sixteen or eight as before; VESK_COLORS overrides all. Each choice
// says why, for the terminal report.
TEST(ColorChoice, EachTerminalGetsTheBestItTakes) {
    const auto with = [](term::TColorFacts facts, auto change) {
        change(facts);
        return facts;
    };
    const struct {
        const char* what;
        term::TColorFacts facts;
        TColorMode mode;
        const char* reason;  // a part of it
    } cases[] = {
        {"COLORTERM",
         with(Facts("xterm-256color", 256), [](auto& f) { f.ColorTerm = "truecolor"; }),
         TColorMode::Direct, "COLORTERM=truecolor"},
        {"COLORTERM 24bit", with(Facts("screen", 8), [](auto& f) { f.ColorTerm = "24bit"; }),
         TColorMode::Direct, "COLORTERM=24bit"},
        {"terminfo RGB",
         with(Facts("xterm-direct", 16777216), [](auto& f) { f.TerminfoDirect = true; }),
         TColorMode::Direct, "TERM=xterm-direct has RGB or Tc"},
        {"xterm as TERM=xterm",
         with(Facts("xterm", 8),
              [](auto& f) {
                  f.KnownDirect = "xterm (XTERM_VERSION)";
                  f.KnownBright = true;
              }),
         TColorMode::Direct, "xterm (XTERM_VERSION)"},
        {"a known terminal whose TERM has no colours",
         with(Facts("vt220", 2), [](auto& f) { f.KnownDirect = "xterm (XTERM_VERSION)"; }),
         TColorMode::Mono, "2 colours"},
        {"256 colours", Facts("tmux-256color", 256), TColorMode::Colors256, "has 256 colours"},
        {"sixteen", Facts("rxvt", 16), TColorMode::Colors16, "has 16 colours"},
        {"eight raised to sixteen", with(Facts("screen", 8), [](auto& f) { f.KnownBright = true; }),
         TColorMode::Colors16, "known to have its own bright colours"},
        {"eight", Facts("linux", 8), TColorMode::Colors8, "has 8 colours"},
        {"no count", Facts("vt100", -1), TColorMode::Colors8, "the usual ANSI eight"},
        {"dumb", Facts("dumb", -1), TColorMode::Mono, "no colours"},
        {"by hand: 16",
         with(Facts("xterm-direct", 16777216),
              [](auto& f) {
                  f.TerminfoDirect = true;
                  f.Setting = "16";
              }),
         TColorMode::Colors16, "VESK_COLORS=16"},
        {"by hand: 256", with(Facts("linux", 8), [](auto& f) { f.Setting = "256"; }),
         TColorMode::Colors256, "VESK_COLORS=256"},
        {"by hand: direct", with(Facts("vt100", -1), [](auto& f) { f.Setting = "direct"; }),
         TColorMode::Direct, "VESK_COLORS=direct"},
        {"a setting it does not know",
         with(Facts("xterm-256color", 256), [](auto& f) { f.Setting = "lots"; }),
         TColorMode::Colors256, "VESK_COLORS=lots is not 16, 256 or direct"},
    };
    for (const auto& c : cases) {
        const term::TColorChoice choice = term::ChooseColors(c.facts);
        EXPECT_EQ(term::ColorModeName(choice.Mode), term::ColorModeName(c.mode)) << c.what;
        EXPECT_NE(choice.Reason.find(c.reason), std::string::npos)
            << c.what << ": " << choice.Reason;
    }
}

// The cube and the greys only: the first sixteen are the terminal's own palette again.
TEST(ColorChoice, TheNearestOfTheTwoHundredAndFiftySix) {
    const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                              240, 63, 83, 87, 203, 207, 227, 231};
    for (int pc = 0; pc < 16; ++pc)
        EXPECT_EQ(term::Nearest256(static_cast<uint8_t>(pc)), expected[pc]) << "PC colour " << pc;
}
