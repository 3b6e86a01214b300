/*
 * Exercises the running program: start screen, colours, cursor, windows, mouse selection, the
 * headless driver itself and the announcing of disabled commands. Some tests pass a single event
 * straight to HandleEvent, others queue a script on the driver and let App->Run() or ExecView work
 * it off. Views are inserted into the desktop or a dialog, which owns them from then on, while the
 * tests keep plain pointers that are valid until the view is deleted or closed. Changes to the
 * drawing are read from the screen buffer; cursor checks need a FlushScreen first, because they
 * ask the driver.
 */
#include <gtest/gtest.h>

#include "platform/tv/button.h"
#include "platform/tv/inputline.h"
#include "platform/tv/palettes.h"
#include "platform/tv/pstring.h"
#include "platform/tv/statictext.h"
#include "support/events.h"
#include "tv_test_support.h"

namespace {

class ProgramTest : public TvTest {};

TEST_F(ProgramTest, TheStartScreen) {
    EXPECT_EQ(Row(0).substr(0, 14), "  File  Edit  ");
    EXPECT_EQ(Attr(2, 0), 0x74) << "hot letter of the menu bar";
    EXPECT_EQ(Attr(3, 0), 0x70);
    // The desktop fills rows 1 to 23, between the menu bar and the status line, with its
    // background pattern.
    EXPECT_EQ(Row(1), std::string(80, '\xB0'));
    EXPECT_EQ(Row(23), std::string(80, '\xB0'));
    EXPECT_EQ(Attr(40, 12), 0x71);
    EXPECT_EQ(Row(24).substr(0, 30), " F10 Menu  Alt-X Quit \xB3 Ready ");
    TProgram::DeskTop->Background->Pattern = '\xB2';
    // Setting the pattern draws nothing by itself.
    TProgram::DeskTop->Background->DrawView();
    EXPECT_EQ(Row(12), std::string(80, '\xB2'));
}

// A view with a palette of its own, as programs make them to borrow a colour.
class TBorrowed : public TView {
  public:
    // Keeps the palette string in the view, so GetPalette does not depend on the caller's string
    // staying alive.
    TBorrowed(const TRect& r, std::string palette) : TView(r), palette_(std::move(palette)) {}
    TPalette GetPalette() const override { return palette_; }

  private:
    std::string palette_;
};

TEST_F(ProgramTest, ColoursMapThroughTheOwnersPalettes) {
    auto* dialog = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{0, 0, 40, 10}, "P"));
    auto* window =
        TProgram::DeskTop->Insert(std::make_unique<TWindow>(TRect{41, 0, 70, 10}, "W", 1));
    // An index picks an entry of the view's palette, and that entry is in turn an index into the
    // owner's palette, up to the final attribute. The same scroll bar palette therefore gives 0x13
    // in the dialog and 0x31 in the window.
    struct Case {
        TGroup* owner;
        std::string palette;
        uint8_t index;
        uint8_t attr;
    } cases[] = {
        {dialog, "\x13", 1, 0x1F},  // index 19 of a dialog: input line text
        {dialog, std::string(cpStaticText), 1, 0x70},
        {dialog, std::string(cpButton), 2, 0x2B},  // default button text
        {dialog, std::string(cpLabel), 3, 0x7E},
        {dialog, std::string(cpListViewer), 3, 0x2F},
        {dialog, std::string(cpScrollBar), 1, 0x13},
        {window, std::string(cpScrollBar), 1, 0x31},
        {window, "\x06", 1, 0x1E},
        {dialog, "\x40", 1, ErrorAttr},  // beyond the dialog's palette
    };
    for (const auto& c : cases) {
        auto* v = c.owner->Insert(std::make_unique<TBorrowed>(TRect{1, 1, 2, 2}, c.palette));
        // The palette byte is printed as a number because most of these values are not readable
        // characters.
        EXPECT_EQ(v->MapColor(c.index), c.attr) << int(c.palette[0]) << " " << int(c.index);
        // Deleting destroys the view, so v must not be used after this.
        c.owner->Delete(v);
    }
}

