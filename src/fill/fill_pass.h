#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fill/entry_fill.h"
#include "fill/path_rule.h"

// A drawing whose properties could not be read, and why (for the user, in the PC code page).
struct TUnreadDrawing {
    std::string Path;
    std::string Reason;
};

struct TFillResult {
    int Total = 0;     // entries in the catalogue when the pass began
    int LookedAt = 0;  // entries looked at
    int Changed = 0;   // entries that took at least one text
    TFillCounts Counts;
    int WithoutProperties = 0;  // drawings that keep none (a release before 2004, or none set)
    std::vector<TUnreadDrawing> Unread;
    bool Stopped = false;  // the user stopped the pass; what was filled stays
};

// Told after each entry; answers false to stop the pass there.
using TFillProgress = std::function<bool(const TFillResult& sofar)>;

// Fill from the drawings: for every entry of the catalogue, in its order, fills the fields that
// are empty, first by the rule for an entry that lies below top (a DOS directory as the
// catalogue spells them, "C:" for a root; unused with an empty rule), then from the drawing's
// own properties, read from its file only while a field is still empty. The catalogue is
// marked changed and its name lists take the new names; nothing is saved or told here.
[[nodiscard]] TFillResult FillFromDrawings(const TPathRule& rule, std::string_view top,
                                           const TFillProgress& progress);
