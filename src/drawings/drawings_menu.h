#pragma once

// The commands of the Drawings menu that the catalogue carries out itself, each the whole
// command from its first dialog to its last message.
void AddDrawing();
void EditDrawing();
void RemoveDrawing();
void AddManyDrawings();
// "Update/weed", on the General menu.
void UpdateWeed();
