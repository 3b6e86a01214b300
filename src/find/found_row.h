#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "find/find_index.h"

class TDrawing;

// Where the find shows in a row of Find's list: from the character At, Length characters
// (none when Length is 0).
struct TMarked {
    size_t At = 0;
    size_t Length = 0;
};

// One column: text fitted to width, the end of a cut text marked with TListViewer's CutMark.
// Where the find lies beyond the width, the text is shown from shortly before it and its cut
// start is marked with CutStartMark; mark takes where the find shows in the column. Width is
// three or more.
inline constexpr char CutStartMark = '\xAE';  // "«" in the PC code page
std::string FoundColumn(std::string_view text, size_t width, std::optional<TMarked> find,
                        TMarked& mark);

// A drawing's row of Find's list: number (5 columns and a blank), path (34), client (17) and
// product (17), each column apart by a blank. Where the find lies in the salesman or the
// comments, they stand in the product's place, so that every row shows what was found; marked
// takes where the find shows in the row.
std::string FoundRow(const TDrawing& drawing, std::optional<TFindMatch> match, TMarked& marked);
