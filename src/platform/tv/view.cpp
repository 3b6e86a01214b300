/*
 * Gives views their clipped drawing, event passing, focus, geometry and shared command set. Views
 * form a tree through Owner, and what a view cannot settle itself climbs that chain towards the
 * screen's root. Drawing runs from DrawView to Draw to the Write methods, which ask CellAt about
 * each cell before putting it on the screen. SetState and Locate change a view and then repair the
 * area around it through DrawUnderRect. The modal view, the end of input and the command set are
 * static, so one change reaches every view.
 */
#include "platform/tv/view.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/tv/group.h"
#include "platform/tv/screen.h"

TView* TView::TheTopView = nullptr;
bool TView::InputEnded = false;
bool TView::CommandSetChanged = false;

namespace {

std::vector<bool>& DisabledCommands() {
    // Built on first use, so it is ready even for calls made during static initialisation. It has
    // an entry for each uint16_t value, so the command functions need no range check; false means
    // enabled.
    static std::vector<bool> disabled(65536, false);
    return disabled;
}

TView* ScreenRoot() {
    return TScreen::Instance ? TScreen::Instance->Root : nullptr;
}

}  // namespace

TView::TView(const TRect& bounds) : Origin(bounds.a), Size(bounds.b - bounds.a) {}

TView::~TView() = default;

// --- drawing ---------------------------------------------------------------------------------

void TView::Draw() {
    TDrawBuffer b(Size.x);
    b.MoveChar(0, ' ', MapColor(1), Size.x);
    WriteLine(0, 0, Size.x, Size.y, b);
}

void TView::DrawView() {
    if (Exposed())
        Draw();
}

// Holds when the view and its owners are all visible and the chain ends at the screen's root.
// Covering siblings are not considered here; CellAt does that cell by cell.
bool TView::Exposed() const {
    const TView* v = this;
    while (v != nullptr) {
        if (!(v->State & sfVisible))
            return false;
        if (v->Owner == nullptr)
            return v == ScreenRoot();
        v = v->Owner;
    }
    return false;
}

uint8_t TView::MapColor(uint8_t index) const {
    if (index == 0)
        return ErrorAttr;
    // Each palette on the way up translates the index once more: index 3 picks the third byte, and
    // if that is 8, the next non-empty palette is asked for its eighth byte. An index past the
    // end, or a zero byte, gives ErrorAttr.
    uint8_t color = index;
    for (const TView* v = this; v != nullptr; v = v->Owner) {
        const TPalette p = v->GetPalette();
        if (p.empty())
            continue;
        if (color > p.size())
            return ErrorAttr;
        color = static_cast<uint8_t>(p[color - 1]);
        if (color == 0)
            return ErrorAttr;
    }
    return color;
}

uint16_t TView::GetColor(uint16_t color) const {
    const uint8_t low = MapColor(static_cast<uint8_t>(color & 0xFF));
    // A zero high byte means no second colour and stays 0, where MapColor would answer ErrorAttr.
    const uint8_t high = (color >> 8) ? MapColor(static_cast<uint8_t>(color >> 8)) : 0;
    return static_cast<uint16_t>((high << 8) | low);
}

// Climbs from the view to the root, turning p into the owner's coordinates at each level. A shadow
// is only noted, since a sibling further on or a higher level may still hide the cell.
TView::Cell TView::CellAt(TPoint p) const {
    bool shadowed = false;
    const TView* v = this;
    while (true) {
        if (!(v->State & sfVisible) || !v->GetExtent().Contains(p))
            return Cell::Hidden;
        const TPoint up = p + v->Origin;
        const TGroup* g = v->Owner;
        if (g == nullptr)
            return v == ScreenRoot() ? (shadowed ? Cell::Shadowed : Cell::Shown) : Cell::Hidden;
        const auto& subs = g->Subviews();
        auto it =
            std::find_if(subs.begin(), subs.end(), [v](const auto& s) { return s.get() == v; });
        // Siblings later in the list lie in front, so the scan starts just after v. This relies on
        // v being in its owner's list.
        for (++it; it != subs.end(); ++it) {
            const TView* s = it->get();
            if (!(s->State & sfVisible))
                continue;
            if (s->GetBounds().Contains(up))
                return Cell::Hidden;
            // The shadow is the sibling's rectangle moved by ShadowSize: (10,5)-(20,8) darkens
            // (12,6)-(22,9). The part under the sibling itself was already answered as hidden.
            if ((s->State & sfShadow) &&
                TRect(s->GetBounds()).Move(ShadowSize.x, ShadowSize.y).Contains(up))
                shadowed = true;
        }
        v = g;
        p = up;
    }
}

