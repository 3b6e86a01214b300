#pragma once

#include <ostream>

#include "fill/entry_fill.h"

// Counts as a failed test shows them.
inline void PrintTo(const TFillCounts& c, std::ostream* os) {
    *os << "{fields " << c.Fields << " ?" << c.Unknown << " cut " << c.Cuts << "}";
}
