/*
 * Draws wrapped text, and labels that pass the focus to another view. TStaticText breaks its text
 * into rows anew at each draw, so a change of size needs no stored layout. TLabel draws a single
 * row instead, lights up while its linked view has the focus, and sends clicks and its hot letter
 * there.
 */
#include "platform/tv/statictext.h"

#include "platform/tv/group.h"
#include "platform/tv/palettes.h"

namespace {

// At the start of a row this character centres it and the rows wrapped from it, until a lineEnd.
constexpr char centreMark = 3;
constexpr char lineEnd = 13;

char Upper(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
}

}  // namespace

TStaticText::TStaticText(const TRect& bounds, std::string text)
    : TView(bounds), Text(std::move(text)) {
    GrowMode |= gfGrowHiX;
}

TPalette TStaticText::GetPalette() const {
    return cpStaticText;
}

void TStaticText::Draw() {
    const uint8_t color = MapColor(1);
    const std::string& s = Text;
    const int l = static_cast<int>(s.size());
    const int width = Size.x;
    int p = 0;
    bool centre = false;
    TDrawBuffer b(width);
    for (int y = 0; y < Size.y; ++y) {
        b.MoveChar(0, ' ', color, width);
        if (p < l) {
            if (s[static_cast<size_t>(p)] == centreMark) {
                centre = true;
                ++p;
            }
            const int start = p;
            int wordStart = p;
            // Takes whole words while they fit.
            do {
                // Remembers where the last word began, including the spaces before it, so the row
                // can be cut back there if the word does not fit.
                wordStart = p;
                while (p < l && s[static_cast<size_t>(p)] == ' ')
                    ++p;
                while (p < l && s[static_cast<size_t>(p)] != ' ' &&
                       s[static_cast<size_t>(p)] != lineEnd)
                    ++p;
            } while (p < l && p < start + width && s[static_cast<size_t>(p)] != lineEnd);
            // At width 10, "hello brave world" is read up to 11, which is too far, so the row goes
            // back to 5 and holds "hello". A single word longer than the row has no earlier break
            // and is cut at the width.
            if (p > start + width)
                p = wordStart > start ? wordStart : start + width;
            // Five characters in a width of 10 start at column 2; an odd cell left over falls on
            // the right.
            const int x = centre ? (width - (p - start)) / 2 : 0;
            b.MoveStr(x < 0 ? 0 : x,
                      std::string_view(s).substr(static_cast<size_t>(start),
                                                 static_cast<size_t>(p - start)),
                      color);
            // Spaces at the break are dropped so the next row starts with a word. Taking the
            // lineEnd here as well means a row that is exactly full is not followed by an empty
            // one, while two lineEnds in a row do leave a blank row.
            while (p < l && s[static_cast<size_t>(p)] == ' ')
                ++p;
            if (p < l && s[static_cast<size_t>(p)] == lineEnd) {
                centre = false;
                ++p;
                if (p < l && s[static_cast<size_t>(p)] == '\n')
                    ++p;
            }
        }
        WriteLine(0, y, width, 1, b);
    }
}

TLabel::TLabel(const TRect& bounds, std::string text, TView* link)
    : TStaticText(bounds, std::move(text)), Link(link) {
    // The label does not take the focus for itself, so it needs these phases to see its hot letter
    // and the broadcasts to notice focus changes.
    Options |= ofPreProcess | ofPostProcess;
    EventMask |= evBroadcast;
}

TPalette TLabel::GetPalette() const {
    return cpLabel;
}

void TLabel::Draw() {
    // Read afresh from the linked view at each draw, so Link must be null or point to a view that
    // still exists.
    Light = Link != nullptr && (Link->State & sfFocused);
    const uint16_t color = Light ? GetColor(0x0402) : GetColor(0x0301);
    TDrawBuffer b(Size.x);
    b.MoveChar(0, ' ', static_cast<uint8_t>(color), Size.x);
    b.MoveCStr(1, Text, color);
    WriteLine(0, 0, Size.x, 1, b);
}

void TLabel::FocusLink(TEvent& event) {
    if (Link != nullptr && (Link->Options & ofSelectable))
        Link->Focus();
    // The event is used up even when there is no link or it cannot be selected.
    ClearEvent(event);
}

void TLabel::HandleEvent(TEvent& event) {
    TStaticText::HandleEvent(event);
    if (event.What == evMouseDown) {
        FocusLink(event);
    } else if (event.What == evKeyDown) {
        const char hot = HotKey(Text);
        const uint16_t key = event.KeyDown.KeyCode;
        // Alt with the letter works in either phase, but the plain letter waits for
        // post-processing so that a focused input view can take it first.
        if (hot != 0 && (key == GetAltCode(hot) ||
                         (Owner != nullptr && Owner->CurrentPhase == TGroup::phPostProcess &&
                          Upper(event.KeyDown.CharCode()) == hot)))
            FocusLink(event);
    } else if (event.What == evBroadcast && (event.Message.Command == cmReceivedFocus ||
                                             event.Message.Command == cmReleasedFocus)) {
        // These broadcasts can concern any view, so the label checks its own link and redraws only
        // when the light really changes.
        const bool light = Link != nullptr && (Link->State & sfFocused);
        if (light != Light) {
            Light = light;
            DrawView();
        }
    }
}