void TView::WriteBuf(int x, int y, int w, int h, const TScreenCell* cells) {
    TScreen* screen = TScreen::Instance;
    if (screen == nullptr || cells == nullptr || !Exposed())
        return;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const TPoint p{x + i, y + j};
            const Cell c = CellAt(p);
            if (c == Cell::Hidden)
                continue;
            // The cells are stored row by row with w to a row, so w must be the full row width of
            // the source even when part of it is clipped.
            TScreenCell cell = cells[static_cast<size_t>(j) * static_cast<size_t>(w) + i];
            if (c == Cell::Shadowed)
                cell.Attr = ShadowAttr;
            const TPoint g = MakeGlobal(p);
            screen->Put(g.x, g.y, cell);
        }
    }
}

// The same buffer row is written on each of the h rows, which is how Draw fills a whole view from
// one line. The width is cut to the buffer so that reading stays inside it.
void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& buffer) {
    w = std::min(w, buffer.Width());
    for (int j = 0; j < h; ++j) {
        TScreen* screen = TScreen::Instance;
        if (screen == nullptr || !Exposed())
            return;
        for (int i = 0; i < w; ++i) {
            const TPoint p{x + i, y + j};
            const Cell c = CellAt(p);
            if (c == Cell::Hidden)
                continue;
            TScreenCell cell = buffer.Data()[i];
            if (c == Cell::Shadowed)
                cell.Attr = ShadowAttr;
            const TPoint g = MakeGlobal(p);
            screen->Put(g.x, g.y, cell);
        }
    }
}

void TView::WriteStr(int x, int y, std::string_view text, uint8_t color) {
    TDrawBuffer b(static_cast<int>(text.size()));
    b.MoveStr(0, text, MapColor(color));
    WriteLine(x, y, static_cast<int>(text.size()), 1, b);
}

void TView::WriteChar(int x, int y, char c, uint8_t color, int count) {
    if (count <= 0)
        return;
    TDrawBuffer b(count);
    b.MoveChar(0, c, MapColor(color), count);
    WriteLine(x, y, count, 1, b);
}

void TView::DrawUnderRect(const TRect& r) {
    // The owner gets null in place of this view once the view is no longer in its list.
    if (Owner != nullptr)
        Owner->DrawSubviewsIn(r, Owner->Contains(this) ? this : nullptr);
}

// --- events ----------------------------------------------------------------------------------

void TView::HandleEvent(TEvent& event) {
    if (event.What == evMouseDown && !(State & (sfSelected | sfDisabled)) &&
        (Options & ofSelectable)) {
        // The click that focuses a view is used up unless ofFirstClick is set and the focus was
        // granted. Overrides that call this first must therefore be ready to find evNothing in the
        // event.
        if (!Focus() || !(Options & ofFirstClick))
            ClearEvent(event);
    }
}

void TView::GetEvent(TEvent& event) {
    if (Owner != nullptr) {
        Owner->GetEvent(event);
        return;
    }
    TView* root = ScreenRoot();
    // The comparison with this stops the root from calling itself without end; with nowhere left
    // to ask, the event comes back empty.
    if (root != nullptr && root != this)
        root->GetEvent(event);
    else
        event = TEvent{};
}

void TView::PutEvent(const TEvent& event) {
    if (Owner != nullptr) {
        Owner->PutEvent(event);
        return;
    }
    TView* root = ScreenRoot();
    if (root != nullptr && root != this)
        root->PutEvent(event);
}

// Events outside the mask are dropped while waiting, keys included. A release ends the wait even
// when the mask does not name it.
bool TView::MouseEvent(TEvent& event, uint16_t mask) {
    do {
        GetEvent(event);
        if (InputEnded)
            return false;
    } while (!(event.What & (mask | evMouseUp)));
    return event.What != evMouseUp;
}

