/*
 * Gives a group its frame, shadow and palette, and handles what acts on a whole window: closing,
 * zooming, Tab focus and selection by number. Events go through the group first, and the window
 * handles only what is left of them. HandleEvent checks Flags before it calls Close or Zoom;
 * direct calls to those two do not.
 */
#include "platform/tv/window.h"

#include <cstdint>

#include "platform/tv/frame.h"
#include "platform/tv/palettes.h"

TWindow::TWindow(const TRect& bounds, std::string title, int16_t number)
    : TGroup(bounds), Title(std::move(title)), Number(number), ZoomRect(bounds) {
    State |= sfShadow;
    Options |= ofSelectable | ofTopSelect;
    GrowMode = gfGrowAll;
    Frame = Insert(std::make_unique<TFrame>(GetExtent()));
}

TPalette TWindow::GetPalette() const {
    switch (Palette) {
        case wpCyanWindow:
            return cpCyanWindow;
        case wpGrayWindow:
            return cpGrayWindow;
        case wpBlueWindow:
            break;
    }
    return cpBlueWindow;
}

void TWindow::SetState(uint16_t state, bool enable) {
    TGroup::SetState(state, enable);
    // The nested call carries sfActive alone, so this test fails there and the recursion ends
    // after one level.
    if (state & sfSelected)
        SetState(sfActive, enable);
}

void TWindow::SizeLimits(TPoint& min, TPoint& max) {
    TView::SizeLimits(min, max);
    min = {10, 3};
}

void TWindow::Close() {
    if (Valid(cmClose))
        DestroyLater(this);  // deferred destroy: a handler of this window may still be running
}

void TWindow::Zoom() {
    if (Owner == nullptr)
        return;
    TPoint min, max;
    SizeLimits(min, max);
    // Size alone tells whether the window is zoomed. ZoomRect is saved only on the way up, so the
    // next Zoom returns to the bounds from before.
    if (Size != max) {
        ZoomRect = GetBounds();
        Locate({{0, 0}, max});
    } else {
        Locate(ZoomRect);
    }
}

void TWindow::HandleEvent(TEvent& event) {
    TGroup::HandleEvent(event);
    if (event.What == evCommand) {
        const uint16_t command = event.Message.Command;
        const bool forMe = event.Message.InfoPtr == nullptr || event.Message.InfoPtr == this;
        if (command == cmClose && (Flags & wfClose) && forMe) {
            ClearEvent(event);
            if (!(State & sfModal)) {
                Close();
            } else {
                // A modal window is still in use by its modal run, so the run is asked to end with
                // cmCancel instead of the window being destroyed.
                PutEvent(CommandEvent(cmCancel));
            }
        } else if (command == cmZoom && (Flags & wfZoom) && forMe) {
            Zoom();
            ClearEvent(event);
        }
    } else if (event.What == evKeyDown) {
        if (event.KeyDown.KeyCode == kbTab) {
            FocusNext(true);
            ClearEvent(event);
        } else if (event.KeyDown.KeyCode == kbShiftTab) {
            FocusNext(false);
            ClearEvent(event);
        }
    } else if (event.What == evBroadcast && event.Message.Command == cmSelectWindowNum) {
        // InfoPtr carries the window number itself here, not an address.
        const auto number = reinterpret_cast<intptr_t>(event.Message.InfoPtr);
        if (Number != wnNoNumber && number == Number && (Options & ofSelectable)) {
            Select();
            ClearEvent(event);
        }
    }
}
