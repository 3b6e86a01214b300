#pragma once

#include <string_view>

namespace term {

// The state a DEC private mode report (ESC [ ? mode ; state $ y) gives for mode: 0 the
// terminal does not know it, 1 set, 2 reset, 3 always set, 4 always reset; -1 when reply is
// not that report.
int ModeReportState(std::string_view reply, int mode) noexcept;

// How Alt arrives when VESK_ALT is setting ("eight-bit", "escape"; anything else: decide),
// the terminal belongs to the xterm family (which sends eight-bit Alt until told otherwise)
// and answered modeState (ModeReportState for 1036, -1 before or without an answer).
bool EightBitAltFor(std::string_view setting, bool xtermFamily, int modeState) noexcept;

}  // namespace term