void TView::KeyEvent(TEvent& event) {
    do {
        // When input ends, the event may be something other than a key, so callers must check
        // What.
        GetEvent(event);
    } while (event.What != evKeyDown && !InputEnded);
}

void TView::ClearEvent(TEvent& event) {
    event.What = evNothing;
    // Message hands this pointer back to its caller as the view that took the event.
    event.Message.InfoPtr = this;
}

bool TView::MouseInView(TPoint global) const {
    return GetExtent().Contains(MakeLocal(global));
}

bool TView::ContainsMouse(const TEvent& event) const {
    return (State & sfVisible) && MouseInView(event.Mouse.Where);
}

void TView::EndModal(uint16_t command) {
    TView* top = TopView();
    // Passes the request to the running modal view; the test keeps that view from calling itself.
    if (top != nullptr && top != this)
        top->EndModal(command);
}

TView* TView::TopView() {
    if (TheTopView != nullptr)
        return TheTopView;
    TView* v = this;
    while (v != nullptr && !(v->State & sfModal))
        v = v->Owner;
    return v;
}

// --- data ------------------------------------------------------------------------------------

bool TView::Valid(uint16_t) {
    return true;
}
size_t TView::DataSize() {
    return 0;
}
void TView::GetData(void*) {}
void TView::SetData(const void*) {}

// --- state -----------------------------------------------------------------------------------

