#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/tv/view.h"

// The number of drawings at the top right, over the menu bar.
class TDrawingCountView : public TView {
  public:
    explicit TDrawingCountView(const TRect& bounds) : TView(bounds), width_(bounds.Width()) {}
    void Draw() override;
    void CalcBounds(TRect& bounds, TPoint delta) override;
    // Redraws only when the number of drawings changed.
    void Update();

    uint16_t Count = 0;

  private:
    int width_;
};

// The time of day at the bottom right, over the status line.
class TClockView : public TView {
  public:
    explicit TClockView(const TRect& bounds) : TView(bounds), width_(bounds.Width()) {}
    void Draw() override;
    void CalcBounds(TRect& bounds, TPoint delta) override;
    virtual std::string FormatTime(int hour, int minute, int second);
    // Redraws when the second changed since the time last drawn.
    virtual void Update();
    // The second has changed since the time last drawn.
    bool SecondChanged() const;

    uint8_t Refresh = 1;
    // Year, month, day, hour, minute, second; all bits set until the first time is drawn.
    std::array<uint16_t, 6> LastTime{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::string TimeText;

  private:
    int width_;
};
