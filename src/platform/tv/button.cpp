/*
 * Draws a push button with its shadow and turns clicks, hot keys, the space bar and the cmDefault
 * broadcast into a call to Press, which sends the command. DrawState paints both the raised and
 * the pushed-in look from State and amDefault_. Buttons settle the default role by broadcasts
 * through their owner: SetState passes focus changes to MakeDefault, and a bfDefault button
 * answers them in HandleEvent.
 */
#include "platform/tv/button.h"

#include "platform/tv/group.h"
#include "platform/tv/palettes.h"

namespace {

constexpr char shadowTop = '\xDC';
constexpr char shadowSide = '\xDB';
constexpr char shadowBottom = '\xDF';

char Upper(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
}

}  // namespace

TButton::TButton(const TRect& bounds, std::string title, uint16_t command, uint8_t flags)
    : TView(bounds),
      Title(std::move(title)),
      Command(command),
      Flags(flags),
      amDefault_((flags & bfDefault) != 0) {
    Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    EventMask |= evBroadcast;
    if (!CommandEnabled(command))
        State |= sfDisabled;
}

TPalette TButton::GetPalette() const {
    return cpButton;
}

void TButton::Draw() {
    DrawState(false);
}

void TButton::DrawState(bool down) {
    // Disabled beats selected, which beats default. The low byte paints the face; the title gets
    // the whole pair.
    uint16_t cButton = GetColor(0x0501);
    if (State & sfDisabled)
        cButton = GetColor(0x0404);
    else if ((State & sfActive) && (State & sfSelected))
        cButton = GetColor(0x0703);
    else if (amDefault_)
        cButton = GetColor(0x0602);
    const uint8_t cShadow = MapColor(8);
    const int face = Size.x - 1;
    const int titleRow = Size.y / 2 - 1 < 0 ? 0 : Size.y / 2 - 1;
    TDrawBuffer b(Size.x);
    // The last row is kept for the shadow; a button one row high has none, and the second
    // condition still draws its face.
    for (int y = 0; y < Size.y - 1 || (Size.y == 1 && y == 0); ++y) {
        b.MoveChar(0, ' ', static_cast<uint8_t>(cButton), Size.x);
        const int x0 = down ? 1 : 0;
        if (down) {
            b.MoveChar(0, ' ', cShadow, 1);
        } else {
            b.MoveChar(face, y == 0 ? shadowTop : shadowSide, cShadow, 1);
        }
        if (y == titleRow) {
            // With Size.x 10 and a title length of 2, face is 9 and the title starts at column 3,
            // or 4 when pushed in. A title too long for the face starts at its left edge.
            const int l = (face - CStrLen(Title)) / 2;
            b.MoveCStr(x0 + (l < 0 ? 0 : l), Title, cButton);
        }
        WriteLine(0, y, Size.x, 1, b);
    }
    if (Size.y > 1) {
        b.MoveChar(0, ' ', cShadow, Size.x);
        if (!down)
            b.MoveChar(1, shadowBottom, cShadow, Size.x - 1);
        WriteLine(0, Size.y - 1, Size.x, 1, b);
    }
}

void TButton::Press() {
    Message(Owner, evBroadcast, cmRecordHistory, nullptr);
    // With bfBroadcast the owner's views get the command before Press returns; otherwise it is
    // queued as an event.
    if (Flags & bfBroadcast) {
        Message(Owner, evBroadcast, Command, this);
        return;
    }
    PutEvent(CommandEvent(Command, this));
}

void TButton::MakeDefault(bool enable) {
    // A bfDefault button never grabs the role; it only reacts to the broadcasts of others. The
    // sender lacks that flag, so its own broadcast does not touch its amDefault_.
    if (Flags & bfDefault)
        return;
    if (Owner != nullptr)
        Message(Owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    amDefault_ = enable;
    DrawView();
}

void TButton::SetState(uint16_t state, bool enable) {
    TView::SetState(state, enable);
    if (state & (sfSelected | sfActive))
        DrawView();
    if (state & sfFocused)
        MakeDefault(enable);
}

void TButton::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    switch (event.What) {
        case evMouseDown: {
            if (State & sfDisabled)
                break;
            const TRect face{0, 0, Size.x - 1, Size.y > 1 ? Size.y - 1 : 1};
            bool down = false;
            do {
                const bool over = face.Contains(MakeLocal(event.Mouse.Where));
                if (over != down)
                    DrawState(down = over);
            } while (MouseEvent(event, evMouseMove));
            // Only a release over the face presses; dragging off it has already drawn the button
            // raised and cancels the click.
            if (down && event.What == evMouseUp) {
                Press();
                DrawState(false);
            } else if (down) {
                DrawState(false);
            }
            ClearEvent(event);
            break;
        }
        case evKeyDown: {
            const char hot = HotKey(Title);
            const uint16_t key = event.KeyDown.KeyCode;
            // Alt with the hot letter works in any phase. The letter alone counts only in the
            // post-process phase, so a focused input line can take it as text first.
            const bool byHotKey =
                hot != 0 && (key == GetAltCode(hot) ||
                             (Owner != nullptr && Owner->CurrentPhase == TGroup::phPostProcess &&
                              Upper(event.KeyDown.CharCode()) == hot));
            const bool bySpace = (State & sfFocused) && event.KeyDown.CharCode() == ' ';
            if ((byHotKey || bySpace) && !(State & sfDisabled)) {
                DrawState(true);
                DrawState(false);
                Press();
                ClearEvent(event);
            }
            break;
        }
        case evBroadcast:
            switch (event.Message.Command) {
                case cmDefault:
                    if (amDefault_ && !(State & sfDisabled)) {
                        Press();
                        ClearEvent(event);
                    }
                    break;
                case cmGrabDefault:
                case cmReleaseDefault:
                    if (Flags & bfDefault) {
                        // A grab clears the role here and a release gives it back.
                        amDefault_ = event.Message.Command == cmReleaseDefault;
                        DrawView();
                    }
                    break;
                case cmCommandSetChanged: {
                    const bool disabled = !CommandEnabled(Command);
                    // SetState does not redraw for sfDisabled, hence the DrawView; an unchanged
                    // state costs no redraw.
                    if (disabled != ((State & sfDisabled) != 0)) {
                        SetState(sfDisabled, disabled);
                        DrawView();
                    }
                    break;
                }
                default:
                    break;
            }
            break;
        default:
            break;
    }
}
