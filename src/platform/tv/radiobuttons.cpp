/*
 * Draws a cluster of labelled items in columns and turns keys and mouse presses into a current
 * item. Items fill each column from top to bottom, so the item number and the view's height give
 * the row and column used by drawing, hit testing and the arrow keys alike. TCluster moves Sel and
 * leaves the meaning of Value to Mark, Press and MovedTo. TRadioButtons makes Value the number of
 * the chosen item, so moving with the arrows also chooses.
 */
#include "platform/tv/radiobuttons.h"

#include <algorithm>

#include "platform/tv/group.h"
#include "platform/tv/palettes.h"
#include "platform/tv/pstring.h"

namespace {
char Upper(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
}
}  // namespace

TCluster::TCluster(const TRect& bounds, std::vector<std::string> items)
    : TView(bounds), Strings(std::move(items)) {
    // The pre- and post-process options let the cluster see keys while another view has the focus,
    // which its hot letters depend on.
    Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    State |= sfCursorVis;
}

TPalette TCluster::GetPalette() const {
    return cpCluster;
}

// Adds up the columns to the left, each as wide as its longest item plus 6: five cells of icon and
// one of space. With 2 rows, item 4 is in the third column; if the longest items before it measure
// 4 and 7, it starts at 10 + 13 = 23.
int TCluster::Column(int item) const {
    const int rows = std::max(1, Size.y);
    int x = 0;
    for (int col = 0; col < item / rows; ++col) {
        int width = 0;
        for (int i = col * rows; i < std::min(Count(), (col + 1) * rows); ++i)
            width = std::max(width, CStrLen(Strings[static_cast<size_t>(i)]));
        x += width + 6;
    }
    return x;
}

void TCluster::DrawMultiBox(const char* icon, const char* marker) {
    const uint16_t cNorm = GetColor(0x0301);
    const uint16_t cSel = GetColor(0x0302);
    const uint16_t cDis = GetColor(0x0404);
    TDrawBuffer b(Size.x);
    for (int y = 0; y < Size.y; ++y) {
        b.MoveChar(0, ' ', static_cast<uint8_t>(cNorm), Size.x);
        for (int item = y; item < Count(); item += std::max(1, Size.y)) {
            const int x = Column(item);
            const uint16_t color = (State & sfDisabled)                   ? cDis
                                   : (item == Sel && (State & sfFocused)) ? cSel
                                                                          : cNorm;
            // The colour runs up to the next column, or to the view's edge when this row has no
            // further item. With 3 rows and 5 items, item 1 stops where item 4 begins and item 2
            // fills the rest of its row.
            const int width = (item + Size.y < Count() ? Column(item + Size.y) : Size.x) - x;
            b.MoveChar(x, ' ', static_cast<uint8_t>(color), width);
            b.MoveStr(x, icon, static_cast<uint8_t>(color));
            b.PutChar(x + 2, marker[Mark(item) ? 1 : 0]);
            b.MoveCStr(x + 5, Strings[static_cast<size_t>(item)], color);
        }
        WriteLine(0, y, Size.x, 1, b);
    }
    // Puts the cursor on the mark of the current item, two cells into its icon.
    SetCursor(Column(Sel) + 2, Row(Sel));
}

void TCluster::SetState(uint16_t state, bool enable) {
    TView::SetState(state, enable);
    if (state & (sfSelected | sfFocused))
        DrawView();
}

void TCluster::GetData(void* record) {
    // Always two bytes with the low one first, whatever the host's byte order or the record's
    // alignment; DataSize must agree with this.
    const LE16 v(Value);
    std::copy(v.Bytes, v.Bytes + 2, static_cast<uint8_t*>(record));
}

void TCluster::SetData(const void* record) {
    LE16 v;
    std::copy(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + 2,
              v.Bytes);
    Value = v.Get();
    DrawView();
}

int TCluster::FindSel(TPoint p) const {
    if (!GetExtent().Contains(p))
        return -1;
    // Searching backwards finds the rightmost column that starts at or before the point, so the
    // space after a short item belongs to that item. A row without items gives -1.
    for (int item = Count() - 1; item >= 0; --item)
        if (Row(item) == p.y && p.x >= Column(item))
            return item;
    return -1;
}

void TCluster::MoveSel(int to) {
    if (to < 0 || to >= Count())
        return;
    Sel = to;
    MovedTo(Sel);
    DrawView();
}

void TCluster::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (!(Options & ofSelectable) || (State & sfDisabled))
        return;
    if (event.What == evMouseDown) {
        int item = FindSel(MakeLocal(event.Mouse.Where));
        if (item >= 0) {
            // Only the highlight moves on the press. Value changes after the release, and only if
            // the pointer is then on the same item, so dragging away cancels the choice.
            Sel = item;
            DrawView();
        }
        while (MouseEvent(event, evMouseMove))
            item = FindSel(MakeLocal(event.Mouse.Where));
        if (item >= 0 && item == Sel) {
            Press(Sel);
            DrawView();
        }
        ClearEvent(event);
        return;
    }
    if (event.What != evKeyDown)
        return;
    const uint16_t key = event.KeyDown.KeyCode;
    const int n = Count();
    const bool focused = (State & sfFocused) != 0;
    if (focused && n > 0) {
        const int rows = std::max(1, Size.y);
        switch (key) {
            case kbUp:
                // Adding n before the remainder keeps the result from going negative: from item 0
                // of 5 this gives 4.
                MoveSel((Sel + n - 1) % n);
                ClearEvent(event);
                return;
            case kbDown:
                MoveSel((Sel + 1) % n);
                ClearEvent(event);
                return;
            case kbRight:
                // Goes one column right, or to the next item when there is none. With 5 items in 2
                // rows, item 1 leads to 3, then 3 to 4, and 4 wraps to 0.
                MoveSel(Sel + rows < n ? Sel + rows : (Sel + 1) % n);
                ClearEvent(event);
                return;
            case kbLeft:
                MoveSel(Sel - rows >= 0 ? Sel - rows : (Sel + n - 1) % n);
                ClearEvent(event);
                return;
            default:
                break;
        }
    }
    for (int i = 0; i < n; ++i) {
        const char hot = HotKey(Strings[static_cast<size_t>(i)]);
        if (hot == 0)
            continue;
        // A plain letter counts without the focus only in the post-process phase, once the focused
        // view has had its chance to use it as text. Alt with the letter works in any phase.
        const bool plainAllowed =
            focused || (Owner != nullptr && Owner->CurrentPhase == TGroup::phPostProcess);
        if (key == GetAltCode(hot) || (plainAllowed && Upper(event.KeyDown.CharCode()) == hot)) {
            // Focus can fail, and then nothing is chosen; the key is used up either way.
            if (Focus()) {
                Sel = i;
                MovedTo(Sel);
                Press(Sel);
                DrawView();
            }
            ClearEvent(event);
            return;
        }
    }
    if (focused && event.KeyDown.CharCode() == ' ') {
        Press(Sel);
        DrawView();
        ClearEvent(event);
    }
}

void TRadioButtons::Draw() {
    DrawMultiBox(" ( ) ", " \x07");
}

void TRadioButtons::SetData(const void* record) {
    TCluster::SetData(record);
    // Only Sel is limited to the items; Value keeps what the record held. A 9 with three items
    // puts Sel on 2 and marks none. The inner max keeps the upper bound at 0 for an empty list.
    // The second draw is needed because the base class drew with the old Sel.
    Sel = std::clamp<int>(Value, 0, std::max(0, static_cast<int>(Strings.size()) - 1));
    DrawView();
}
