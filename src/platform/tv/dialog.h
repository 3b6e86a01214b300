#pragma once

#include "platform/tv/window.h"

// A grey window for modal questions: Esc cancels, Enter presses the default button, and the
// standard answers end a modal run.
class TDialog : public TWindow {
  public:
    TDialog(const TRect& bounds, std::string title);

    void HandleEvent(TEvent& event) override;
    TPalette GetPalette() const override;
    bool Valid(uint16_t command) override;
};
