/*
 * Fills the area behind the windows with a pattern and turns cmNext and cmPrev into a change of
 * the selected view. The desktop inserts its background while it is being constructed, before any
 * window can be added.
 */
#include "platform/tv/desktop.h"

#include "platform/tv/palettes.h"

TBackground::TBackground(const TRect& bounds, char pattern) : TView(bounds), Pattern(pattern) {
    GrowMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::Draw() {
    TDrawBuffer b(Size.x);
    b.MoveChar(0, Pattern, MapColor(1), Size.x);
    WriteLine(0, 0, Size.x, Size.y, b);
}

TPalette TBackground::GetPalette() const {
    return cpBackground;
}

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
    GrowMode = gfGrowHiX | gfGrowHiY;
    Background = Insert(std::make_unique<TBackground>(GetExtent(), DefaultPattern));
}

void TDeskTop::HandleEvent(TEvent& event) {
    TGroup::HandleEvent(event);
    // The subviews have had the event first, so only a command they left is looked at.
    if (event.What != evCommand)
        return;
    if (event.Message.Command == cmNext) {
        SelectNext(true);
        ClearEvent(event);
    } else if (event.Message.Command == cmPrev) {
        SelectNext(false);
        ClearEvent(event);
    }
}
