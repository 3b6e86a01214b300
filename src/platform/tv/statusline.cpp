/*
 * Shows a row of command entries chosen by the help context and turns clicks and keys on them into
 * command events. Update stores the top view's context in helpCtx_, and drawing, hit testing and
 * key lookup all find their entries from it through CurrentDef. DrawSelect and ItemAt lay the
 * entries out separately with the same arithmetic, so a change of spacing has to be made in both.
 */
#include "platform/tv/statusline.h"

#include "platform/tv/palettes.h"

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs)
    : TView(bounds), Defs(std::move(defs)) {
    Options |= ofPreProcess;
    // Not in TView's default mask; without it cmCommandSetChanged would not arrive and the entries
    // would keep stale colours.
    EventMask |= evBroadcast;
    GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

TPalette TStatusLine::GetPalette() const {
    return cpStatusLine;
}

std::string TStatusLine::Hint(uint16_t) {
    return {};
}

const TStatusDef* TStatusLine::CurrentDef() const {
    // Both ends are inclusive and the first match wins, so a narrow range has to stand before a
    // wide one that covers it.
    for (const TStatusDef& d : Defs)
        if (helpCtx_ >= d.Min && helpCtx_ <= d.Max)
            return &d;
    return nullptr;
}

void TStatusLine::Draw() {
    DrawSelect(nullptr);
}

void TStatusLine::DrawSelect(const TStatusItem* selected) {
    const uint16_t cNormal = GetColor(0x0301);
    const uint16_t cSelect = GetColor(0x0604);
    const uint16_t cNormDisabled = GetColor(0x0202);
    const uint16_t cSelDisabled = GetColor(0x0505);
    TDrawBuffer b(Size.x);
    b.MoveChar(0, ' ', static_cast<uint8_t>(cNormal), Size.x);
    int x = 0;
    if (const TStatusDef* def = CurrentDef()) {
        for (const TStatusItem& item : def->Items) {
            if (item.Text.empty())
                continue;
            const int l = CStrLen(item.Text);
            // Needs one blank and l columns of text: at x = 70 of 80, l = 9 still fits, while l =
            // 10 ends the loop, shorter entries after it included.
            if (x + l >= Size.x)
                break;
            const bool enabled = CommandEnabled(item.Command);
            const uint16_t color = &item == selected ? (enabled ? cSelect : cSelDisabled)
                                                     : (enabled ? cNormal : cNormDisabled);
            b.MoveChar(x, ' ', static_cast<uint8_t>(color), 1);
            b.MoveCStr(x + 1, item.Text, color);
            b.MoveChar(x + l + 1, ' ', static_cast<uint8_t>(color), 1);
            x += l + 2;
        }
    }
    const std::string hint = Hint(helpCtx_);
    // At least one column must remain after the two of the separator: at x = 70 of 80 the hint is
    // cut to 8 characters.
    if (!hint.empty() && x + 2 < Size.x) {
        b.MoveStr(x, "\xB3 ", static_cast<uint8_t>(cNormal));
        b.MoveStr(x + 2, hint.substr(0, static_cast<size_t>(Size.x - x - 2)),
                  static_cast<uint8_t>(cNormal));
    }
    WriteLine(0, 0, Size.x, 1, b);
}

const TStatusItem* TStatusLine::ItemAt(TPoint p) const {
    if (p.y != 0)
        return nullptr;
    const TStatusDef* def = CurrentDef();
    if (def == nullptr)
        return nullptr;
    int x = 0;
    for (const TStatusItem& item : def->Items) {
        if (item.Text.empty())
            continue;
        // An entry is its text with a blank on each side, as drawn: 6 visible characters at x = 0
        // take columns 0 to 7, and the next entry starts at 8.
        const int next = x + CStrLen(item.Text) + 2;
        if (p.x >= x && p.x < next)
            return &item;
        x = next;
    }
    return nullptr;
}

void TStatusLine::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    // Keys typed ahead of Idle must meet the definition of the view that now has the focus.
    if (event.What & (evKeyDown | evMouseDown))
        Update();
    switch (event.What) {
        case evMouseDown: {
            const TStatusItem* item = nullptr;
            // item is the entry lit now, and a redraw happens only when the mouse crosses to
            // another one. A release outside the entries leaves it null, so no command results.
            do {
                const TStatusItem* under = ItemAt(MakeLocal(event.Mouse.Where));
                if (under != item)
                    DrawSelect(item = under);
            } while (MouseEvent(event, evMouseMove));
            DrawSelect(nullptr);
            if (item != nullptr && item->Command != 0 && CommandEnabled(item->Command)) {
                // Translated in place: the loop that asked for the event gets the command.
                event = CommandEvent(item->Command);
            } else {
                ClearEvent(event);
            }
            break;
        }
        case evKeyDown:
            if (const TStatusDef* def = CurrentDef()) {
                for (const TStatusItem& item : def->Items) {
                    if (item.KeyCode != 0 && item.KeyCode == event.KeyDown.KeyCode &&
                        item.Command != 0 && CommandEnabled(item.Command)) {
                        event = CommandEvent(item.Command);
                        return;
                    }
                }
            }
            break;
        case evBroadcast:
            if (event.Message.Command == cmCommandSetChanged)
                DrawView();
            break;
        default:
            break;
    }
}

void TStatusLine::Update() {
    TView* top = TopView();
    const uint16_t h = top != nullptr ? top->GetHelpCtx() : hcNoContext;
    // shown_ makes the first call draw even when the context equals the initial 0.
    if (shown_ && h == helpCtx_)
        return;
    shown_ = true;
    helpCtx_ = h;
    DrawView();
}
