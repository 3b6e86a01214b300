#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

// How the PC's sixteen colours reach the terminal: not at all, as the ANSI eight (bright as
// bold), as the terminal's own sixteen (its palette decides how they look), as the nearest of
// the 256-colour palette, or as the PC's exact values (direct colour).
enum class TColorMode { Mono, Colors8, Colors16, Colors256, Direct };

// The mode's name as VESK_COLORS and the terminal report spell it.
std::string_view ColorModeName(TColorMode mode) noexcept;

// The mode for a terminal that reports this many colours (terminfo "colors"; -1 unknown), of
// the sixteen-colour kinds at most.
TColorMode ColorModeFor(int colors) noexcept;

// How many colours a terminal shows: COLORTERM's promise, else terminfo's count for TERM (-1
// without an entry: the usual ANSI eight), raised to sixteen where the terminal is one known
// to have its own bright colours (xterm and mlterm say so only in their environment).
int ColorCountFor(std::string_view term, std::string_view colorTerm, int terminfoColors,
                  bool knownBright) noexcept;

// What the choice of colours goes by.
struct TColorFacts {
    std::string_view Setting;  // VESK_COLORS: "16", "256", "direct"; anything else: decide
    std::string_view Term;
    std::string_view ColorTerm;
    int TerminfoColors = -1;
    bool TerminfoDirect = false;  // terminfo's RGB or Tc
    // The terminal, where it is one known to take direct colour, as its environment names it
    // ("xterm (XTERM_VERSION)"); empty otherwise and behind a multiplexer.
    std::string KnownDirect;
    bool KnownBright = false;
};

struct TColorChoice {
    TColorMode Mode = TColorMode::Colors8;
    std::string Reason;  // for the terminal report: what decided it
};

// Direct colour where the terminal says or is known to take it, else the nearest of 256 where
// terminfo has them, else the terminal's own sixteen or eight; VESK_COLORS decides by hand.
TColorChoice ChooseColors(const TColorFacts& facts);

struct TRgb {
    uint8_t R, G, B;
    friend constexpr bool operator==(TRgb, TRgb) = default;
};
// The PC's sixteen colours, in its own order (blue in bit 0, red in bit 2, bright in bit 3).
inline constexpr std::array<TRgb, 16> kPcColors = {{{0, 0, 0},
                                                    {0, 0, 170},
                                                    {0, 170, 0},
                                                    {0, 170, 170},
                                                    {170, 0, 0},
                                                    {170, 0, 170},
                                                    {170, 85, 0},
                                                    {170, 170, 170},
                                                    {85, 85, 85},
                                                    {85, 85, 255},
                                                    {85, 255, 85},
                                                    {85, 255, 255},
                                                    {255, 85, 85},
                                                    {255, 85, 255},
                                                    {255, 255, 85},
                                                    {255, 255, 255}}};
// The entry of the 256-colour palette (16..255: the colour cube and the greys, which terminals
// do not redefine as they do the first sixteen) nearest to PC colour pc.
uint8_t Nearest256(uint8_t pc) noexcept;

}  // namespace term