TEST_F(ProgramTest, TheCursorShownIsTheFocusedInputLines) {
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "C"));
    auto* line = d->Insert(std::make_unique<TInputLine>(TRect{2, 2, 20, 3}, 10));
    line->SetText("abc");
    TEvent end = KeyEvent(kbEnd);
    d->HandleEvent(end);
    App->FlushScreen();
    EXPECT_TRUE(Driver->FlushedCursorVisible());
    // Text starts in column 1 of an input line, so behind the three characters of "abc" the cursor
    // is at 4.
    EXPECT_EQ(Driver->FlushedCursor(), At(line, 4, 0));
    TProgram::DeskTop->Delete(d);
    App->FlushScreen();
    EXPECT_FALSE(Driver->FlushedCursorVisible());
}

TEST_F(ProgramTest, AClosedWindowIsDestroyedBetweenEvents) {
    auto* w = TProgram::DeskTop->Insert(std::make_unique<TWindow>(TRect{10, 3, 40, 10}, "W", 2));
    w->DrawView();
    Driver->Click(At(w, 3, 0));  // the close icon
    Driver->Key(kbAltX);
    App->Run();
    // The window no longer exists after the run; w serves just as an address to look for.
    EXPECT_FALSE(TProgram::DeskTop->Contains(w));
    // The desktop begins at screen row 1, so the window's top edge at 3 was on screen row 4, where
    // the background must be back.
    EXPECT_EQ(Row(4), std::string(80, '\xB0'));
}

TEST_F(ProgramTest, AltWithANumberSelectsThatWindow) {
    auto* one = TProgram::DeskTop->Insert(std::make_unique<TWindow>(TRect{0, 0, 30, 8}, "1", 1));
    auto* two = TProgram::DeskTop->Insert(std::make_unique<TWindow>(TRect{5, 3, 40, 12}, "2", 2));
    // The window inserted last is current, so choosing number 1 really is a change.
    ASSERT_EQ(TProgram::DeskTop->Current, two);
    TEvent e = KeyEvent(GetAltCode('1'));
    App->HandleEvent(e);
    EXPECT_EQ(TProgram::DeskTop->Current, one);
    EXPECT_EQ(TProgram::DeskTop->Subviews().back().get(), one) << "brought to the front";
    // A cleared event shows that the key was used up and goes to no other view.
    EXPECT_EQ(e.What, evNothing);
}

TEST_F(ProgramTest, MouseSelectsTextInAnInputLine) {
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "M"));
    auto* line = d->Insert(std::make_unique<TInputLine>(TRect{2, 2, 20, 3}, 20));
    line->SetText("hello world");
    // Column 2 is character 1, as the text begins in column 1. Dragging to column 5 reaches
    // character 4, so "ell" is selected.
    TEvent press = MouseEvent(evMouseDown, At(line, 2, 0));  // before the first 'e'
    // Queued before the press is handled, because the input line follows the mouse inside
    // HandleEvent until the button is released.
    Driver->MouseMove(At(line, 5, 0));
    Driver->MouseUp(At(line, 5, 0));
    App->HandleEvent(press);
    EXPECT_EQ(line->SelStart, 1);
    EXPECT_EQ(line->SelEnd, 4);
    EXPECT_EQ(line->CurPos, 4);
    TEvent key = KeyEvent(CharKey('a'));
    App->HandleEvent(key);
    // A typed character replaces the selection: h, a, then "o world".
    EXPECT_EQ(line->GetText(), "hao world");
}

TEST(HeadlessDriver, KeyPendingSeesOnlyKeysAtTheHeadOfTheScript) {
    THeadlessDriver d;
    EXPECT_FALSE(d.KeyPending());
    // The waiting time does not hide the key behind it from KeyPending; the clock moves on by 10
    // when the key is fetched.
    d.Advance(10);
    d.Key(kbEnter);
    EXPECT_TRUE(d.KeyPending());
    THeadlessDriver m;
    m.Click({1, 1});
    m.Key(kbEnter);
    EXPECT_FALSE(m.KeyPending()) << "mouse input comes first";
    TEvent e;
    EXPECT_TRUE(d.WaitEvent(e, 0));
    EXPECT_EQ(d.Milliseconds(), 10u);
    EXPECT_FALSE(d.WaitEvent(e, 0)) << "an empty script polls as nothing";
    EXPECT_FALSE(d.RanDry());
    // With a timeout above 0 an empty script counts as the end of input: the driver sends
    // cmInputEnded and RanDry() becomes true.
    EXPECT_TRUE(d.WaitEvent(e, 100));
    EXPECT_EQ(e.Message.Command, cmInputEnded);
    EXPECT_TRUE(d.RanDry());
}

