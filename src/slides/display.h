#pragma once

#include <cstdint>
#include <functional>

class TDrawing;

// Picks a drawing of the catalogue, the given index focused first: its index, or -1 when the
// catalogue is empty or the user cancelled.
using DrawingChooser = std::function<int16_t(int16_t initial)>;

// The display command's loop: each drawing chosen is shown, its slide in graphics or its facts
// in the information dialog, and the chooser comes back on it, until the chooser answers -1.
void DisplayDrawingLoop(const DrawingChooser& choose);

// One drawing: its slide when one can be shown, else the preview inside its file, else (or when
// both fail on the way) the information dialog.
void ShowDrawing(const TDrawing& drawing);

// "Display a drawing", the whole command: the chooser, then DisplayDrawingLoop.
void DisplayDrawing();
