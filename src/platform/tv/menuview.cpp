/*
 * Draws the menu bar and its drop-down boxes and runs them as nested modal loops. The bar's
 * HandleEvent turns a click, an Alt letter or cmMenu into ExecuteMenu, which opens a box for the
 * current entry and acts on the outcome its Run returns; a box runs its submenus the same way.
 * Escape and Left end one inner level, while the other outcomes pass up to the bar. A chosen
 * command isn't carried out here but posted as an event at the end. Bar and boxes read their
 * entries by pointer from the bar's Menu, so that tree must not change while a menu runs.
 */
#include "platform/tv/menuview.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/tv/group.h"
#include "platform/tv/palettes.h"

namespace {

constexpr char submenuMark = '\x10';

}  // namespace

// --- TMenuView -------------------------------------------------------------------------------

TMenuView::TMenuView(const TRect& bounds, const std::vector<TMenuItem>* items)
    : TView(bounds), Items(items) {
    EventMask |= evBroadcast;
}

TPalette TMenuView::GetPalette() const {
    return cpMenuView;
}

// A submenu counts as enabled even when the commands in it are all disabled.
bool TMenuView::Enabled(int index) const {
    if (index < 0 || index >= static_cast<int>(Items->size()))
        return false;
    const TMenuItem& item = (*Items)[static_cast<size_t>(index)];
    return !item.IsSeparator() && (item.IsSubMenu() || CommandEnabled(item.Command));
}

// Answers two attributes in one word: the low byte for plain text, the high byte for the hot
// letter. 0x0301 uses palette entry 1 for the text and 3 for the letter; the disabled pairs name
// one entry twice, so the hot letter doesn't stand out.
uint16_t TMenuView::ItemColor(const TMenuItem& item, bool selected) const {
    const bool enabled = item.IsSubMenu() || CommandEnabled(item.Command);
    if (selected)
        return GetColor(enabled ? 0x0604 : 0x0505);
    return GetColor(enabled ? 0x0301 : 0x0202);
}

// Disabled entries are passed over, so a later entry with the same letter can still answer. Zero
// stands for a key without a character and matches nothing.
int TMenuView::FindHot(char c) const {
    if (c == 0)
        return -1;
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (size_t i = 0; i < Items->size(); ++i)
        if (HotKey((*Items)[i].Name) == c && Enabled(static_cast<int>(i)))
            return static_cast<int>(i);
    return -1;
}

// --- TMenuBox --------------------------------------------------------------------------------

TMenuBox::TMenuBox(const TRect& bounds, const std::vector<TMenuItem>* items, TMenuBar* bar)
    : TMenuView(bounds, items), bar_(bar) {
    State |= sfShadow;
}

// Text starts at cell 3 and three cells stay free at the right, hence the 6. "~O~pen" with Param
// "F3" needs 4 + 6 + 2 + 2 = 14 cells, as the tildes take none. At x 70 under a limit of 80 such a
// box moves left to 66; one wider than the limits keeps its left edge inside and runs over at the
// right.
TRect TMenuBox::BoundsFor(const std::vector<TMenuItem>& items, TPoint at, const TRect& limits) {
    int w = 10;
    for (const TMenuItem& item : items) {
        int l = CStrLen(item.Name) + 6;
        if (!item.Param.empty())
            l += static_cast<int>(item.Param.size()) + 2;
        if (item.IsSubMenu())
            l += 2;
        w = std::max(w, l);
    }
    const int h = static_cast<int>(items.size()) + 2;
    TRect r{at, at + TPoint{w, h}};
    if (r.b.x > limits.b.x)
        r.Move(std::max(limits.a.x, limits.b.x - w) - r.a.x, 0);
    if (r.b.y > limits.b.y)
        r.Move(0, std::max(limits.a.y, limits.b.y - h) - r.a.y);
    return r;
}

