/*
 * Drives input lines, buttons, labels and static text without a real screen or keyboard, then
 * looks at the commands, focus, text and screen cells that result. Modal tests queue keys and
 * mouse actions on the driver first and then call ExecView, which takes them from the queue until
 * a command closes the dialog. The other event tests hand events straight to a dialog's
 * HandleEvent and look at its state after each. Dialogs own the controls inserted into them, and
 * the tests keep plain pointers to those controls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/tv/button.h"
#include "platform/tv/inputline.h"
#include "platform/tv/pstring.h"
#include "platform/tv/statictext.h"
#include "support/events.h"
#include "tv_test_support.h"

namespace {

class ControlsTest : public TvTest {};

// A dialog of an input line and the buttons ~Y~es (normal), ~N~o (normal), OK (default or not).
struct Form {
    // Owns the controls below. Their pointers stay good when the dialog is released or moved to
    // the desktop, since the controls do not move. Line is null when the form was made without
    // one.
    std::unique_ptr<TDialog> Dialog;
    TInputLine* Line;
    TButton* Yes;
    TButton* No;
    TButton* Ok;
};

// The order of insertion is the Tab order: line, Yes, No, OK. The first control that can take the
// focus has it at the start, so leaving out the line puts it on Yes.
Form MakeForm(uint8_t okFlags, bool withLine = true) {
    Form f;
    f.Dialog = std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "Form");
    f.Line =
        withLine ? f.Dialog->Insert(std::make_unique<TInputLine>(TRect{3, 2, 20, 3}, 10)) : nullptr;
    f.Yes =
        f.Dialog->Insert(std::make_unique<TButton>(TRect{3, 6, 13, 8}, "~Y~es", cmYes, bfNormal));
    f.No = f.Dialog->Insert(std::make_unique<TButton>(TRect{15, 6, 25, 8}, "~N~o", cmNo, bfNormal));
    f.Ok = f.Dialog->Insert(std::make_unique<TButton>(TRect{27, 6, 37, 8}, "O~K~", cmOK, okFlags));
    return f;
}

TEST_F(ControlsTest, ModalDialogAnswersTheButtonPressed) {
    struct Case {
        const char* what;
        std::function<void(THeadlessDriver&, const Form&)> script;
        uint16_t expected;
    } cases[] = {
        {"Enter in the line presses the default button",
         [](THeadlessDriver& d, const Form&) { d.Key(kbEnter); }, cmOK},
        {"Esc cancels", [](THeadlessDriver& d, const Form&) { d.Key(kbEsc); }, cmCancel},
        {"Alt with the hot letter", [](THeadlessDriver& d, const Form&) { d.Key(AltKey('N')); },
         cmNo},
        {"a plain letter types into the focused line",
         [](THeadlessDriver& d, const Form&) {
             // With the line focused, "n" is typed text, so Enter still reaches the default button
             // and the answer is cmOK, not cmNo.
             d.Type("n");
             d.Key(kbEnter);
         },
         cmOK},
        {"a plain letter presses once a button has the focus",
         [](THeadlessDriver& d, const Form&) {
             // Tab moves from the line to Yes. There the same letter "n" works as the hot key of
             // No.
             d.Key(kbTab);
             d.Type("n");
         },
         cmNo},
        {"space presses the focused button",
         [](THeadlessDriver& d, const Form&) {
             d.Key(kbTab);
             d.Key(kbSpace);
         },
         cmYes},
        {"a click on a button", [](THeadlessDriver& d, const Form& f) { d.Click(At(f.No, 2, 0)); },
         cmNo},
        {"a press dragged off the button does not press it",
         [](THeadlessDriver& d, const Form& f) {
             // The button is two rows high, so a release at row 5 is well outside it. No command
             // follows, and Esc is needed to end the run.
             d.MouseDown(At(f.No, 2, 0));
             d.MouseMove(At(f.No, 2, 5));
             d.MouseUp(At(f.No, 2, 5));
             d.Key(kbEsc);
         },
         cmCancel},
    };
    for (const auto& c : cases) {
        Form f = MakeForm(bfDefault);
        // The dialog goes to the desktop before the script runs, because the click positions are
        // worked out from where the buttons are on the screen.
        TProgram::DeskTop->Insert(std::unique_ptr<TDialog>(f.Dialog.release()));
        // Insert put the dialog at the back of the list, which gives a plain pointer to it after
        // ownership has passed on.
        TDialog* d = static_cast<TDialog*>(TProgram::DeskTop->Subviews().back().get());
        d->DrawView();
        // This only queues the input; it is consumed inside ExecView.
        c.script(*Driver, f);
        EXPECT_EQ(TProgram::DeskTop->ExecView(d), c.expected) << c.what;
        // Guards against a run that ended merely because there was no more input.
        EXPECT_FALSE(Driver->RanDry()) << c.what;
        // Takes the dialog off the desktop so that the next case does not run on top of it.
        TProgram::DeskTop->Delete(d);
    }
}

TEST_F(ControlsTest, FocusedNormalButtonTakesTheDefaultRoleAndGivesItBack) {
    Form f = MakeForm(bfDefault);
    TDialog* d = TProgram::DeskTop->Insert(std::move(f.Dialog));
    d->Select();
    // Starting from the line, Tab visits Yes, No and OK and wraps back to the line. A focused
    // button answers Enter itself; with the line focused the role is back with OK, the button made
    // as default.
    struct Step {
        uint16_t key;
        TView* focused;
        TButton* answersEnter;
    } steps[] = {
        {kbTab, f.Yes, f.Yes}, {kbTab, f.No, f.No},      {kbTab, f.Ok, f.Ok},
        {kbTab, f.Line, f.Ok}, {kbShiftTab, f.Ok, f.Ok}, {kbShiftTab, f.No, f.No},
    };
    for (const auto& s : steps) {
        TEvent e = KeyEvent(s.key);
        d->HandleEvent(e);
        ASSERT_EQ(d->Current, s.focused);
        // Checks all three, so that two buttons can never both claim Enter.
        for (TButton* b : {f.Yes, f.No, f.Ok})
            EXPECT_EQ(b->IsDefault(), b == s.answersEnter) << b->Title;
    }
    // The default button's look follows the role.
    const TPoint okFace = At(f.Ok, 1, 0);
    // The steps above ended on No, so one Tab reaches OK and a second the line. A new event is
    // made for each key because a handler may clear the one it was given.
    TEvent e = KeyEvent(kbTab);
    d->HandleEvent(e);  // to Ok
    e = KeyEvent(kbTab);
    d->HandleEvent(e);  // to the line: Ok is default again
    EXPECT_EQ(Attr(okFace.x, okFace.y), 0x2B);
    e = KeyEvent(kbShiftTab);
    d->HandleEvent(e);
    e = KeyEvent(kbShiftTab);
    d->HandleEvent(e);  // to No: Ok is no longer default
    EXPECT_EQ(Attr(okFace.x, okFace.y), 0x20);
}

TEST_F(ControlsTest, MessageBoxStyleFirstButtonAnswersEnterAndNoDefaultMeansNothing) {
    {
        Form f = MakeForm(bfNormal, false);  // buttons only, the first focused
        Driver->Key(kbEnter);
        EXPECT_EQ(TProgram::DeskTop->ExecView(f.Dialog.get()), cmYes);
    }
    {
        Form f = MakeForm(bfNormal, true);  // focus in the line, no default button
        // Neither Enter may produce a command. If one did, ExecView would return it before Esc was
        // read and the answer would not be cmCancel.
        Driver->Key(kbEnter);
        Driver->Key(kbEnter);
        Driver->Key(kbEsc);
        EXPECT_EQ(TProgram::DeskTop->ExecView(f.Dialog.get()), cmCancel);
        EXPECT_FALSE(Driver->RanDry());
    }
}

TEST_F(ControlsTest, ButtonsDrawTheirTitleAndShadow) {
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "B"));
    auto* ok = d->Insert(std::make_unique<TButton>(TRect{2, 2, 12, 4}, "O~K~", cmOK, bfDefault));
    const TPoint p = At(ok, 0, 0);
    // The button is 10 columns wide: 9 of face and 1 of shadow. The tildes mark the hot letter and
    // take no room, so "OK" is 2 wide and starts at (9 - 2) / 2 = 3. In CP437, \xDC is the lower
    // half block and \xDF the upper one, used for the shadow beside and below the face.
    EXPECT_EQ(Text(p.x, p.y, 10), "   OK    \xDC");
    EXPECT_EQ(Text(p.x, p.y + 1, 10), " \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
    // In a text attribute the high digit is the background and the low digit the text colour. Face
    // and hot letter share background 2 and differ only in the text colour.
    EXPECT_EQ(Attr(p.x + 3, p.y), 0x2F) << "focused";
    EXPECT_EQ(Attr(p.x + 4, p.y), 0x2E) << "hot letter";
    EXPECT_EQ(Attr(p.x + 9, p.y), 0x70) << "shadow";
}

TEST_F(ControlsTest, LabelsFocusTheirLinkAndLightWithIt) {
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "L"));
    auto* first = d->Insert(std::make_unique<TInputLine>(TRect{15, 2, 30, 3}, 20));
    // A label needs the pointer to its input line, so the line has to be inserted first.
    auto* firstLabel = d->Insert(std::make_unique<TLabel>(TRect{2, 2, 13, 3}, "~F~irst", first));
    auto* second = d->Insert(std::make_unique<TInputLine>(TRect{15, 4, 30, 5}, 20));
    auto* secondLabel = d->Insert(std::make_unique<TLabel>(TRect{2, 4, 13, 5}, "~S~econd", second));
    d->Select();
    // The first line has the focus from the start, so its label is lit before any key is sent.
    EXPECT_TRUE(firstLabel->Light);
    TEvent e = KeyEvent(AltKey('S'));
    d->HandleEvent(e);
    EXPECT_EQ(d->Current, second);
    EXPECT_TRUE(secondLabel->Light);
    EXPECT_FALSE(firstLabel->Light);
    const TPoint lit = At(secondLabel, 2, 0);
    EXPECT_EQ(Attr(lit.x, lit.y), 0x7F);
    // A label does not keep the focus when clicked but passes it to its linked line.
    TEvent click = MouseEvent(evMouseDown, At(firstLabel, 3, 0));
    d->HandleEvent(click);
    EXPECT_EQ(d->Current, first);
    // "s" is also the hot letter of the second label, but without Alt it belongs to the focused
    // line.
    e = KeyEvent(CharKey('s'));
    d->HandleEvent(e);
    EXPECT_EQ(d->Current, first) << "a plain letter types into the line";
    EXPECT_EQ(first->GetText(), "s");
}

TEST_F(ControlsTest, StaticTextWrapsCentresAndBreaksLines) {
    struct Case {
        // A leading \x03 centres one line only: in the last case "ab" is centred and "cd" after
        // the \r is not. The \x03 is a separate literal because a hex escape takes in all hex
        // digits that follow, and 'a' and 'b' are such digits.
        std::string text;
        int width;
        // "one two" is 7 wide and "three" would not fit into 9, nor would "three four" at 10. In
        // the third case "c" falls on a fourth row, below the three-row view. A word wider than
        // the view is cut at the width, as in "abcde", "fghij", "kl".
        std::vector<std::string> rows;
    } cases[] = {
        {"one two three four", 9, {"one two  ", "three    ", "four     "}},
        {"\x03"
         "Wait",
         10,
         {"   Wait   ", "          ", "          "}},
        {"a\rb\r\rc", 4, {"a   ", "b   ", "    "}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl   "}},
        {"\x03"
         "ab\rcd",
         6,
         {"  ab  ", "cd    ", "      "}},
    };
    for (const auto& c : cases) {
        auto* t = TProgram::DeskTop->Insert(
            std::make_unique<TStaticText>(TRect{1, 1, 1 + c.width, 4}, c.text));
        // The view starts at row 1 of the desktop, which is row 2 of the screen, hence 2 + y.
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(Text(1, 2 + y, c.width), c.rows[static_cast<size_t>(y)])
                << c.text << " row " << y;
        TProgram::DeskTop->Delete(t);
    }
}

TEST_F(ControlsTest, InputLineEditing) {
    struct Case {
        const char* what;
        std::string start;
        // Sent after SetData, which leaves the whole text selected. Rows that start with End or
        // Home drop that selection first; the others replace or delete all of it.
        std::vector<TEvent> keys;
        std::string text;
        // The offset from the start of the text. Two Shift+Right from Home select "ab", and typing
        // "z" puts one character in their place, leaving the caret at 1.
        int caret;
    } cases[] = {
        {"typing replaces the selected text", "old", {KeyEvent(CharKey('n'))}, "n", 1},
        {"End then typing appends", "ab", {KeyEvent(kbEnd), KeyEvent(CharKey('c'))}, "abc", 3},
        {"Backspace", "abc", {KeyEvent(kbEnd), KeyEvent(kbBack)}, "ab", 2},
        {"Del at the start", "abc", {KeyEvent(kbHome), KeyEvent(kbDel)}, "bc", 0},
        {"Left and insert",
         "ac",
         {KeyEvent(kbEnd), KeyEvent(kbLeft), KeyEvent(CharKey('b'))},
         "abc",
         2},
        {"Ins overwrites",
         "abc",
         {KeyEvent(kbHome), KeyEvent(kbIns), KeyEvent(CharKey('x'))},
         "xbc",
         1},
        {"Shift+Right selects, typing replaces",
         "abcd",
         {KeyEvent(kbHome), KeyEvent(kbRight, kbLeftShift), KeyEvent(kbRight, kbLeftShift),
          KeyEvent(CharKey('z'))},
         "zcd",
         1},
        {"Backspace removes the selection", "abcd", {KeyEvent(kbBack)}, "", 0},
        {"at most MaxLen characters",
         "0123456789",
         {KeyEvent(kbEnd), KeyEvent(CharKey('x'))},
         "0123456789",
         10},
        {"CP437 characters are typed", "", {KeyEvent(0x0081)}, "\x81", 1},
    };
    for (const auto& c : cases) {
        auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "I"));
        auto* line = d->Insert(std::make_unique<TInputLine>(TRect{2, 2, 20, 3}, 10));
        d->Select();
        // The record's size must match the line's maximum of 10, since SetData takes an untyped
        // pointer and cannot check it.
        PString<10> rec(c.start);
        line->SetData(&rec);
        // Copies the event, because HandleEvent wants one it can change and the table is const.
        for (TEvent e : c.keys)
            d->HandleEvent(e);
        EXPECT_EQ(line->GetText(), c.text) << c.what;
        EXPECT_EQ(line->CurPos, c.caret) << c.what;
        TProgram::DeskTop->Delete(d);
    }
}

TEST_F(ControlsTest, InputLineScrollsAndShowsArrows) {
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "S"));
    auto* line = d->Insert(std::make_unique<TInputLine>(TRect{2, 2, 10, 3}, 40));  // 6 shown
    d->Select();
    line->SetText("abcdefghijkl");
    const TPoint p = At(line, 0, 0);
    // Of the 8 columns the outer two are kept for the arrows, which leaves 6 for text. \x10 at the
    // right says that more text follows.
    EXPECT_EQ(Text(p.x, p.y, 8), " abcdef\x10");
    TEvent e = KeyEvent(kbEnd);
    d->HandleEvent(e);
    // The caret stands after 12 characters. The text is scrolled by 6, so it falls at column 1 +
    // 12 - 6 = 7, which is why the right column is blank; \x11 marks the text hidden at the left.
    EXPECT_EQ(Text(p.x, p.y, 8), "\x11ghijkl ");
    EXPECT_EQ(line->Cursor.x, 7);
}

TEST_F(ControlsTest, AKeystrokeInAnInputLineRedrawsOnlyThatLine) {
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "Cost"));
    auto* line = d->Insert(std::make_unique<TInputLine>(TRect{2, 2, 22, 3}, 30));
    d->Insert(std::make_unique<TButton>(TRect{2, 5, 12, 7}, "O~K~", cmOK, bfDefault));
    d->Select();
    // Reset after the dialog has drawn itself, so only the keystroke is counted. The line is 20
    // columns by one row, hence 20 cells.
    Screen->CellsWritten = 0;
    TEvent e = KeyEvent(CharKey('q'));
    d->HandleEvent(e);
    EXPECT_EQ(Screen->CellsWritten, static_cast<uint64_t>(line->Size.x));
    EXPECT_EQ(line->GetText(), "q");
}

// Fields must stand in the order in which the lines are inserted, since the dialog copies data
// control by control with no names to match them.
struct TRecord {
    PString<25> Client;
    PString<25> Product;
    PString<25> Salesman;
    PString<40> Comments;
};
// A PString takes a length byte plus its capacity: 3 * 26 + 41 = 119. Padding between fields would
// shift the later ones away from where the dialog reads them.
static_assert(sizeof(TRecord) == 119);

TEST_F(ControlsTest, GetDataAndSetDataRoundTripAPackedRecord) {
    TDialog d(TRect{0, 0, 60, 14}, "Data");
    const int widths[] = {25, 25, 25, 40};
    std::vector<TInputLine*> lines;
    for (int i = 0; i < 4; ++i) {
        lines.push_back(
            d.Insert(std::make_unique<TInputLine>(TRect{15, 2 + 2 * i, 57, 3 + 2 * i}, widths[i])));
        d.Insert(std::make_unique<TLabel>(TRect{2, 2 + 2 * i, 13, 3 + 2 * i}, "~L~", lines.back()));
    }
    d.Insert(std::make_unique<TButton>(TRect{26, 10, 36, 12}, "~O~K", cmOK, bfNormal));
    // Labels and the button add nothing to the size, so only the four lines count.
    ASSERT_EQ(d.DataSize(), sizeof(TRecord));
    TRecord in;
    in.Client = "ACME";
    in.Product = "";
    in.Salesman = std::string(30, 's');  // cut at 25
    in.Comments = "comment";
    d.SetData(&in);
    EXPECT_EQ(lines[2]->GetText(), std::string(25, 's'));
    // 4 is the length of "ACME": the selection reaches to the end of the text.
    EXPECT_EQ(lines[0]->SelEnd, 4) << "set data is selected";
    uint8_t raw[sizeof(TRecord)];
    // Filled with a value other than zero so that a byte GetData leaves unwritten shows up. The
    // comparison covers all 119 bytes, including those behind short texts.
    std::memset(raw, 0xEE, sizeof raw);
    d.GetData(raw);
    EXPECT_EQ(std::memcmp(&in, raw, sizeof raw), 0);
    TRecord out;
    std::memcpy(static_cast<void*>(&out), raw, sizeof raw);
    EXPECT_EQ(out.Client.Str(), "ACME");
    // Client takes bytes 0 to 25, so Product begins at 26.
    EXPECT_EQ(raw[26], 0) << "the product's length byte";
}

}  // namespace

namespace {

// An input line that runs a list of its own from inside its handler, as pick lines do.
class TPopupLine : public TInputLine {
  public:
    using TInputLine::TInputLine;
    void HandleEvent(TEvent& event) override {
        // F2 starts a second modal run while the outer dialog is still in the middle of delivering
        // this very event. Other events go on to the ordinary line.
        if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF2) {
            TDialog popup(TRect{40, 10, 70, 21}, "");
            popup.Insert(std::make_unique<TButton>(TRect{2, 2, 12, 4}, "~P~ick", cmYes, bfNormal));
            Result = TProgram::DeskTop->ExecView(&popup);
            // Read right after the inner run returns, before the outer dialog handles another
            // event that could change the caret or selection.
            After = {SelStart, SelEnd, CurPos};
            // Marks F2 as dealt with, so nothing further along acts on it again.
            ClearEvent(event);
            return;
        }
        TInputLine::HandleEvent(event);
    }
    uint16_t Result = 0;
    std::vector<int> After;
};

TEST_F(ControlsTest, ARunFromInsideALineLeavesItsCaretAndSelection) {
    TDialog dialog(TRect{5, 2, 55, 14}, "Pick");
    auto* line = dialog.Insert(std::make_unique<TPopupLine>(TRect{2, 2, 30, 3}, 25));
    dialog.Insert(std::make_unique<TButton>(TRect{2, 6, 12, 8}, "O~K~", cmOK, bfDefault));
    line->SetText("abcdef");
    // All five keys are queued up front and both runs share the queue. Right puts the caret at 1,
    // Shift+Right selects up to 2, and F2 opens the popup. The inner run takes Enter and answers
    // cmYes; Esc is left for the outer dialog.
    Driver->Key(kbRight);
    Driver->Key(kbRight, kbLeftShift);
    Driver->Key(kbF2);
    Driver->Key(kbEnter);  // the popup's only button answers
    Driver->Key(kbEsc);
    EXPECT_EQ(TProgram::DeskTop->ExecView(&dialog), cmCancel);
    EXPECT_EQ(line->Result, cmYes);
    // Selecting the whole text again when the focus comes back would show here as 0 and 6.
    EXPECT_EQ(line->After, (std::vector<int>{1, 2, 2})) << "selection from 1 to 2, caret at 2";
}

}  // namespace
