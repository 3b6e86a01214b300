/*
 * Builds modal boxes, runs them on the desktop and answers the command that ended them. MessageBox
 * formats its text, has LayOut try widths with WrapText and HasLongWord, sizes and centres the
 * dialog from the result, then adds the buttons in table order and picks the one to focus.
 * InputBox has a fixed size and copies its line back to the caller's text unless the answer is
 * cmCancel. With no desktop, both answer cmCancel.
 */
#include "controls/message_box.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/tv/button.h"
#include "platform/tv/dialog.h"
#include "platform/tv/inputline.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"

namespace {

constexpr int kBoxWidth = 40;
constexpr int kBoxHeight = 9;
constexpr int kTextMargin = 5;  // columns of the box beside its text
constexpr int kTextRows = 4;
constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;
constexpr char kCentre = 3;
constexpr char kLineEnd = 13;

struct TButtonKind {
    uint16_t flag;
    const char* title;
    uint16_t command;
};
constexpr TButtonKind kButtons[] = {{mfYesButton, "~Y~es", cmYes},
                                    {mfNoButton, "~N~o", cmNo},
                                    {mfOKButton, "O~K~", cmOK},
                                    {mfCancelButton, "Cancel", cmCancel}};

// The fallback size lets a box be laid out even without a desktop, although Run then does not show
// it.
TPoint DeskTopSize() {
    return TProgram::DeskTop != nullptr ? TProgram::DeskTop->Size : TPoint{80, 23};
}

// The text broken into lines of at most width characters, at blanks where it can be, inside
// words only where a word is longer than a line.
std::vector<std::string> WrapText(std::string_view text, int width) {
    std::vector<std::string> lines;
    const auto limit = static_cast<size_t>(std::max(width, 1));
    size_t start = 0;
    // The test includes text.size(), so an empty text gives one empty line and a line end at the
    // very end gives a last empty line.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(kLineEnd, start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        do {
            if (paragraph.size() <= limit) {
                lines.emplace_back(paragraph);
                break;
            }
            // The blank may lie at index limit itself, as the words before it then just fill the
            // line: at width 5, "hello world" is cut at 5 into "hello" and "world".
            size_t cut = paragraph.rfind(' ', limit);
            // No blank means a word longer than the line, and a blank at 0 would give an empty
            // line; both cut at the full width instead.
            if (cut == std::string_view::npos || cut == 0)
                cut = limit;
            lines.emplace_back(paragraph.substr(0, cut));
            paragraph.remove_prefix(cut);
            // Blanks at the break are dropped. When nothing is left after them, the loop ends
            // without adding an empty line.
            while (!paragraph.empty() && paragraph.front() == ' ')
                paragraph.remove_prefix(1);
        } while (!paragraph.empty());
        start = end + 1;
    }
    return lines;
}

// Counts the characters since the last blank or line end; a run longer than width is a word
// WrapText would have to split.
bool HasLongWord(std::string_view text, int width) {
    size_t run = 0;
    for (const char c : text) {
        run = (c == ' ' || c == kLineEnd) ? 0 : run + 1;
        if (run > static_cast<size_t>(width))
            return true;
    }
    return false;
}

struct TBoxLayout {
    int TextWidth = kBoxWidth - kTextMargin;
    std::vector<std::string> Lines;
};

// The narrowest text width, from the standard box's up to the desktop's, at which every word
// fits and the lines fit the standard four rows; failing that, the widest.
TBoxLayout LayOut(std::string_view text) {
    const int widest = std::max(kBoxWidth, DeskTopSize().x) - kTextMargin;
    TBoxLayout layout;
    // Starts at 40 - 5 = 35 columns and stops at the first width that fits. On an 80-column
    // desktop it ends at 75 at the latest, whether or not the text fits there, so the loop cannot
    // run on.
    for (int width = layout.TextWidth;; ++width) {
        layout.TextWidth = width;
        layout.Lines = WrapText(text, width);
        const bool fits =
            static_cast<int>(layout.Lines.size()) <= kTextRows && !HasLongWord(text, width);
        if (fits || width >= widest)
            return layout;
    }
}

