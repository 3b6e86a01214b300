/*
 * Draws and drives a scrolling list whose columns fill from top to bottom, then left to right, and
 * a list box that takes its texts from a collection. Arrow and page keys, mouse tracking and
 * vertical scroll bar changes meet in FocusItemNum, which clamps the index and hands it to the
 * virtual FocusItem to update scroll position, bar and screen. The vertical bar's value follows
 * Focused, not TopItem. SetRange has to come first, since FocusItemNum focuses nothing while Range
 * is 0.
 */
#include "platform/tv/listviewer.h"

#include <algorithm>
#include <limits>

#include "platform/tv/group.h"
#include "platform/tv/palettes.h"
#include "platform/tv/scrollbar.h"

TListViewer::TListViewer(const TRect& bounds, int numCols, TScrollBar* hScrollBar,
                         TScrollBar* vScrollBar)
    : TView(bounds), HScrollBar(hScrollBar), VScrollBar(vScrollBar), NumCols(std::max(1, numCols)) {
    Options |= ofFirstClick | ofSelectable;
    EventMask |= evBroadcast;
    if (VScrollBar != nullptr)
        VScrollBar->SetStep(NumCols == 1 ? std::max(1, Size.y - 1) : PageSize(), 1);
    if (HScrollBar != nullptr)
        HScrollBar->SetStep(Size.x / NumCols, 1);
}

TPalette TListViewer::GetPalette() const {
    return cpListViewer;
}

std::string TListViewer::GetText(int, int) {
    return {};
}

void TListViewer::Draw() {
    const bool active = (State & sfSelected) && (State & sfActive);
    const uint8_t normal = MapColor(active ? 1 : 2);
    const uint8_t focused = MapColor(3);
    const uint8_t selected = MapColor(4);
    const int indent = HScrollBar != nullptr ? HScrollBar->Value : 0;
    // The extra cell pushes the last column's divider past the right edge: at width 30 with 2
    // columns, colWidth is 16 and the dividers fall at 15 and 31. ItemAt must use the same
    // formula, or clicks would hit the wrong column.
    const int colWidth = Size.x / NumCols + 1;
    TDrawBuffer b(Size.x);
    for (int i = 0; i < Size.y; ++i) {
        for (int j = 0; j < NumCols; ++j) {
            const int item = j * Size.y + i + TopItem;
            const int x = j * colWidth;
            uint8_t color = normal;
            // In a list that isn't active the focused item falls through to IsSelected, which by
            // default still marks it, with palette entry 4 instead of 3.
            if (active && item == Focused && Range > 0) {
                color = focused;
                SetCursor(x + 1, i);
            } else if (item < Range && IsSelected(item)) {
                color = selected;
            }
            b.MoveChar(x, ' ', color, colWidth);
            if (item < Range) {
                // Whole, so that a cut is told from blanks that only pad the text out.
                const std::string text = GetText(item, std::numeric_limits<int>::max());
                if (indent < static_cast<int>(text.size()))
                    b.MoveStr(x + 1, Fitted(text, indent, colWidth - 2), color);
            } else if (i == 0 && j == 0) {
                b.MoveStr(x + 1, "<empty>", MapColor(1));
            }
            b.MoveChar(x + colWidth - 1, '\xB3', MapColor(5), 1);
        }
        WriteLine(0, i, Size.x, 1, b);
    }
}

std::string TListViewer::Fitted(std::string_view text, int indent, int room) {
    if (indent < 0 || static_cast<size_t>(indent) >= text.size())
        return {};
    std::string shown(text.substr(static_cast<size_t>(indent)));
    if (room <= 0 || static_cast<int>(shown.size()) <= room)
        return shown;
    // Blanks that pad a line out are no loss; anything else cut off is marked.
    const bool lost = shown.find_first_not_of(' ', static_cast<size_t>(room)) != std::string::npos;
    // "ABCDEF" with indent 1 and room 3 leaves "BCDEF", is cut to "BCD" and, as E is lost, ends up
    // as "BC" and the mark.
    shown.resize(static_cast<size_t>(room));
    if (lost)
        shown.back() = CutMark;
    return shown;
}

// Expects an item within the range; FocusItemNum sees to that. With several columns TopItem moves
// by whole columns: at height 10 with 3 columns, going from TopItem 0 to item 37 gives 37 - 7 - 20
// = 10, so 37 lands in the last column.
void TListViewer::FocusItem(int item) {
    Focused = item;
    if (item < TopItem)
        TopItem = NumCols == 1 ? item : item - item % Size.y;
    else if (item >= TopItem + PageSize())
        TopItem = NumCols == 1 ? item - Size.y + 1 : item - item % Size.y - Size.y * (NumCols - 1);
    TopItem = std::max(0, TopItem);
    // Focused is already set, so a change broadcast set off by this call finds bar and list
    // agreeing and doesn't focus again.
    if (VScrollBar != nullptr)
        VScrollBar->SetValue(item);
    DrawView();
}

