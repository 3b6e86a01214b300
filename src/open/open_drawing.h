#pragma once

class TDrawing;

// Opens the drawing's file with the user's program (see open_command.h), started apart from
// VESK's terminal while VESK stays on the screen. A drawing whose file has gone, no program to
// open it with, and a program that cannot start or ends at once with an error are told.
void OpenDrawingFile(const TDrawing& drawing);

// "Open a drawing", the whole command: it picks drawings as Display does and opens each.
void OpenDrawing();