void TMenuBox::Draw() {
    const uint16_t cNormal = GetColor(0x0301);
    const uint8_t frame = static_cast<uint8_t>(cNormal);
    TDrawBuffer b(Size.x);
    b.MoveChar(0, '\xC4', frame, Size.x);
    b.PutChar(0, '\xDA');
    b.PutChar(Size.x - 1, '\xBF');
    WriteLine(0, 0, Size.x, 1, b);
    for (size_t i = 0; i < Items->size(); ++i) {
        const TMenuItem& item = (*Items)[i];
        const int y = static_cast<int>(i) + 1;
        if (item.IsSeparator()) {
            b.MoveChar(0, '\xC4', frame, Size.x);
            b.PutChar(0, '\xC3');
            b.PutChar(Size.x - 1, '\xB4');
        } else {
            const uint16_t color = ItemColor(item, static_cast<int>(i) == Current);
            b.MoveChar(0, ' ', frame, Size.x);
            b.PutChar(0, '\xB3');
            b.PutChar(Size.x - 1, '\xB3');
            b.MoveChar(1, ' ', static_cast<uint8_t>(color), Size.x - 2);
            b.MoveCStr(3, item.Name, color);
            if (!item.Param.empty())
                b.MoveStr(Size.x - 3 - static_cast<int>(item.Param.size()), item.Param,
                          static_cast<uint8_t>(color));
            if (item.IsSubMenu())
                b.PutChar(Size.x - 3, submenuMark);
        }
        WriteLine(0, y, Size.x, 1, b);
    }
    b.MoveChar(0, '\xC4', frame, Size.x);
    b.PutChar(0, '\xC0');
    b.PutChar(Size.x - 1, '\xD9');
    WriteLine(0, Size.y - 1, Size.x, 1, b);
}

// The frame and separators answer -1, but disabled entries give their index: they can be
// highlighted, and OpenOrChoose turns them down. The index stays in range because BoundsFor makes
// a box as high as its entries plus two.
int TMenuBox::ItemAt(TPoint global) const {
    const TPoint p = MakeLocal(global);
    if (p.x < 1 || p.x >= Size.x - 1 || p.y < 1 || p.y >= Size.y - 1)
        return -1;
    const int i = p.y - 1;
    return (*Items)[static_cast<size_t>(i)].IsSeparator() ? -1 : i;
}

void TMenuBox::MoveBy(int step) {
    const int n = static_cast<int>(Items->size());
    for (int k = 1; k <= n; ++k) {
        // C++ remainders keep the sign, hence the second one: going up from entry 0 of 5, -1 % 5
        // is -1, and (-1 + 5) % 5 is 4. The loop runs to n so that a sole selectable entry finds
        // itself; with nothing but separators Current stays.
        const int i = ((Current + step * k) % n + n) % n;
        if (!(*Items)[static_cast<size_t>(i)].IsSeparator()) {
            Current = i;
            return;
        }
    }
}

std::optional<TMenuOutcome> TMenuBox::OpenOrChoose(int i) {
    const TMenuItem& item = (*Items)[static_cast<size_t>(i)];
    if (!item.IsSubMenu()) {
        if (CommandEnabled(item.Command))
            return TMenuOutcome{TMenuOutcome::Chosen, item.Command};
        return std::nullopt;
    }
    if (Owner == nullptr)
        return std::nullopt;
    const TRect r = BoundsFor(item.SubMenu, Origin + TPoint{Size.x - 2, i + 1}, Owner->GetExtent());
    // The owner holds the box, so sub is valid until Delete; the entries themselves stay in the
    // bar's tree.
    TMenuBox* sub = Owner->Insert(std::make_unique<TMenuBox>(r, &item.SubMenu, bar_));
    const TMenuOutcome out = sub->Run(false);
    Owner->Delete(sub);
    // Leaving the inner box by Esc or Left comes back to this one.
    if (out.What == TMenuOutcome::Escape || out.What == TMenuOutcome::Left)
        return std::nullopt;
    // Chosen, Right, Leave and OpenBarItem close this box too, and so on up to the bar, which acts
    // on them.
    return out;
}

