/*
 * Lays a help topic out as plain text lines and shows them in a modal, scrollable dialog. ShowHelp
 * looks the topic up, NewHelpWindow sizes the dialog to the lines and the desktop, and THelpText
 * draws them. When the lines do not all fit, a scroll bar is added; the text and the bar then keep
 * each other's position, the text by setting the bar's value and the bar by its broadcast.
 */
#include "help/help_window.h"

#include <algorithm>

#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"
#include "program/commands.h"

namespace {

// 79 in all: 22 columns for the key and its blank, 52 for the meaning, and one each for the two
// frame sides, the two margins and the scroll bar.
constexpr int kWidth = HelpKeyWidth + HelpMeaningWidth + 6;  // margins, frame, scroll bar

std::string HelpLine(const THelpLine& line) {
    if (line.Heading)
        return std::string(line.Meaning);
    std::string text(line.Key);
    // Puts the meaning at column 22. A key of 22 characters or more pushes it right instead, still
    // one blank apart.
    text.resize(std::max(text.size() + 1, HelpKeyWidth + 1), ' ');
    text += line.Meaning;
    return text;
}

// The lines of text, scrolled with the keys and the scroll bar beside them.
class THelpText : public TView {
  public:
    // bar: a sibling in the same window, which outlives the text's use of it; null when every
    // line is in sight.
    THelpText(const TRect& bounds, std::vector<std::string> lines, TScrollBar* bar)
        : TView(bounds), lines_(std::move(lines)), bar_(bar) {
        Options |= ofSelectable;
        // The bar reports its moves by broadcast, which a view does not receive unless its mask
        // asks for it.
        EventMask |= evBroadcast;
        if (bar_ != nullptr)
            bar_->SetParams(0, 0, std::max(0, LastTop()), std::max(1, Size.y - 1), 1);
    }

    void Draw() override {
        const uint8_t color = MapColor(6);  // the window's static text
        TDrawBuffer b(Size.x);
        for (int y = 0; y < Size.y; ++y) {
            // Blanks the whole row first, so that no text of the previous position is left behind
            // a shorter line or below the last one.
            b.MoveChar(0, ' ', color, Size.x);
            const size_t line = static_cast<size_t>(top_ + y);
            if (line < lines_.size())
                b.MoveStr(1, std::string_view(lines_[line]).substr(0, Size.x - 1), color);
            WriteLine(0, y, Size.x, 1, b);
        }
    }

    void HandleEvent(TEvent& event) override {
        TView::HandleEvent(event);
        if (event.What == evKeyDown) {
            // One line less than the view's height, so a page keeps one line in common: with 21
            // rows, PgDn moves 20.
            const int page = std::max(1, Size.y - 1);
            switch (event.KeyDown.KeyCode) {
                case kbUp:
                    ScrollTo(top_ - 1);
                    break;
                case kbDown:
                    ScrollTo(top_ + 1);
                    break;
                case kbPgUp:
                    ScrollTo(top_ - page);
                    break;
                case kbPgDn:
                    ScrollTo(top_ + page);
                    break;
                case kbHome:
                    ScrollTo(0);
                    break;
                case kbEnd:
                    ScrollTo(LastTop());
                    break;
                case kbF1:
                    break;  // the help is open already
                default:
                    // Leaves the event uncleared, so that keys such as Esc still reach the dialog.
                    return;
            }
            ClearEvent(event);
        } else if (bar_ != nullptr && event.What == evBroadcast &&
                   event.Message.Command == cmScrollBarChanged && event.Message.InfoPtr == bar_ &&
                   bar_->Value != top_) {
            top_ = bar_->Value;
            DrawView();
        }
    }

  private:
    // The highest first line that still fills the view: 27 lines in 21 rows give 6; 0 when all
    // fit.
    int LastTop() const { return std::max(0, static_cast<int>(lines_.size()) - Size.y); }
    void ScrollTo(int top) {
        // Set before the bar is told, so that the bar's broadcast finds both equal and HandleEvent
        // ignores it.
        top_ = std::clamp(top, 0, LastTop());
        if (bar_ != nullptr)
            bar_->SetValue(top_);
        DrawView();
    }

    std::vector<std::string> lines_;
    TScrollBar* bar_;  // a sibling owned by the window, or null
    int top_ = 0;
};

}  // namespace

std::vector<std::string> HelpLines(const THelpTopic& topic) {
    std::vector<std::string> lines;
    for (const auto* part : {&topic.Lines, &topic.Shared}) {
        for (const THelpLine& line : *part)
            lines.push_back(HelpLine(line));
    }
    return lines;
}

std::unique_ptr<TDialog> NewHelpWindow(const THelpTopic& topic) {
    std::vector<std::string> lines = HelpLines(topic);
    const TPoint desk = TProgram::DeskTop != nullptr ? TProgram::DeskTop->Size : TPoint{80, 23};
    const int width = std::min(kWidth, desk.x);
    // Two rows go to the frame. The upper bound is raised to 3 as well because std::clamp needs it
    // not to be below the lower one.
    const int height = std::clamp(static_cast<int>(lines.size()) + 2, 3, std::max(3, desk.y));
    auto window =
        std::make_unique<TDialog>(TRect(0, 0, width, height), "Help: " + std::string(topic.Title));
    window->Options |= ofCentered;
    window->HelpCtx = hcHelpWindow;
    // Both owned by the window; the text uses the bar for as long as both live. A bar only
    // where the lines do not all fit.
    const bool scrolls = static_cast<int>(lines.size()) > height - 2;
    // Inserted before the text, which takes the pointer in its constructor.
    TScrollBar* bar = scrolls ? window->Insert(std::make_unique<TScrollBar>(
                                    TRect(width - 2, 1, width - 1, height - 1)))
                              : nullptr;
    auto* text = window->Insert(
        std::make_unique<THelpText>(TRect(1, 1, width - 2, height - 1), std::move(lines), bar));
    text->Select();
    return window;
}

void ShowHelp(uint16_t helpCtx, bool onDesktop) {
    if (TProgram::DeskTop == nullptr)
        return;
    // Owned here: ExecView gets a bare pointer, and the window is destroyed once it returns.
    const auto window = NewHelpWindow(HelpTopicFor(helpCtx, onDesktop));
    TProgram::DeskTop->ExecView(window.get());
}
