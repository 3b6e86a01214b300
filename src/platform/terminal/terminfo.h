#pragma once

#include <string>

// What terminfo says of $TERM. Outside namespace term: ncurses declares a struct of that name.
struct TTerminfoFacts {
    bool Found = false;  // there is an entry
    int Colors = -1;     // -1: no such field
    bool CursorAddressing = false;
    bool DirectColor = false;  // RGB (ncurses' direct-colour entries) or Tc (tmux's)
    // The line-drawing set: pairs of the VT100 character and the one this terminal shows it
    // with, and the sequences that switch to it and back (all empty when it has none).
    std::string LineDrawingPairs;
    std::string LineDrawingOn;
    std::string LineDrawingOff;
    std::string LineDrawingEnable;  // sent once before the set is used (enacs)
};

TTerminfoFacts ReadTerminfo() noexcept;
