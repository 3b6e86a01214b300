/*
 * Parses a terminal's mode report into a small state number, then weighs that number with a
 * setting and the terminal's family to tell whether Alt arrives as a set eighth bit.
 */
#include "platform/terminal/alt_keys.h"

#include <charconv>

namespace term {

int ModeReportState(std::string_view reply, int mode) noexcept {
    constexpr std::string_view kIntro = "\x1b[?";
    constexpr std::string_view kFinal = "$y";
    if (!reply.starts_with(kIntro) || !reply.ends_with(kFinal))
        return -1;
    reply = reply.substr(kIntro.size(), reply.size() - kIntro.size() - kFinal.size());
    int reported = 0;
    int state = 0;
    const char* end = reply.data() + reply.size();
    auto [next, error] = std::from_chars(reply.data(), end, reported);
    if (error != std::errc() || next == end || *next != ';' || reported != mode)
        return -1;
    auto [last, stateError] = std::from_chars(next + 1, end, state);
    // Reaching end refuses trailing text, and the sign test matters because from_chars accepts a
    // minus. ESC [ ? 1036 ; 2 $ y gives 2 for mode 1036.
    if (stateError != std::errc() || last != end || state < 0 || state > 4)
        return -1;
    return state;
}

bool EightBitAltFor(std::string_view setting, bool xtermFamily, int modeState) noexcept {
    if (setting == "eight-bit")
        return true;
    if (setting == "escape")
        return false;
    if (modeState == 1 || modeState == 3)
        return false;
    // It knows the mode yet keeps it off: it sends Alt in the eighth bit.
    if (modeState == 2 || modeState == 4)
        return true;
    // State 0 gives false even for xterm.
    return modeState < 0 && xtermFamily;
}

}  // namespace term