void TListViewer::FocusItemNum(int item) {
    item = std::clamp(item, 0, std::max(0, Range - 1));
    if (Range > 0)
        FocusItem(item);
}

// A focus or scroll position past the new end goes back to 0, not to the last item. Both are
// settled before the bar gets its new limits, because Focused is passed on as its value.
void TListViewer::SetRange(int range) {
    Range = std::max(0, range);
    if (Focused >= Range)
        Focused = 0;
    if (TopItem >= Range)
        TopItem = 0;
    if (VScrollBar != nullptr)
        VScrollBar->SetParams(Focused, 0, std::max(0, Range - 1), VScrollBar->PgStep,
                              VScrollBar->ArStep);
    DrawView();
}

void TListViewer::SelectItem(int) {
    Message(Owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::SetState(uint16_t state, bool enable) {
    TView::SetState(state, enable);
    if (state & (sfSelected | sfActive | sfFocused))
        DrawView();
}

// Inverts the layout of Draw. The result can lie past the last item, so callers compare it with
// Range.
int TListViewer::ItemAt(TPoint p) const {
    const int colWidth = Size.x / NumCols + 1;
    return p.y + Size.y * (p.x / colWidth) + TopItem;
}

void TListViewer::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.What == evMouseDown) {
        const TPoint p = MakeLocal(event.Mouse.Where);
        if (event.Mouse.DoubleClick && MouseInView(event.Mouse.Where) && ItemAt(p) < Range) {
            FocusItemNum(ItemAt(p));
            SelectItem(Focused);
            ClearEvent(event);
            return;
        }
        // The first pass handles the press itself; later ones follow the mouse until MouseEvent
        // answers false. Auto events keep the passes coming while the button is held still, so a
        // pointer above or below a one-column list keeps scrolling it.
        do {
            const TPoint m = MakeLocal(event.Mouse.Where);
            int item = Focused;
            if (MouseInView(event.Mouse.Where))
                item = ItemAt(m);
            else if (NumCols == 1 && m.y < 0)
                item = Focused - 1;
            else if (NumCols == 1 && m.y >= Size.y)
                item = Focused + 1;
            if (item != Focused && item < Range)
                FocusItemNum(item);
        } while (MouseEvent(event, evMouseMove | evMouseAuto));
        ClearEvent(event);
        return;
    }
    if (event.What == evKeyDown) {
        const uint16_t key = event.KeyDown.KeyCode;
        int item = Focused;
        if (key == kbEnter || (event.KeyDown.CharCode() == ' ' && key != kbEnter)) {
            if (Focused < Range) {
                SelectItem(Focused);
                ClearEvent(event);
            }
            return;
        }
        switch (key) {
            case kbUp:
                item = Focused - 1;
                break;
            case kbDown:
                item = Focused + 1;
                break;
            case kbRight:
                if (NumCols == 1)
                    return;
                item = Focused + Size.y;
                break;
            case kbLeft:
                if (NumCols == 1)
                    return;
                item = Focused - Size.y;
                break;
            case kbPgDn:
                item = Focused + PageSize();
                break;
            case kbPgUp:
                item = Focused - PageSize();
                break;
            case kbHome:
                item = 0;
                break;
            case kbEnd:
                item = Range - 1;
                break;
            default:
                return;
        }
        // Steps past either end are clamped there; on an empty list End gives -1 and nothing is
        // focused.
        FocusItemNum(item);
        ClearEvent(event);
        return;
    }
    if (event.What == evBroadcast && (Options & ofSelectable)) {
        if (event.Message.Command == cmScrollBarClicked &&
            (event.Message.InfoPtr == VScrollBar || event.Message.InfoPtr == HScrollBar)) {
            Focus();
        } else if (event.Message.Command == cmScrollBarChanged) {
            if (VScrollBar != nullptr && event.Message.InfoPtr == VScrollBar &&
                VScrollBar->Value != Focused)
                FocusItemNum(VScrollBar->Value);
            else if (HScrollBar != nullptr && event.Message.InfoPtr == HScrollBar)
                DrawView();
        }
    }
}

TListBox::TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar)
    : TListViewer(bounds, numCols, nullptr, vScrollBar) {}

// A negative maxLen means no cut. Range isn't updated when the collection shrinks, so the index is
// checked against the current count.
std::string TListBox::GetText(int item, int maxLen) {
    if (List == nullptr || item < 0 || item >= List->GetCount())
        return {};
    std::string text = List->ItemText(item);
    if (maxLen >= 0 && static_cast<int>(text.size()) > maxLen)
        text.resize(static_cast<size_t>(maxLen));
    return text;
}

// Takes the count once: after items are added or removed, SetRange has to be called again. A null
// list empties the box.
void TListBox::NewList(TCollectionBase* list) {
    List = list;
    Focused = 0;
    TopItem = 0;
    SetRange(list != nullptr ? list->GetCount() : 0);
    if (Range > 0)
        FocusItem(0);
    DrawView();
}