std::string JoinLines(const std::vector<std::string>& lines, bool centred) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += kLineEnd;
        // Each line gets the mark again, because MessageBox took the only one off before the text
        // was wrapped.
        if (centred)
            text += kCentre;
        text += lines[i];
    }
    return text;
}

TRect Centred(int width, int height) {
    const TPoint desk = DeskTopSize();
    TRect r(0, 0, width, height);
    // A box larger than the desktop is held at its top left corner rather than given a negative
    // position.
    r.Move(std::max(0, (desk.x - width) / 2), std::max(0, (desk.y - height) / 2));
    return r;
}

uint16_t Run(TDialog& dialog) {
    if (TProgram::DeskTop == nullptr)
        return cmCancel;
    return TProgram::DeskTop->ExecView(&dialog);
}

}  // namespace

uint16_t MessageBox(std::string_view message, std::initializer_list<TFormatParam> params,
                    uint16_t options) {
    std::string text = FormatStr(message, params);
    const bool centred = !text.empty() && text.front() == kCentre;
    // Taken off before the layout, so that the mark is not counted as a column of the first line.
    if (centred)
        text.erase(0, 1);
    const TBoxLayout layout = LayOut(text);
    const int width = layout.TextWidth + kTextMargin;
    const int rows = static_cast<int>(layout.Lines.size());
    // Up to four rows give the standard height, 4 + 5 = 9; more rows make the box taller, but not
    // beyond the desktop. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp requires.
    const int height =
        std::clamp(rows + kTextMargin, kBoxHeight, std::max(kBoxHeight, DeskTopSize().y));

    auto dialog = std::make_unique<TDialog>(Centred(width, height), "Warning");
    dialog->Insert(std::make_unique<TStaticText>(TRect(3, 2, width - 2, height - 3),
                                                 JoinLines(layout.Lines, centred)));
    std::vector<const TButtonKind*> buttons;
    for (const auto& kind : kButtons) {
        if (options & kind.flag)
            buttons.push_back(&kind);
    }
    // The last button has no gap after it: two buttons take 2 * 12 - 2 = 22 columns, so in a box
    // of 40 the first starts at column 9.
    const int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) -
                         (buttons.empty() ? 0 : kButtonGap);
    int x = (width - rowWidth) / 2;
    TButton* first = nullptr;
    for (const auto* kind : buttons) {
        auto* button = dialog->Insert(
            std::make_unique<TButton>(TRect(x, height - 3, x + kButtonWidth, height - 1),
                                      kind->title, kind->command, bfNormal));
        // The first button added keeps the focus unless a later No button replaces it under
        // mfNoIsDefault.
        if (first == nullptr || (kind->command == cmNo && (options & mfNoIsDefault)))
            first = button;
        x += kButtonWidth + kButtonGap;
    }
    if (first != nullptr)
        first->Select();
    return Run(*dialog);
}

uint16_t MessageBox(std::string_view message, uint16_t options) {
    return MessageBox(message, {}, options);
}

uint16_t InputBox(std::string_view title, std::string_view label, std::string& text,
                  uint8_t limit) {
    auto dialog = std::make_unique<TDialog>(Centred(60, 8), std::string(title));
    // The tildes only mark the hot key and take up no column, so "~N~ame" counts as 4. The input
    // line starts after the label by this length.
    const int labelLength = static_cast<int>(
        label.size() - static_cast<size_t>(std::count(label.begin(), label.end(), '~')));
    auto* line =
        dialog->Insert(std::make_unique<TInputLine>(TRect(labelLength + 4, 2, 57, 3), limit));
    dialog->Insert(
        std::make_unique<TLabel>(TRect(2, 2, labelLength + 3, 3), std::string(label), line));
    dialog->Insert(std::make_unique<TButton>(TRect(36, 4, 46, 6), "O~K~", cmOK, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(48, 4, 58, 6), "Cancel", cmCancel, bfNormal));
    line->Select();
    line->SetText(text);
    // With the whole text selected, the first character typed replaces the old value.
    line->SelectAll(true);
    const uint16_t result = Run(*dialog);
    if (result != cmCancel)
        text = line->GetText();
    return result;
}
