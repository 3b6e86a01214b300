#pragma once

class TDrawing;

// The weed's step for one entry: refreshes its size and Updated date from its file, or asks
// whether to take it out of the catalogue when the file has gone (when its whole directory has
// gone with others, whether to take them all out). An entry whose file could not be looked at
// is kept and the user told why. Answers whether it was taken out. drawing: an entry of the
// catalogue.
bool WeedOne(TDrawing& drawing);

// Runs the weed's step once for every entry of the catalogue, in order, showing how far it
// has got; Esc stops it, keeping what was done.
void WeedCatalogue();
