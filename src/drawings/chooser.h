#pragma once

#include <cstdint>
#include <string>

class TDrawing;
class TView;
struct TEvent;

// Lets the user pick a catalogued drawing by its file name from a small modal list, opened on
// the entry at index initial (scrolled into view). Answers the index in the catalogue, or -1 when
// the catalogue is empty or the user cancelled. F3 opens the focused drawing and the list stays.
int16_t ChooseDrawing(int16_t initial);

// What every list of drawings (the chooser, Find, a report on the screen) shares.
//
// The status line's note on a drawing: its full path and its client.
std::string DrawingNote(const TDrawing& drawing);
// Takes the events a drawing list answers for its focused drawing (null when none): the status
// line asking for its note (cmDrawingNote) and F3 (cmOpenFocused), which asks the application
// to open the drawing. True when the event was one of them; list, the view whose HandleEvent
// asks, clears it then.
bool AnswerForFocusedDrawing(TView& list, TEvent& event, const TDrawing* focused);
// The list's focus moved: the status line shows the note of the drawing focused now.
void ShowFocusedDrawingNote();