std::optional<TMenuOutcome> TMenuBox::OnKey(const TEvent& e) {
    const uint16_t key = e.KeyDown.KeyCode;
    switch (key) {
        case kbUp:
            MoveBy(-1);
            return std::nullopt;
        case kbDown:
            MoveBy(1);
            return std::nullopt;
        case kbHome:
            Current = -1;
            MoveBy(1);
            return std::nullopt;
        case kbEnd:
            // From 0 a step back wraps to n - 1; from -1 it would land on n - 2.
            Current = 0;
            MoveBy(-1);
            return std::nullopt;
        case kbEsc:
            return TMenuOutcome{TMenuOutcome::Escape};
        case kbLeft:
            return TMenuOutcome{TMenuOutcome::Left};
        case kbRight:
            if (Current >= 0 && (*Items)[static_cast<size_t>(Current)].IsSubMenu())
                return OpenOrChoose(Current);
            return TMenuOutcome{TMenuOutcome::Right};
        case kbF10:
            return TMenuOutcome{TMenuOutcome::Leave};
        case kbEnter:
            return Current >= 0 ? OpenOrChoose(Current) : std::nullopt;
        default:
            break;
    }
    // Alt letters belong to the bar even while a box is open. One that fits no bar entry is
    // swallowed.
    if (const char alt = GetAltChar(key); alt != 0) {
        for (size_t k = 0; k < bar_->Items->size(); ++k)
            if (HotKey((*bar_->Items)[k].Name) == alt)
                return TMenuOutcome{TMenuOutcome::OpenBarItem, 0, static_cast<int>(k)};
        return std::nullopt;
    }
    if (const int i = FindHot(static_cast<char>(e.KeyDown.CharCode())); i >= 0) {
        Current = i;
        // Run redraws after OnKey returns, which is too late here: an inner box may run first, and
        // this entry has to show as highlighted behind it.
        DrawView();
        return OpenOrChoose(i);
    }
    return std::nullopt;
}

std::optional<TMenuOutcome> TMenuBox::OnMouse(const TEvent& e, bool& dragged) {
    if (e.What == evMouseUp) {
        if (MouseInView(e.Mouse.Where)) {
            const int i = ItemAt(e.Mouse.Where);
            if (i < 0)
                return std::nullopt;
            Current = i;
            DrawView();
            return OpenOrChoose(i);
        }
        // Released away from the menus after dragging: nothing chosen.
        if (dragged && bar_->ItemAt(e.Mouse.Where) < 0)
            return TMenuOutcome{TMenuOutcome::Leave};
        // Without a drag the box stays: a plain click on the bar opens it, and letting go of the
        // button there must not close it again.
        return std::nullopt;
    }
    // Moving without a button held leaves the highlight alone.
    const bool pressed = e.What == evMouseDown || e.Mouse.Buttons != 0;
    if (MouseInView(e.Mouse.Where)) {
        if (pressed) {
            if (const int i = ItemAt(e.Mouse.Where); i >= 0)
                Current = i;
            dragged = dragged || e.What == evMouseMove;
        }
        return std::nullopt;
    }
    if (const int b = bar_->ItemAt(e.Mouse.Where); b >= 0) {
        // Dragging along the bar switches menus; ByMouse makes the next box open as after a press,
        // with nothing highlighted.
        if (pressed && b != bar_->Current)
            return TMenuOutcome{TMenuOutcome::OpenBarItem, 0, b, true};
        if (e.What == evMouseDown && b == bar_->Current)
            return TMenuOutcome{TMenuOutcome::Escape};
        return std::nullopt;
    }
    if (e.What == evMouseDown)
        return TMenuOutcome{TMenuOutcome::Leave};
    return std::nullopt;
}

