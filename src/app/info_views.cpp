#include "app/info_views.h"

#include <cstdio>

#include "catalog/catalog.h"
#include "platform/tv/drawbuffer.h"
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

}  // namespace

void TDrawingCountView::Draw() {
    DrawTextView(*this, std::to_string(Count) + " drawings");
}

void TDrawingCountView::Update() {
    const int count = Drawings ? Drawings->Count() : 0;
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
