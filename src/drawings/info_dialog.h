#pragma once

#include <memory>
#include <string>

#include "platform/tv/dialog.h"

class TDrawing;

// The drawing information dialog, for drawings whose slide cannot be shown: its frame, the
// labels and the OK button, titled with the drawing's full path.
std::unique_ptr<TDialog> NewInfoDialog(std::string title);
// Adds the drawing's values beside the labels.
void FillInfoDialog(TDialog& dialog, const TDrawing& drawing);
