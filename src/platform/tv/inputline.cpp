/*
 * Edits one line of text in a view: keys and the mouse change the text, caret and selection, and
 * records carry the text in and out. CurPos, SelStart and SelEnd are offsets into Data, and
 * FirstPos is the offset shown in column 1; columns 0 and Size.x - 1 are kept for the scroll
 * arrows. DeleteSelection and MoveCaret change these fields without drawing, so their caller
 * finishes with Adjust, which brings them back into range and places the cursor, and then
 * DrawView.
 */
#include "platform/tv/inputline.h"

#include <algorithm>
#include <cstring>

#include "platform/tv/palettes.h"

namespace {
constexpr char leftArrow = '\x11';
constexpr char rightArrow = '\x10';
}  // namespace

// The limit of 255 lets the length fit the single byte that GetData writes in front of the text.
TInputLine::TInputLine(const TRect& bounds, int maxLen)
    : TView(bounds), MaxLen(std::clamp(maxLen, 0, 255)) {
    State |= sfCursorVis;
    Options |= ofSelectable | ofFirstClick;
}

TPalette TInputLine::GetPalette() const {
    return cpInputLine;
}

bool TInputLine::CanScroll(int delta) const {
    if (delta < 0)
        return FirstPos > 0;
    // The 2 stands for the arrow columns. At Size.x 12 ten characters fit: with FirstPos 0, a
    // length of 10 gives 12 > 12, false, and 11 gives true.
    return Length() - FirstPos + 2 > Size.x;
}

void TInputLine::Adjust() {
    CurPos = std::clamp(CurPos, 0, Length());
    // SelStart goes before SelEnd because it is the lower bound there, and std::clamp needs a
    // lower bound no greater than the upper one.
    SelStart = std::clamp(SelStart, 0, Length());
    SelEnd = std::clamp(SelEnd, SelStart, Length());
    const int room = std::max(1, Size.x - 2);
    if (CurPos < FirstPos)
        FirstPos = CurPos;
    if (CurPos - FirstPos > room)
        FirstPos = CurPos - room;  // the caret may stand on the last column
    FirstPos = std::clamp(FirstPos, 0, std::max(0, Length()));
    SetCursor(CurPos - FirstPos + 1, 0);
}

void TInputLine::Draw() {
    const uint8_t color = MapColor((State & sfFocused) ? 2 : 1);
    TDrawBuffer b(Size.x);
    b.MoveChar(0, ' ', color, Size.x);
    if (FirstPos < Length())
        b.MoveStr(1,
                  std::string_view(Data).substr(static_cast<size_t>(FirstPos),
                                                static_cast<size_t>(std::max(0, Size.x - 2))),
                  color);
    if (CanScroll(1))
        b.MoveChar(Size.x - 1, rightArrow, MapColor(4), 1);
    if (State & sfSelected) {
        if (CanScroll(-1))
            b.MoveChar(0, leftArrow, MapColor(4), 1);
        // Cuts the selection to the visible columns. At Size.x 12 and FirstPos 5, a selection from
        // 3 to 9 gives l 0 and r 4, so columns 1 to 4 are coloured.
        const int l = std::max(0, SelStart - FirstPos);
        const int r = std::min(Size.x - 2, SelEnd - FirstPos);
        if (l < r)
            b.MoveChar(l + 1, 0, MapColor(3), r - l);
    }
    WriteLine(0, 0, Size.x, Size.y, b);
}

void TInputLine::SelectAll(bool enable) {
    SelStart = 0;
    SelEnd = enable ? Length() : 0;
    CurPos = 0;
    FirstPos = 0;
    Adjust();
    DrawView();
}

void TInputLine::SetText(std::string_view text) {
    Data.assign(text.substr(0, static_cast<size_t>(MaxLen)));
    Adjust();
    DrawView();
}

void TInputLine::SetState(uint16_t state, bool enable) {
    // Must be worked out before the base call updates State. A repeated call with the same value
    // then returns early instead of selecting the text again and losing the caret position.
    const bool changed = ((State & state) != 0) != enable;
    TView::SetState(state, enable);
    if (!changed)
        return;
    if (state == sfSelected || (state == sfActive && (State & sfSelected)))
        SelectAll(enable);
    else if (state & sfFocused)
        DrawView();
}

size_t TInputLine::DataSize() {
    return static_cast<size_t>(MaxLen) + 1;
}

