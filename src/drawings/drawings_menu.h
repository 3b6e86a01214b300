#pragma once

// The commands of the Drawings menu that the catalogue carries out itself, each the whole
// command from its first dialog to its last message.
void AddDrawing();
void EditDrawing();
void RemoveDrawing();
void AddManyDrawings();
// Fills the empty fields of every entry from its drawing's properties (and a path rule).
void FillFromTheDrawings();
// "Update/weed", on the General menu.
void UpdateWeed();