TEST(Views, BuiltBeforeAnyScreenOrProgram) {
    // Building, inserting and setting data must work with no TScreen or TProgram made by this
    // test.
    TDialog d(TRect{0, 0, 40, 10}, "Early");
    auto* line = d.Insert(std::make_unique<TInputLine>(TRect{2, 2, 20, 3}, 10));
    d.Insert(std::make_unique<TLabel>(TRect{1, 2, 2, 3}, "~X~", line));
    PString<10> text("kept");
    line->SetData(&text);
    EXPECT_EQ(line->GetText(), "kept");
    EXPECT_EQ(d.Current, line);
    EXPECT_EQ(Message(&d, evCommand, cmOK, nullptr), nullptr) << "not modal: not ended";
}

TEST(Mouse, HideAndShowCount) {
    const int base = MouseHiddenCount();
    HideMouse();
    HideMouse();
    ShowMouse();
    EXPECT_EQ(MouseHiddenCount(), base + 1);
    ShowMouse();
    // This call has no HideMouse to match, and the count must not fall below where it began.
    ShowMouse();
    EXPECT_EQ(MouseHiddenCount(), base);
}

}  // namespace

namespace {

TEST_F(ProgramTest, ADoubleClickInAnInputLineSelectsAll) {
    TDialog d(TRect{5, 2, 55, 14}, "D");
    auto* line = d.Insert(std::make_unique<TInputLine>(TRect{2, 2, 20, 3}, 20));
    line->SetText("hello world");
    // The dialog is not inserted yet, so At gives a point relative to the dialog. The sum adds its
    // left edge 5, and its top 2 plus 1 for the menu bar row.
    Driver->DoubleClick(At(line, 4, 0) + TPoint{5, 3});  // the dialog sits at (5, 3) when run
    Driver->Key(kbEsc);
    int selEnd = -1;
    // ExecView returns only after the dialog has closed, so a view inside it records the selection
    // while it is still running.
    class TSpy : public TView {
      public:
        TSpy(TInputLine* l, int* out) : TView(TRect{0, 0, 1, 1}), line_(l), out_(out) {
            EventMask |= evBroadcast;
            // Post-processing lets the spy see keys although it is never focused.
            Options |= ofPostProcess;
        }
        void HandleEvent(TEvent& e) override {
            if (e.What == evKeyDown)
                *out_ = line_->SelEnd;  // seen just before Esc closes the dialog
        }

      private:
        TInputLine* line_;  // a sibling, owned by the same dialog
        int* out_;
    };
    d.Insert(std::make_unique<TSpy>(line, &selEnd));
    TProgram::DeskTop->ExecView(&d);
    EXPECT_EQ(selEnd, 11);
}

}  // namespace

namespace {

TEST_F(ProgramTest, IdleAnnouncesADisabledCommandAndItsButtonGreysOut) {
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 2, 55, 14}, "Cmd"));
    d->Insert(std::make_unique<TInputLine>(TRect{2, 2, 20, 3}, 10));
    auto* ok =
        d->Insert(std::make_unique<TButton>(TRect{2, 5, 12, 7}, "O~K~", cmTestOne, bfDefault));
    const TPoint face = At(ok, 1, 0);
    // The set of enabled commands belongs to the class and not to one view, so it is enabled again
    // below and does not affect later tests.
    TView::DisableCommand(cmTestOne);
    // The button learns of the change through Idle, not at the moment the command is disabled.
    App->Idle();
    EXPECT_TRUE(ok->GetState(sfDisabled));
    EXPECT_EQ(Attr(face.x, face.y), 0x78);
    TEvent enter;
    enter.What = evBroadcast;
    // The broadcast by which a dialog asks its default button to act, as Enter does.
    enter.Message.Command = cmDefault;
    d->HandleEvent(enter);
    EXPECT_NE(enter.What, evNothing) << "a disabled default button does not answer";
    TView::EnableCommand(cmTestOne);
    App->Idle();
    EXPECT_FALSE(ok->GetState(sfDisabled));
    EXPECT_EQ(Attr(face.x, face.y), 0x2B);
}

}  // namespace