void TInputLine::GetData(void* record) {
    auto* bytes = static_cast<uint8_t*>(record);
    std::memset(bytes, 0, DataSize());
    bytes[0] = static_cast<uint8_t>(Length());
    std::memcpy(bytes + 1, Data.data(), Data.size());
}

void TInputLine::SetData(const void* record) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    const int n = std::min<int>(bytes[0], MaxLen);
    Data.assign(reinterpret_cast<const char*>(bytes + 1), static_cast<size_t>(n));
    SelectAll(true);
}

// A pointer outside the text columns also scrolls by one, so a drag held at an edge goes on
// scrolling as HandleEvent calls this again. Column 1 shows FirstPos: x 3 with FirstPos 5 gives
// offset 7.
int TInputLine::MousePos(const TEvent& event) {
    const int x = MakeLocal(event.Mouse.Where).x;
    if (x < 1 && FirstPos > 0)
        --FirstPos;
    else if (x >= Size.x - 1 && CanScroll(1))
        ++FirstPos;
    return std::clamp(x + FirstPos - 1, 0, Length());
}

void TInputLine::DeleteSelection() {
    if (SelStart < SelEnd) {
        Data.erase(static_cast<size_t>(SelStart), static_cast<size_t>(SelEnd - SelStart));
        CurPos = SelStart;
    }
    SelStart = SelEnd = CurPos;
}

void TInputLine::MoveCaret(int to, bool extend) {
    to = std::clamp(to, 0, Length());
    if (extend) {
        // The end opposite the caret stays fixed. With 2 to 5 selected and the caret at 5,
        // extending to 1 keeps anchor 2 and selects 1 to 2.
        const int anchor = SelStart == SelEnd ? CurPos : (CurPos == SelStart ? SelEnd : SelStart);
        SelStart = std::min(anchor, to);
        SelEnd = std::max(anchor, to);
    } else {
        SelStart = SelEnd = to;
    }
    CurPos = to;
}

void TInputLine::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (!(State & sfSelected))
        return;
    if (event.What == evMouseDown) {
        if (event.Mouse.DoubleClick) {
            SelectAll(true);
        } else {
            const int anchor = MousePos(event);
            CurPos = SelStart = SelEnd = anchor;
            Adjust();
            DrawView();
            while (MouseEvent(event, evMouseMove | evMouseAuto)) {
                CurPos = MousePos(event);
                SelStart = std::min(anchor, CurPos);
                SelEnd = std::max(anchor, CurPos);
                Adjust();
                DrawView();
            }
        }
        ClearEvent(event);
        return;
    }
    if (event.What != evKeyDown)
        return;
    const bool shift = (event.KeyDown.ControlKeyState & kbShift) != 0;
    switch (event.KeyDown.KeyCode) {
        case kbLeft:
            MoveCaret(CurPos - 1, shift);
            break;
        case kbRight:
            MoveCaret(CurPos + 1, shift);
            break;
        case kbHome:
            MoveCaret(0, shift);
            break;
        case kbEnd:
            MoveCaret(Length(), shift);
            break;
        case kbBack:
            if (SelStart < SelEnd) {
                DeleteSelection();
            } else if (CurPos > 0) {
                Data.erase(static_cast<size_t>(CurPos - 1), 1);
                MoveCaret(CurPos - 1, false);
            }
            break;
        case kbDel:
            if (SelStart < SelEnd)
                DeleteSelection();
            else if (CurPos < Length())
                Data.erase(static_cast<size_t>(CurPos), 1);
            break;
        case kbIns:
            SetState(sfCursorIns, !(State & sfCursorIns));
            break;
        default: {
            const uint8_t c = event.KeyDown.CharCode();
            if (c < ' ' || c == 127)
                return;  // not ours: Enter, Tab, Esc, Alt keys and the like go on
            // Comes before the length test so that typing over selected text works in a full field
            // too.
            DeleteSelection();
            // With sfCursorIns set, typing overwrites. Removing the old character first also makes
            // room: in a full field "abcde" with the caret at 2, X gives "abXde".
            if ((State & sfCursorIns) && CurPos < Length())
                Data.erase(static_cast<size_t>(CurPos), 1);
            if (Length() < MaxLen) {
                Data.insert(static_cast<size_t>(CurPos), 1, static_cast<char>(c));
                MoveCaret(CurPos + 1, false);
            }
            break;
        }
    }
    Adjust();
    DrawView();
    ClearEvent(event);
}
