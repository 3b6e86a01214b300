#include "app/info_views.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "platform/tv/drawbuffer.h"
#include "platform/tv/group.h"
#include "platform/tv/screen.h"

namespace {

// Blanks over the whole view and the text from its first cell, in the menu bar's colours.
void DrawTextView(TView& view, const std::string& text) {
    const uint8_t color = view.MapColor(2);
    TDrawBuffer buffer(view.Size.x);
    buffer.MoveChar(0, ' ', color, view.Size.x);
    buffer.MoveStr(0, text, color);
    view.WriteLine(0, 0, view.Size.x, 1, buffer);
}

// A row of the owner at its right edge, always at the view's own width: a screen narrower than
// the view for a while only clips it, and it is whole again when the screen grows back.
TRect AtRightEdge(const TView& view, int width, int row) {
    const TPoint owner = view.Owner != nullptr ? view.Owner->Size : view.Size;
    const int left = std::max(0, owner.x - width);
    return TRect(left, row, left + width, row + 1);
}

}  // namespace

void TDrawingCountView::CalcBounds(TRect& bounds, TPoint) {
    bounds = AtRightEdge(*this, width_, 0);
}

void TClockView::CalcBounds(TRect& bounds, TPoint) {
    const int bottom = Owner != nullptr ? Owner->Size.y - 1 : Origin.y;
    bounds = AtRightEdge(*this, width_, std::max(0, bottom));
}

void TDrawingCountView::Draw() {
    DrawTextView(*this, std::to_string(Count) + " drawings");
}

void TDrawingCountView::Update() {
    const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
    const int count = drawings != nullptr ? drawings->Count() : 0;
    if (count == Count)
        return;
    Count = static_cast<uint16_t>(count);
    DrawView();
}

void TClockView::Draw() {
    DrawTextView(*this, TimeText);
}

std::string TClockView::FormatTime(int hour, int minute, int second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
    return text;
}

bool TClockView::SecondChanged() const {
    return TScreen::Instance != nullptr &&
           TScreen::Instance->Driver().TimeOfDay().Second != LastTime[5];
}

void TClockView::Update() {
    if (TScreen::Instance == nullptr)
        return;
    const TTimeOfDay now = TScreen::Instance->Driver().TimeOfDay();
    if (now.Second == LastTime[5])
        return;
    LastTime[3] = now.Hour;
    LastTime[4] = now.Minute;
    LastTime[5] = now.Second;
    TimeText = FormatTime(now.Hour, now.Minute, now.Second);
    DrawView();
}