void TView::SetState(uint16_t state, bool enable) {
    // Taken before the flags change: once sfShadow is cleared, GetShadowedBounds no longer covers
    // the strip where the shadow lay.
    const TRect shadowed = GetShadowedBounds();
    if (enable)
        State |= state;
    else
        State = static_cast<uint16_t>(State & ~state);
    if (Owner == nullptr)
        return;
    if (state & sfVisible) {
        if (enable)
            DrawView();
        // On hiding, the flag is already off, so the views behind show through. On showing, this
        // brings the new shadow onto them.
        DrawUnderRect(enable ? GetShadowedBounds() : shadowed);
        if (Options & ofSelectable)
            Owner->ResetCurrent();
    }
    if (state & sfShadow)
        DrawUnderRect(enable ? GetShadowedBounds() : shadowed);
    if (state & sfFocused)
        Message(Owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
}

// Makes the view current without asking the present one; Focus is the call that lets a validating
// view refuse.
void TView::Select() {
    if (!(Options & ofSelectable))
        return;
    if (Options & ofTopSelect)
        MakeFirst();
    if (Owner != nullptr)
        Owner->SetCurrent(this, TGroup::normalSelect);
}

bool TView::Focus() {
    if (State & (sfSelected | sfModal))
        return true;
    if (Owner == nullptr)
        return true;
    // Owners are focused from the outside in, stopping at one that is selected or modal. If the
    // check below then refuses, owners further out may already have been selected.
    if (!Owner->Focus())
        return false;
    TView* current = Owner->Current;
    if (current != nullptr && (current->Options & ofValidate) && !current->Valid(cmReleasedFocus))
        return false;
    // Select does nothing for a view without ofSelectable, so true does not prove that the view
    // became current.
    Select();
    return true;
}

void TView::Show() {
    if (!(State & sfVisible))
        SetState(sfVisible, true);
}

void TView::Hide() {
    if (State & sfVisible)
        SetState(sfVisible, false);
}

void TView::MakeFirst() {
    if (Owner != nullptr)
        Owner->PutInFront(this);
}

uint16_t TView::GetHelpCtx() const {
    return HelpCtx;
}

void TView::SetCursor(int x, int y) {
    Cursor = {x, y};
}
void TView::ShowCursor() {
    SetState(sfCursorVis, true);
}
void TView::HideCursor() {
    SetState(sfCursorVis, false);
}
void TView::NormalCursor() {
    SetState(sfCursorIns, false);
}
void TView::BlockCursor() {
    SetState(sfCursorIns, true);
}

// --- geometry --------------------------------------------------------------------------------

TPoint TView::MakeGlobal(TPoint local) const {
    // Adds each origin up to the root: a view at (2,1) in an owner at (10,5) has its corner at
    // (12,6). MakeLocal undoes this by subtracting the same origins.
    for (const TView* v = this; v != nullptr; v = v->Owner)
        local = local + v->Origin;
    return local;
}

TPoint TView::MakeLocal(TPoint global) const {
    for (const TView* v = this; v != nullptr; v = v->Owner)
        global = global - v->Origin;
    return global;
}

TRect TView::GetShadowedBounds() const {
    TRect r = GetBounds();
    if (State & sfShadow) {
        r.b.x += ShadowSize.x;
        r.b.y += ShadowSize.y;
    }
    return r;
}

// Draws the view in its new place but does not repair the area it left; Locate does that.
void TView::ChangeBounds(const TRect& bounds) {
    Origin = bounds.a;
    Size = bounds.b - bounds.a;
    DrawView();
}

void TView::SizeLimits(TPoint& min, TPoint& max) {
    min = {0, 0};
    max = Owner != nullptr ? Owner->Size : TPoint{INT_MAX, INT_MAX};
}

void TView::CalcBounds(TRect& bounds, TPoint delta) {
    bounds = GetBounds();
    // A view that does not follow its owner keeps its size: a screen made smaller for a while
    // only clips it, and nothing inside it is squeezed away for good.
    if ((GrowMode & gfGrowAll) == 0)
        return;
    // With a delta of 20 columns, a view at 10..30 becomes 10..50 with gfGrowHiX alone, and 30..50
    // when gfGrowLoX is set too.
    if (GrowMode & gfGrowLoX)
        bounds.a.x += delta.x;
    if (GrowMode & gfGrowHiX)
        bounds.b.x += delta.x;
    if (GrowMode & gfGrowLoY)
        bounds.a.y += delta.y;
    if (GrowMode & gfGrowHiY)
        bounds.b.y += delta.y;
    TPoint min, max;
    SizeLimits(min, max);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. Only the far edge is corrected; the origin stays.
    bounds.b.x = bounds.a.x + std::clamp(bounds.Width(), min.x, std::max(min.x, max.x));
    bounds.b.y = bounds.a.y + std::clamp(bounds.Height(), min.y, std::max(min.y, max.y));
}

void TView::Locate(TRect bounds) {
    TPoint min, max;
    SizeLimits(min, max);
    bounds.b.x = bounds.a.x + std::clamp(bounds.Width(), min.x, std::max(min.x, max.x));
    bounds.b.y = bounds.a.y + std::clamp(bounds.Height(), min.y, std::max(min.y, max.y));
    if (bounds == GetBounds())
        return;
    // The old rectangle must be read before ChangeBounds overwrites it. Joined with the new one,
    // it covers both the uncovered area and the place where the shadow now falls.
    TRect under = GetShadowedBounds();
    ChangeBounds(bounds);
    if (State & sfVisible) {
        under.Union(GetShadowedBounds());
        DrawUnderRect(under);
    }
}

void TView::MoveTo(int x, int y) {
    Locate({{x, y}, TPoint{x, y} + Size});
}
void TView::GrowTo(int x, int y) {
    Locate({Origin, Origin + TPoint{x, y}});
}

void TView::DragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize) {
    SetState(sfDragging, true);
    const auto limit = [&](TPoint p) {
        // Keeps at least one column within the limits: a view 10 wide in 0..80 may start at
        // -9..79. dmLimitLoX raises the lowest start to 0 and dmLimitHiX lowers the highest to 70.
        // The high limits come last, so they win when the view is larger than the area.
        p.x = std::clamp(p.x, limits.a.x - Size.x + 1, std::max(limits.a.x, limits.b.x - 1));
        p.y = std::clamp(p.y, limits.a.y - Size.y + 1, std::max(limits.a.y, limits.b.y - 1));
        if (mode & dmLimitLoX)
            p.x = std::max(p.x, limits.a.x);
        if (mode & dmLimitLoY)
            p.y = std::max(p.y, limits.a.y);
        if (mode & dmLimitHiX)
            p.x = std::min(p.x, limits.b.x - Size.x);
        if (mode & dmLimitHiY)
            p.y = std::min(p.y, limits.b.y - Size.y);
        return p;
    };
    if (Owner != nullptr && event.What == evMouseDown) {
        if (mode & dmDragMove) {
            // Measured in the owner's coordinates, because the view's own shift as it moves.
            // Pressed at (12,5) with the origin at (10,5), the offset is (-2,0), so the mouse at
            // (20,8) puts the origin at (18,8).
            const TPoint offset = Origin - Owner->MakeLocal(event.Mouse.Where);
            while (MouseEvent(event, evMouseMove)) {
                const TPoint p = limit(Owner->MakeLocal(event.Mouse.Where) + offset);
                MoveTo(p.x, p.y);
            }
        } else if (mode & dmDragGrow) {
            // Keeps the gap between size and mouse: a 20 by 10 view grabbed at (29,14) has the
            // offset (-9,-4), so the mouse at (34,16) makes it 25 by 12.
            const TPoint offset = Size - Owner->MakeLocal(event.Mouse.Where);
            while (MouseEvent(event, evMouseMove)) {
                TPoint s = Owner->MakeLocal(event.Mouse.Where) + offset;
                s.x = std::clamp(s.x, minSize.x, std::max(minSize.x, maxSize.x));
                s.y = std::clamp(s.y, minSize.y, std::max(minSize.y, maxSize.y));
                GrowTo(s.x, s.y);
            }
        }
    }
    SetState(sfDragging, false);
}

