/*
 * Shows a value within a range as an indicator between two arrows and lets the mouse change it.
 * Every change goes through SetParams, which limits the value, redraws and broadcasts to the
 * owner. IndicatorPos turns the value into a cell, and dragging does the reverse.
 */
#include "platform/tv/scrollbar.h"

#include <algorithm>

#include "platform/tv/group.h"
#include "platform/tv/palettes.h"

namespace {
// Start arrow, end arrow, page area, indicator, a bar with nothing to scroll.
constexpr char verticalChars[] = "\x1E\x1F\xB1\xFE\xB2";
constexpr char horizontalChars[] = "\x11\x10\xB1\xFE\xB2";
}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    GrowMode =
        Vertical() ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
}

TPalette TScrollBar::GetPalette() const {
    return cpScrollBar;
}

int TScrollBar::Length() const {
    // Never below 3, room for two arrows and one cell between them, so the drawing arithmetic
    // holds even for a smaller view.
    return std::max(3, Vertical() ? Size.y : Size.x);
}

int TScrollBar::IndicatorPos() const {
    const int r = Max - Min;
    if (r <= 0)
        return 1;
    // Scales to the cells between the arrows, with r / 2 rounding to the nearest. For length 10
    // and range 0 to 100, value 25 gives (175 + 50) / 100 = 2, plus 1 for the arrow: cell 3. The
    // wide type keeps the product from overflowing.
    return static_cast<int>((static_cast<long long>(Value - Min) * (Length() - 3) + r / 2) / r) + 1;
}

void TScrollBar::Draw() {
    const char* chars = Vertical() ? verticalChars : horizontalChars;
    const int n = Length();
    TDrawBuffer b(n);
    b.MoveChar(0, chars[0], MapColor(2), 1);
    if (Max == Min) {
        b.MoveChar(1, chars[4], MapColor(1), n - 2);
    } else {
        b.MoveChar(1, chars[2], MapColor(1), n - 2);
        b.MoveChar(IndicatorPos(), chars[3], MapColor(3), 1);
    }
    b.MoveChar(n - 1, chars[1], MapColor(2), 1);
    if (!Vertical()) {
        WriteLine(0, 0, Size.x, 1, b);
        return;
    }
    for (int y = 0; y < Size.y; ++y)
        WriteBuf(0, y, 1, 1, b.Data() + y);
}

void TScrollBar::ScrollDraw() {
    Message(Owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::ScrollStep(int part) {
    // The part numbers are built for this: bit 1 selects a page and bit 0 means forwards.
    // sbPageUp, 6, gives -PgStep and sbDownArrow, 5, gives +ArStep.
    const int step = (part & 2) ? PgStep : ArStep;
    return (part & 1) ? step : -step;
}

void TScrollBar::SetParams(int value, int min, int max, int pgStep, int arStep) {
    // Must come before the clamp, which requires min not to exceed max.
    max = std::max(max, min);
    value = std::clamp(value, min, max);
    const int old = Value;
    PgStep = pgStep;
    ArStep = arStep;
    if (old != value || Min != min || Max != max) {
        Value = value;
        Min = min;
        Max = max;
        DrawView();
        // Sent once all fields are set, so a receiver reads the new state. Setting the same value
        // again from there sends nothing, which ends the exchange.
        if (old != value)
            ScrollDraw();
    }
}

int TScrollBar::PartAt(TPoint p) const {
    const int at = Vertical() ? p.y : p.x;
    const int base = Vertical() ? sbUpArrow : sbLeftArrow;
    if (at <= 0)
        return base;
    if (at >= Length() - 1)
        return base + 1;
    const int pos = IndicatorPos();
    if (at == pos && Max != Min)
        return sbIndicator;
    // Adds 2 before the indicator and 3 after it. On a vertical bar with the indicator at cell 3,
    // cell 2 is sbPageUp and cell 5 is sbPageDown.
    return base + (at < pos ? 2 : 3);
}

void TScrollBar::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.What != evMouseDown)
        return;
    Message(Owner, evBroadcast, cmScrollBarClicked, this);
    const int part = PartAt(MakeLocal(event.Mouse.Where));
    if (part == sbIndicator) {
        const int room = Length() - 3;
        while (MouseEvent(event, evMouseMove)) {
            const TPoint p = MakeLocal(event.Mouse.Where);
            const int at = std::clamp(Vertical() ? p.y : p.x, 1, Length() - 2);
            // The inverse of IndicatorPos: with length 10 and range 0 to 100, cell 3 gives (200 +
            // 3) / 7 = 29, which is drawn at cell 3 again. A bar of length 3 has no room, and the
            // test avoids dividing by zero.
            if (room > 0)
                SetValue(Min + ((at - 1) * (Max - Min) + room / 2) / room);
        }
    } else {
        do {
            // Steps once at the press and again on each repeat. Paging stops when the indicator
            // reaches the pointer, as the part there is then a different one.
            if (PartAt(MakeLocal(event.Mouse.Where)) == part)
                SetValue(Value + ScrollStep(part));
        } while (MouseEvent(event, evMouseAuto));
    }
    ClearEvent(event);
}