// Opened by mouse, nothing is highlighted until the pressed pointer enters the box; opened by key,
// the first entry that isn't a separator is.
TMenuOutcome TMenuBox::Run(bool byMouse) {
    Current = -1;
    if (!byMouse)
        MoveBy(1);
    DrawView();
    bool dragged = false;
    while (true) {
        TEvent e;
        GetEvent(e);
        if (InputEnded)
            return {TMenuOutcome::Leave};
        const int before = Current;
        std::optional<TMenuOutcome> out;
        if (e.What == evKeyDown) {
            out = OnKey(e);
        } else if (e.What & (evMouseDown | evMouseMove | evMouseUp)) {
            out = OnMouse(e, dragged);
        } else if (e.What == evCommand) {
            // A command from elsewhere (a status line key) closes the menu and then runs;
            // cmMenu (F10 again) only closes it.
            if (e.Message.Command != cmMenu)
                PutEvent(e);
            out = TMenuOutcome{TMenuOutcome::Leave};
        }
        if (out)
            return *out;
        if (Current != before)
            DrawView();
    }
}

// --- TMenuBar --------------------------------------------------------------------------------

TMenuBar::TMenuBar(const TRect& bounds, TMenu menu)
    : TMenuView(bounds, nullptr), Menu(std::move(menu)) {
    // The base is built before Menu exists, so Items can't be set until here. It points into this
    // object, which therefore must not be copied or moved.
    Items = &Menu.Items;
    // Lets the bar see keys before the focused view does, so that shortcuts work whichever view
    // has the focus.
    Options |= ofPreProcess;
    GrowMode = gfGrowHiX;
}

// Counts a blank on both sides of each name: with "File" and "Edit" the entries start at 1 and 1 +
// 4 + 2 = 7.
int TMenuBar::ItemX(int index) const {
    int x = 1;
    for (int i = 0; i < index && i < static_cast<int>(Items->size()); ++i)
        x += CStrLen((*Items)[static_cast<size_t>(i)].Name) + 2;
    return x;
}

int TMenuBar::ItemAt(TPoint global) const {
    const TPoint p = MakeLocal(global);
    if (p.y != 0 || p.x < 0 || p.x >= Size.x)
        return -1;
    for (size_t i = 0; i < Items->size(); ++i) {
        const int x = ItemX(static_cast<int>(i));
        if (p.x >= x && p.x < x + CStrLen((*Items)[i].Name) + 2)
            return static_cast<int>(i);
    }
    return -1;
}

void TMenuBar::Draw() {
    TDrawBuffer b(Size.x);
    b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(0x0301)), Size.x);
    for (size_t i = 0; i < Items->size(); ++i) {
        const TMenuItem& item = (*Items)[i];
        const int x = ItemX(static_cast<int>(i));
        const int l = CStrLen(item.Name);
        if (x + l + 2 > Size.x)
            break;
        const uint16_t color = ItemColor(item, static_cast<int>(i) == Current);
        b.MoveChar(x, ' ', static_cast<uint8_t>(color), 1);
        b.MoveCStr(x + 1, item.Name, color);
        b.MoveChar(x + l + 1, ' ', static_cast<uint8_t>(color), 1);
    }
    WriteLine(0, 0, Size.x, 1, b);
}

// Searches depth first. A disabled entry doesn't end the search, so another with the same key can
// answer. As 0 means none, an entry with command 0 can't be found.
uint16_t TMenuBar::FindShortcut(const std::vector<TMenuItem>& items, uint16_t keyCode) const {
    for (const TMenuItem& item : items) {
        if (item.IsSubMenu()) {
            if (const uint16_t c = FindShortcut(item.SubMenu, keyCode))
                return c;
        } else if (item.KeyCode != 0 && item.KeyCode == keyCode && CommandEnabled(item.Command)) {
            return item.Command;
        }
    }
    return 0;
}