// --- commands --------------------------------------------------------------------------------

bool TView::CommandEnabled(uint16_t command) {
    return !DisabledCommands()[command];
}

void TView::EnableCommand(uint16_t command) {
    // CommandSetChanged is raised only on a real change, so repeated calls cause no needless
    // updates.
    if (DisabledCommands()[command]) {
        DisabledCommands()[command] = false;
        CommandSetChanged = true;
    }
}

void TView::DisableCommand(uint16_t command) {
    if (!DisabledCommands()[command]) {
        DisabledCommands()[command] = true;
        CommandSetChanged = true;
    }
}

TView* TView::NextView() const {
    if (Owner == nullptr)
        return nullptr;
    const auto& subs = Owner->Subviews();
    // Written as i + 1 < size because size() - 1 would wrap round on an empty list. The last view
    // is not matched and gets null.
    for (size_t i = 0; i + 1 < subs.size(); ++i)
        if (subs[i].get() == this)
            return subs[i + 1].get();
    return nullptr;
}

TView* TView::PrevView() const {
    if (Owner == nullptr)
        return nullptr;
    const auto& subs = Owner->Subviews();
    for (size_t i = 1; i < subs.size(); ++i)
        if (subs[i].get() == this)
            return subs[i - 1].get();
    return nullptr;
}

// --- helpers ---------------------------------------------------------------------------------

void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr) {
    if (receiver == nullptr)
        return nullptr;
    TEvent event;
    event.What = what;
    event.Message.Command = command;
    event.Message.InfoPtr = infoPtr;
    receiver->HandleEvent(event);
    // Handled means that What was cleared. A receiver that turns the event into another one counts
    // as not having handled it.
    return event.What == evNothing ? event.Message.InfoPtr : nullptr;
}

char HotKey(std::string_view text) {
    const size_t p = text.find('~');
    // A tilde at the very end has no letter after it. A closing tilde is not required: "E~x~it"
    // and "E~xit" both give 'X'.
    if (p == std::string_view::npos || p + 1 >= text.size())
        return 0;
    const char c = text[p + 1];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

namespace {
constexpr uint8_t AltDigitScan(char c) {
    // The digits run 1 to 9 and then 0: '1' is 0x78, '9' is 0x80 and '0' is 0x81.
    return static_cast<uint8_t>(c == '0' ? 0x81 : 0x78 + (c - '1'));
}
}  // namespace

char GetAltChar(uint16_t keyCode) {
    // A low byte other than zero marks a code that is not an Alt code. Otherwise the high byte is
    // compared with each letter and digit in turn, so 0x7900 gives '2'.
    if ((keyCode & 0xFF) != 0)
        return 0;
    const uint8_t scan = static_cast<uint8_t>(keyCode >> 8);
    for (char c = 'A'; c <= 'Z'; ++c)
        if (ScanCodeOfLetter(c) == scan)
            return c;
    for (char c = '0'; c <= '9'; ++c)
        if (AltDigitScan(c) == scan)
            return c;
    return 0;
}

// The reverse of GetAltChar, taking either case: '3' gives 0x7A00. Characters other than letters
// and digits give 0.
uint16_t GetAltCode(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return AltKey(c);
    if (c >= '0' && c <= '9')
        return static_cast<uint16_t>(AltDigitScan(c) << 8);
    return 0;
}
