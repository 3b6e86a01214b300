/*
 * Draws a window's border and turns mouse presses on it into closing, zooming, moving or growing
 * that window. Draw and HandleEvent share one geometry: the close icon covers three cells from
 * CloseIconX and the zoom icon three cells from Size.x - 5, so a change to one method needs the
 * same change in the other. A press on an icon is followed by TrackIcon until the button is
 * released, and then becomes a posted command. Moving and growing run inside the window's own
 * DragView.
 */
#include "platform/tv/frame.h"

#include <string>

#include "platform/tv/palettes.h"
#include "platform/tv/window.h"

namespace {

struct Border {
    char TopLeft, Horizontal, TopRight, Vertical, BottomLeft, BottomRight;
};
constexpr Border activeBorder{'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};
constexpr Border passiveBorder{'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};

constexpr char closeGlyph = '\xFE';
constexpr char zoomGlyph = '\x18';
constexpr char unzoomGlyph = '\x12';

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    // The right and bottom edges follow the owner's, so the frame keeps fitting a window that is
    // resized.
    GrowMode = gfGrowHiX | gfGrowHiY;
    EventMask |= evBroadcast;
}

TWindow* TFrame::Window() const {
    // Null without an owner or under an owner that is not a TWindow; Draw and HandleEvent both
    // check for that.
    return dynamic_cast<TWindow*>(Owner);
}

TPalette TFrame::GetPalette() const {
    return cpFrame;
}

void TFrame::SetState(uint16_t state, bool enable) {
    TView::SetState(state, enable);
    // Draw chooses the border, colours and icons from sfActive, so the base class must store the
    // new state before this redraw.
    if (state & (sfActive | sfDragging))
        DrawView();
}

void TFrame::Draw() {
    const TWindow* w = Window();
    const bool active = (State & sfActive) != 0;
    const Border& g = active ? activeBorder : passiveBorder;
    const uint8_t cFrame = MapColor(active ? 3 : 1);
    const uint8_t cTitle = MapColor(active ? 4 : 2);
    const uint8_t cIcon = MapColor(5);
    const uint8_t flags = w != nullptr ? w->Flags : 0;
    TDrawBuffer b(Size.x);

    // Top row: corners, title, number and icons.
    b.MoveChar(0, g.Horizontal, cFrame, Size.x);
    b.PutChar(0, g.TopLeft);
    b.PutChar(Size.x - 1, g.TopRight);
    if (w != nullptr && !w->Title.empty()) {
        // In a frame 30 wide a long title is cut to 20 characters, becomes 22 with its blanks and
        // starts at column 4. The icons, drawn later, then cover just the blanks at columns 4 and
        // 25.
        const int room = Size.x - 10;
        if (room > 0) {
            std::string title(1, ' ');
            title.append(w->Title, 0, static_cast<size_t>(room));
            title.push_back(' ');
            const int x = (Size.x - static_cast<int>(title.size())) / 2;
            b.MoveStr(x, title, cTitle);
        }
    }
    if (w != nullptr && w->Number > 0 && w->Number < 10) {
        // At width 30 the digit stands at column 23 beside a zoom icon, else at column 27.
        const int x = Size.x - ((active && (flags & wfZoom)) ? 7 : 3);
        b.PutChar(x, static_cast<char>('0' + w->Number));
        b.PutAttribute(x, cTitle);
    }
    if (active && (flags & wfClose)) {
        b.MoveStr(CloseIconX, "[ ]", cFrame);
        b.PutChar(CloseIconX + 1, closeGlyph);
        b.PutAttribute(CloseIconX + 1, cIcon);
    }
    if (active && (flags & wfZoom)) {
        // No zoomed flag is kept: a window as large as its owner counts as zoomed.
        const bool zoomed =
            Owner != nullptr && Owner->Owner != nullptr && Owner->Size == Owner->Owner->Size;
        b.MoveStr(Size.x - 5, "[ ]", cFrame);
        b.PutChar(Size.x - 4, zoomed ? unzoomGlyph : zoomGlyph);
        b.PutAttribute(Size.x - 4, cIcon);
    }
    WriteLine(0, 0, Size.x, 1, b);

    // Sides and the inside.
    b.MoveChar(0, ' ', cFrame, Size.x);
    b.PutChar(0, g.Vertical);
    b.PutChar(Size.x - 1, g.Vertical);
    if (Size.y > 2)
        WriteLine(0, 1, Size.x, Size.y - 2, b);

    // Bottom row.
    if (Size.y > 1) {
        // A frame one row high skips this, or the bottom edge would overwrite the title row.
        b.MoveChar(0, g.Horizontal, cFrame, Size.x);
        b.PutChar(0, g.BottomLeft);
        b.PutChar(Size.x - 1, g.BottomRight);
        WriteLine(0, Size.y - 1, Size.x, 1, b);
    }
}

bool TFrame::TrackIcon(TEvent& event, int x) {
    const auto over = [&](const TEvent& e) {
        const TPoint p = MakeLocal(e.Mouse.Where);
        return p.y == 0 && p.x >= x && p.x < x + 3;
    };
    bool on = over(event);
    // Only moves update the answer, so the last position seen before the release decides.
    while (MouseEvent(event, evMouseMove))
        on = over(event);
    return on && event.What == evMouseUp;
}

void TFrame::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    TWindow* w = Window();
    if (event.What != evMouseDown || w == nullptr)
        return;
    const TPoint p = MakeLocal(event.Mouse.Where);
    const bool active = (State & sfActive) != 0;
    if (p.y == 0) {
        if (active && (w->Flags & wfClose) && p.x >= CloseIconX && p.x < CloseIconX + 3) {
            if (TrackIcon(event, CloseIconX)) {
                // The command is posted, not carried out here, so this handler finishes before the
                // window acts on it.
                PutEvent(CommandEvent(cmClose, w));
            }
            ClearEvent(event);
            return;
        }
        if (active && (w->Flags & wfZoom) && p.x >= Size.x - 5 && p.x < Size.x - 2) {
            if (TrackIcon(event, Size.x - 5)) {
                PutEvent(CommandEvent(cmZoom, w));
            }
            ClearEvent(event);
            return;
        }
        // An inactive window gets here from its icon cells too, so a press there drags it.
        if ((w->Flags & wfMove) && w->Owner != nullptr) {
            TPoint min, max;
            w->SizeLimits(min, max);
            w->DragView(event, static_cast<uint8_t>(dmDragMove | w->DragMode),
                        w->Owner->GetExtent(), min, max);
            ClearEvent(event);
        }
        return;
    }
    // The grip is the last two cells of the bottom row: columns 28 and 29 at width 30.
    if (active && (w->Flags & wfGrow) && p.y == Size.y - 1 && p.x >= Size.x - 2 &&
        w->Owner != nullptr) {
        TPoint min, max;
        w->SizeLimits(min, max);
        w->DragView(event, static_cast<uint8_t>(dmDragGrow | w->DragMode), w->Owner->GetExtent(),
                    min, max);
        ClearEvent(event);
    }
}
