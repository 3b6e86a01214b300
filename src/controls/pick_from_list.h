#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TStringCollection;

// Shows list (not owned, at least one entry) in a modal list dialog width + 5 columns wide and
// tall enough for every entry up to 19 at a time, fitted to the desktop, with the entry at
// index focused (the last one for an index past the end). Accepted: index becomes the focused
// entry and its text is the answer. Cancelled: the empty text, and index stays as it was.
std::string PickFromList(TStringCollection& list, uint8_t width, uint16_t helpCtx,
                         std::string_view title, int16_t& index);
