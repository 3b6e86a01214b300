/*
 * Picks how the PC's sixteen colours are sent to a terminal and says why. ChooseColors weighs the
 * facts in a fixed order, and the first that settles the matter ends the search; ColorCountFor and
 * ColorModeFor serve its last steps, when only a number of colours is left to go by. Nearest256
 * stands apart from that choice: it reads a table built at compile time, so nothing is searched at
 * run time.
 */
#include "platform/terminal/color_choice.h"

#include <limits>

namespace term {
namespace {

constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// index must be 16 to 255. The greys begin at 232; below them blue changes fastest and red
// slowest. Index 130 gives n = 114: red level 3 (175), green level 1 (95), blue level 0, which is
// the entry brown (170, 85, 0) gets.
constexpr TRgb Palette256(int index) {
    if (index >= 232) {
        const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    const int n = index - 16;
    return {kCubeLevels[n / 36], kCubeLevels[(n / 6) % 6], kCubeLevels[n % 6]};
}

constexpr int Distance(TRgb a, TRgb b) {
    const int r = a.R - b.R;
    const int g = a.G - b.G;
    const int bl = a.B - b.B;
    return r * r + g * g + bl * bl;
}

constexpr std::array<uint8_t, 16> BuildNearest() {
    std::array<uint8_t, 16> nearest{};
    for (size_t c = 0; c < kPcColors.size(); ++c) {
        int best = std::numeric_limits<int>::max();
        for (int index = 16; index < 256; ++index) {
            const int distance = Distance(kPcColors[c], Palette256(index));
            // The strict test keeps the lowest index on a tie. Light grey (170, 170, 170) ends at
            // 248, grey 168 with distance 12, not at the cube's 175 with distance 75.
            if (distance < best) {
                best = distance;
                nearest[c] = static_cast<uint8_t>(index);
            }
        }
    }
    return nearest;
}
constexpr std::array<uint8_t, 16> kNearest256 = BuildNearest();

TColorMode FromSetting(std::string_view setting, bool& known) {
    known = true;
    if (setting == "16")
        return TColorMode::Colors16;
    if (setting == "256")
        return TColorMode::Colors256;
    if (setting == "direct")
        return TColorMode::Direct;
    // The mode returned with known false is only a filler, so the caller must test known first.
    known = false;
    return TColorMode::Colors8;
}

std::string Quoted(std::string_view text) {
    return text.empty() ? std::string("unset") : std::string(text);
}

}  // namespace

uint8_t Nearest256(uint8_t pc) noexcept {
    return kNearest256[pc & 0x0F];
}

std::string_view ColorModeName(TColorMode mode) noexcept {
    switch (mode) {
        case TColorMode::Mono:
            return "none";
        case TColorMode::Colors8:
            return "8";
        case TColorMode::Colors16:
            return "16";
        case TColorMode::Colors256:
            return "256";
        case TColorMode::Direct:
            return "direct";
    }
    return "?";
}

TColorMode ColorModeFor(int colors) noexcept {
    if (colors >= 16)
        return TColorMode::Colors16;
    if (colors >= 8)
        return TColorMode::Colors8;
    return TColorMode::Mono;
}

int ColorCountFor(std::string_view term, std::string_view colorTerm, int terminfoColors,
                  bool knownBright) noexcept {
    if (colorTerm == "truecolor" || colorTerm == "24bit")
        return 256;
    if (term.empty() || term == "dumb")
        return 2;
    const int colors = terminfoColors < 0 ? 8 : terminfoColors;
    // Only a count of exactly 8 is raised. A missing count has become 8 by now and is raised too,
    // while 256 stays as it is.
    return knownBright && colors == 8 ? 16 : colors;
}

TColorChoice ChooseColors(const TColorFacts& facts) {
    bool known = false;
    const TColorMode chosen = FromSetting(facts.Setting, known);
    if (known)
        return {chosen, "VESK_COLORS=" + std::string(facts.Setting)};
    // A setting that is not understood does not stop the choice, but each reason below ends with
    // this note, so the report shows what happened to it.
    std::string unknown;
    if (!facts.Setting.empty())
        unknown = " (VESK_COLORS=" + std::string(facts.Setting) + " is not 16, 256 or direct)";

    if (facts.ColorTerm == "truecolor" || facts.ColorTerm == "24bit")
        return {TColorMode::Direct, "COLORTERM=" + std::string(facts.ColorTerm) + unknown};
    const std::string entry = "terminfo's entry for TERM=" + Quoted(facts.Term);
    if (facts.TerminfoDirect)
        return {TColorMode::Direct, entry + " has RGB or Tc" + unknown};
    // COLORTERM's promise has already returned above, so the count rests on TERM and terminfo
    // here. It is 2 for an empty or dumb TERM, which keeps KnownDirect from applying.
    const int count =
        ColorCountFor(facts.Term, facts.ColorTerm, facts.TerminfoColors, facts.KnownBright);
    // A terminal whose TERM says it has no colours is taken at its word.
    if (!facts.KnownDirect.empty() && count >= 8)
        return {TColorMode::Direct, "the terminal is " + facts.KnownDirect + unknown};
    if (count >= 256)
        return {TColorMode::Colors256,
                entry + " has " + std::to_string(count) + " colours" + unknown};
    const TColorMode mode = ColorModeFor(count);
    // The count does not tell where it came from (16 may be terminfo's own or a raised 8), so the
    // facts are looked at again for the wording.
    std::string reason;
    if (facts.Term.empty() || facts.Term == "dumb")
        reason = "TERM=" + Quoted(facts.Term) + " has no colours";
    else if (facts.KnownBright && facts.TerminfoColors < 16 && count == 16)
        reason = entry + " says " +
                 std::to_string(facts.TerminfoColors < 0 ? 8 : facts.TerminfoColors) +
                 ", the terminal is known to have its own bright colours";
    else if (facts.TerminfoColors < 0)
        reason = entry + " gives no count: the usual ANSI eight";
    else
        reason = entry + " has " + std::to_string(count) + " colours";
    return {mode, reason + unknown};
}

}  // namespace term
