#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "catalogue/drawing.h"

class TDialog;

// Counts one change the catalogue already holds; every AutoSaveEvery of them the catalogue is
// written (the user is told when that failed, and of a merge).
void CountTowardsAutoSave();

// The drawing dialog titled with the drawing's path, holding data; the caller runs and
// destroys it.
std::unique_ptr<TDialog> MakeDrawingDialog(std::string_view title, const TDrawingData& data);

// Shows the drawing dialog for the file at path with data in it. Confirmed: applies the data to
// drawing, or to a new record for path when drawing is null (the user is told when the
// catalogue refuses the new record), then counts towards the autosave.
// drawing: an entry of the catalogue, or null; it stays in the catalogue until the change is
// applied (the automatic save that follows may replace every entry).
void RunDrawingDialog(std::string_view path, TDrawingData& data, TDrawing* drawing);

// A batch of new entries (a folder added) counts as one change towards the autosave; when
// autosave is on, the catalogue is written at once. A failure is shown.
void CountBatchTowardsAutoSave();
