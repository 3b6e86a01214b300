#pragma once

#include "platform/tv/view.h"

// Parts of a scroll bar (as ScrollStep and the mouse see them).
inline constexpr int sbLeftArrow = 0;
inline constexpr int sbRightArrow = 1;
inline constexpr int sbPageLeft = 2;
inline constexpr int sbPageRight = 3;
inline constexpr int sbUpArrow = 4;
inline constexpr int sbDownArrow = 5;
inline constexpr int sbPageUp = 6;
inline constexpr int sbPageDown = 7;
inline constexpr int sbIndicator = 8;

// A bar with arrows at its ends and an indicator of Value within Min..Max; vertical when one
// column wide. Every change of Value is broadcast to the owner as cmScrollBarChanged.
class TScrollBar : public TView {
  public:
    explicit TScrollBar(const TRect& bounds);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    virtual void ScrollDraw();
    virtual int ScrollStep(int part);

    void SetParams(int value, int min, int max, int pgStep, int arStep);
    void SetRange(int min, int max) { SetParams(Value, min, max, PgStep, ArStep); }
    void SetStep(int pgStep, int arStep) { SetParams(Value, Min, Max, pgStep, arStep); }
    void SetValue(int value) { SetParams(value, Min, Max, PgStep, ArStep); }

    bool Vertical() const { return Size.x == 1; }
    // Where the indicator stands, from the start of the bar.
    int IndicatorPos() const;

    int Value = 0;
    int Min = 0;
    int Max = 0;
    int PgStep = 1;
    int ArStep = 1;

  private:
    int Length() const;
    int PartAt(TPoint local) const;
};
