#pragma once

#include "platform/tv/group.h"

// The pattern behind the windows.
class TBackground : public TView {
  public:
    TBackground(const TRect& bounds, char pattern);
    void Draw() override;
    TPalette GetPalette() const override;

    char Pattern;
};

// The area between the menu bar and the status line, holding the background and the windows.
class TDeskTop : public TGroup {
  public:
    explicit TDeskTop(const TRect& bounds);
    void HandleEvent(TEvent& event) override;

    static constexpr char DefaultPattern = '\xB0';
    TBackground* Background;  // owned by this desktop as its first subview
};
