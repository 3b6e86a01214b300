#pragma once

#include <string>

#include "platform/tv/group.h"

class TFrame;

// Window flags.
inline constexpr uint8_t wfMove = 0x01;
inline constexpr uint8_t wfGrow = 0x02;
inline constexpr uint8_t wfClose = 0x04;
inline constexpr uint8_t wfZoom = 0x08;

// Window numbers: 0 shows none.
inline constexpr int16_t wnNoNumber = 0;

// Window colour schemes.
enum TWindowPalette : uint8_t { wpBlueWindow, wpCyanWindow, wpGrayWindow };

// A framed, titled group with a shadow, which can be moved, closed and zoomed as its flags say.
class TWindow : public TGroup {
  public:
    TWindow(const TRect& bounds, std::string title, int16_t number);

    void HandleEvent(TEvent& event) override;
    TPalette GetPalette() const override;
    void SetState(uint16_t state, bool enable) override;
    void SizeLimits(TPoint& min, TPoint& max) override;

    // Asks Valid(cmClose) and, when it agrees, destroys the window later (deferred destroy).
    virtual void Close();
    virtual void Zoom();

    uint8_t Flags = wfMove | wfGrow | wfClose | wfZoom;
    std::string Title;
    int16_t Number;
    TWindowPalette Palette = wpBlueWindow;
    TRect ZoomRect;
    TFrame* Frame;  // owned by this window as its first subview
};