uint16_t TMenuBar::ExecuteMenu(int start, bool open, bool byMouse) {
    if (Items->empty() || Owner == nullptr)
        return 0;
    Current = std::clamp(start, 0, static_cast<int>(Items->size()) - 1);
    uint16_t result = 0;
    bool running = true;
    // Each turn either acts on the current entry, when open is true, or waits for an event with
    // the entry just highlighted on the bar.
    while (running && !InputEnded) {
        DrawView();
        const TMenuItem& item = (*Items)[static_cast<size_t>(Current)];
        if (open && item.IsSubMenu()) {
            const TPoint at = Origin + TPoint{ItemX(Current) - 1, 1};
            const TRect r = TMenuBox::BoundsFor(item.SubMenu, at, Owner->GetExtent());
            TMenuBox* box = Owner->Insert(std::make_unique<TMenuBox>(r, &item.SubMenu, this));
            const TMenuOutcome out = box->Run(byMouse);
            Owner->Delete(box);
            // Holds for one opening: after Left or Right the next box has to start with a
            // highlighted entry.
            byMouse = false;
            const int n = static_cast<int>(Items->size());
            switch (out.What) {
                case TMenuOutcome::Chosen:
                    result = out.Command;
                    running = false;
                    break;
                case TMenuOutcome::Escape:
                    // Back to the highlighted bar, where a second Esc ends the menu.
                    open = false;
                    break;
                case TMenuOutcome::Left:
                    // Adding n - 1 steps back without going negative: from 0 of 4 it gives 3. open
                    // stays true, so the neighbour's menu drops at once.
                    Current = (Current + n - 1) % n;
                    break;
                case TMenuOutcome::Right:
                    Current = (Current + 1) % n;
                    break;
                case TMenuOutcome::OpenBarItem:
                    Current = out.BarItem;
                    byMouse = out.ByMouse;
                    break;
                case TMenuOutcome::Leave:
                    running = false;
                    break;
            }
            continue;
        }
        if (open && !item.IsSubMenu()) {
            // An entry of the bar itself: choosing it gives its command.
            if (CommandEnabled(item.Command))
                result = item.Command;
            break;
        }
        TEvent e;
        GetEvent(e);
        const int n = static_cast<int>(Items->size());
        if (e.What == evKeyDown) {
            const uint16_t key = e.KeyDown.KeyCode;
            if (key == kbLeft) {
                Current = (Current + n - 1) % n;
            } else if (key == kbRight) {
                Current = (Current + 1) % n;
            } else if (key == kbDown || key == kbEnter) {
                open = true;
            } else if (key == kbEsc || key == kbF10) {
                running = false;
            } else {
                char c = GetAltChar(key);
                if (c == 0)
                    c = static_cast<char>(e.KeyDown.CharCode());
                if (const int i = FindHot(c); i >= 0) {
                    Current = i;
                    open = true;
                }
            }
        } else if (e.What == evMouseDown) {
            if (const int i = ItemAt(e.Mouse.Where); i >= 0) {
                Current = i;
                open = true;
                byMouse = true;
            } else {
                running = false;
            }
        } else if (e.What == evCommand) {
            if (e.Message.Command != cmMenu)
                PutEvent(e);
            running = false;
        }
    }
    Current = -1;
    DrawView();
    // Posted once the boxes are gone and the bar is redrawn, so the command goes through the
    // normal event flow and not through this loop. If a box closed on a command from elsewhere,
    // result is 0 and just that command goes back.
    if (result != 0)
        PutEvent(CommandEvent(result));
    return result;
}

void TMenuBar::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    switch (event.What) {
        case evMouseDown:
            if (const int i = ItemAt(event.Mouse.Where); i >= 0) {
                ClearEvent(event);
                ExecuteMenu(i, true, true);
            }
            break;
        case evKeyDown:
            // An Alt letter that fits no enabled bar entry goes on to the shortcuts, so Alt-X can
            // be a command's key.
            if (const char c = GetAltChar(event.KeyDown.KeyCode); c != 0) {
                if (const int i = FindHot(c); i >= 0) {
                    ClearEvent(event);
                    ExecuteMenu(i, true, false);
                    break;
                }
            }
            if (const uint16_t command = FindShortcut(*Items, event.KeyDown.KeyCode)) {
                // The key event becomes the command in place and is left uncleared for the views
                // that handle it after the bar.
                event = CommandEvent(command);
            }
            break;
        case evCommand:
            if (event.Message.Command == cmMenu) {
                ClearEvent(event);
                ExecuteMenu(0, false, false);
            }
            break;
        default:
            break;
    }
}
