#pragma once

#include "platform/tv/view.h"

class TWindow;

// A window's border with its title, number and icons; it moves the window when dragged.
class TFrame : public TView {
  public:
    explicit TFrame(const TRect& bounds);
    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(uint16_t state, bool enable) override;

    // Where the close icon stands on the top row.
    static constexpr int CloseIconX = 2;

  private:
    TWindow* Window() const;
    // Follows the mouse over an icon at x; true when it was released on it.
    bool TrackIcon(TEvent& event, int x);
};
