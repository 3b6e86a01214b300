#pragma once

class TDrawing;

// Opens the drawing's file with the user's program (see open_command.h), started apart from
// VESK's terminal while VESK stays on the screen. A drawing whose file has gone, no program to
// open it with, and a program that cannot start or ends at once with an error are told.
void OpenDrawingFile(const TDrawing& drawing);

// OpenDrawing(), the menu command, is declared with the other menu procedures: it picks
// drawings as Display does and opens each.
