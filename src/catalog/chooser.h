#pragma once

#include <cstdint>

// Lets the user pick a catalogued drawing by its file name from a small modal list, opened on
// the entry at index initial (scrolled into view). Answers the index in Drawings, or -1 when
// the catalogue is empty or the user cancelled.
int16_t ChooseDrawing(int16_t initial);
