/*
 * Drives list boxes, scroll bars, radio buttons and dialog records through real events and checks
 * both the views' fields and the characters on screen. Input arrives in two ways: an event handed
 * straight to the dialog's HandleEvent, or mouse and key actions queued on Driver and then worked
 * off by ExecView, with Esc queued last to end the modal loop. The list and its scroll bar must
 * agree after each move, and a probe view in the same dialog counts the broadcasts they send.
 * Steps inside a test build on each other, so the order of the table rows matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/tv/button.h"
#include "platform/tv/inputline.h"
#include "platform/tv/listviewer.h"
#include "platform/tv/pstring.h"
#include "platform/tv/radiobuttons.h"
#include "platform/tv/scrollbar.h"
#include "support/events.h"
#include "tv_test_support.h"

namespace {

class TNames : public TCollectionBase {
  public:
    explicit TNames(int n) {
        for (int i = 0; i < n; ++i)
            names_.push_back("item" + std::to_string(i));
    }
    int GetCount() const noexcept override { return static_cast<int>(names_.size()); }
    // The index is not checked, so callers must stay within 0 to GetCount() - 1.
    std::string ItemText(int i) const override { return names_[static_cast<size_t>(i)]; }

  private:
    std::vector<std::string> names_;
};

class TTexts : public TCollectionBase {
  public:
    explicit TTexts(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    int GetCount() const noexcept override { return static_cast<int>(texts_.size()); }
    std::string ItemText(int i) const override { return texts_[static_cast<size_t>(i)]; }

  private:
    std::vector<std::string> texts_;
};

// Counts the selections a list announces.
class TSelectionProbe : public TView {
  public:
    // evBroadcast is added to the mask so that broadcasts are delivered to this view. The handler
    // leaves the event as it is, so the other views still see it.
    TSelectionProbe() : TView(TRect{0, 0, 1, 1}) { EventMask |= evBroadcast; }
    void HandleEvent(TEvent& event) override {
        if (event.What == evBroadcast && event.Message.Command == cmListItemSelected) {
            ++Count;
            // InfoPtr carries the sender, which lets a test check that the selection came from the
            // list.
            From = event.Message.InfoPtr;
        }
        if (event.What == evBroadcast && event.Message.Command == cmScrollBarChanged)
            ++Scrolls;
    }
    int Count = 0;
    int Scrolls = 0;
    void* From = nullptr;
};

class ListTest : public TvTest {
  protected:
    // The list is 15 columns by 8 rows, and the bar beside it is 8 rows high; the page sizes in
    // the tests follow from this.
    ListTest() {
        Dialog = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{4, 2, 22, 12}, "L"));
        auto bar = std::make_unique<TScrollBar>(TRect{16, 1, 17, 9});  // 8 rows
        // The raw pointer is taken before the bar is moved into the dialog. Only ownership moves,
        // so Bar stays good, and the list can be given its bar before the dialog has it.
        Bar = bar.get();
        List = Dialog->Insert(std::make_unique<TListBox>(TRect{1, 1, 16, 9}, 1, Bar));
        Dialog->Insert(std::move(bar));  // inserted after the list, as dialogs do
        Probe = Dialog->Insert(std::make_unique<TSelectionProbe>());
        Dialog->Select();
    }
    TDialog* Dialog;
    TScrollBar* Bar;
    TListBox* List;
    TSelectionProbe* Probe;
};

TEST_F(ListTest, NewListSetsTheRangeAndFocusesTheFirstItem) {
    TNames names(20);
    // A focus other than 0 is set beforehand so that the reset by NewList can be seen.
    List->Focused = 5;
    List->NewList(&names);
    EXPECT_EQ(List->Range, 20);
    EXPECT_EQ(List->Focused, 0);
    // The bar runs over item numbers, from 0 to Range - 1.
    EXPECT_EQ(Bar->Max, 19);
    const TPoint p = At(List, 0, 0);
    EXPECT_EQ(Text(p.x, p.y, 15), " item0         ");
    EXPECT_EQ(Attr(p.x + 1, p.y), 0x2F) << "focused item";
    EXPECT_EQ(Attr(p.x + 1, p.y + 1), 0x30);
    TNames none(0);
    List->NewList(&none);
    EXPECT_EQ(Text(p.x, p.y, 8), " <empty>");
}

TEST_F(ListTest, KeysMoveTheFocusAndTheScrollBarFollows) {
    TNames names(20);
    List->NewList(&names);
    // With 8 rows, PgDn takes the focus from 1 to 9 and the top to 2, so that 9 is the last row
    // shown; End gives 19 and 12. PgUp goes from 19 to 11, above the top row, so the top becomes
    // 11 too. Down at the end and Up at the start change nothing.
    struct Step {
        uint16_t key;
        int focused;
        int top;
    } steps[] = {
        {kbDown, 1, 0},   {kbPgDn, 9, 2}, {kbEnd, 19, 12}, {kbDown, 19, 12},
        {kbPgUp, 11, 11}, {kbUp, 10, 10}, {kbHome, 0, 0},  {kbUp, 0, 0},
    };
    for (const auto& s : steps) {
        TEvent e = KeyEvent(s.key);
        Dialog->HandleEvent(e);
        EXPECT_EQ(List->Focused, s.focused) << std::hex << s.key;
        EXPECT_EQ(List->TopItem, s.top) << std::hex << s.key;
        EXPECT_EQ(Bar->Value, s.focused);
    }
}

TEST_F(ListTest, ClicksFocusAndDoubleClicksSelect) {
    TNames names(20);
    List->NewList(&names);
    const TPoint third = At(List, 3, 2);
    Driver->Click(third);
    // Time passes so that the first click is not taken as part of the double click that follows.
    Driver->Advance(1000);
    Driver->DoubleClick(At(List, 3, 4));
    Driver->Key(kbEsc);
    TProgram::DeskTop->ExecView(Dialog);
    EXPECT_EQ(List->Focused, 4);
    // One selection from three presses: the single click moved the focus without selecting.
    EXPECT_EQ(Probe->Count, 1);
    EXPECT_EQ(Probe->From, List);
    TEvent e = KeyEvent(kbEnter);
    Dialog->HandleEvent(e);
    EXPECT_EQ(Probe->Count, 2) << "Enter selects too";
    EXPECT_EQ(e.What, evNothing);
}

TEST_F(ListTest, TheScrollBarMovesTheList) {
    TNames names(20);
    List->NewList(&names);
    // From 0, the down arrow gives 1, the page area 1 + 7 = 8, the up arrow 7 and the upper page
    // area 0. Row 1 counts as page up because the indicator has moved down from it by then.
    struct Case {
        TPoint where;  // on the bar
        int value;
    } cases[] = {
        {{0, 7}, 1},  // down arrow
        {{0, 6}, 8},  // page down (page 7)
        {{0, 0}, 7},  // up arrow
        {{0, 1}, 0},  // page up
    };
    for (const auto& c : cases) {
        Driver->Click(At(Bar, c.where.x, c.where.y));
        Driver->Key(kbEsc);
        TProgram::DeskTop->ExecView(Dialog);
        EXPECT_EQ(Bar->Value, c.value) << c.where.y;
        EXPECT_EQ(List->Focused, c.value) << c.where.y;
    }
    // One broadcast for each of the four changes; NewList added none, as the value was already 0.
    // This is checked before SetParams, which changes the value again.
    EXPECT_EQ(Probe->Scrolls, 4);
    Bar->SetParams(50, 0, 19, 7, 1);
    EXPECT_EQ(Bar->Value, 19) << "kept in range";
    const TPoint top = At(Bar, 0, 0);
    EXPECT_EQ(Text(top.x, top.y, 1), "\x1E");
    EXPECT_EQ(Text(top.x, top.y + 6, 1), "\xFE") << "indicator at the end";
    EXPECT_EQ(Text(top.x, top.y + 7, 1), "\x1F");
}

class RadioTest : public TvTest {};

TEST_F(RadioTest, ArrowsMoveAndPressTogether) {
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{4, 2, 40, 12}, "R"));
    auto* line = d->Insert(std::make_unique<TInputLine>(TRect{2, 1, 20, 2}, 10));
    auto* kind = d->Insert(std::make_unique<TRadioButtons>(
        TRect{2, 3, 20, 6}, std::vector<std::string>{"~D~rawing", "~B~lock", "~P~art"}));
    d->Select();
    // Down from the last button wraps to 0 and Up from the first wraps to 2. A plain letter
    // presses a button while the buttons have the focus; after Tab the same kind of key is text
    // for the input line, so Value stays 1.
    struct Step {
        TEvent event;
        uint16_t value;
        TView* focused;
    } steps[] = {
        {KeyEvent(AltKey('B')), 1, kind},
        {KeyEvent(kbDown), 2, kind},
        {KeyEvent(kbDown), 0, kind},
        {KeyEvent(kbUp), 2, kind},
        {KeyEvent(static_cast<uint16_t>((ScanCodeOfLetter('b') << 8) | 'b')), 1, kind},
        {KeyEvent(kbTab), 1, line},
        {KeyEvent(static_cast<uint16_t>((ScanCodeOfLetter('d') << 8) | 'd')), 1, line},  // typed
    };
    for (auto& s : steps) {
        d->HandleEvent(s.event);
        EXPECT_EQ(kind->Value, s.value);
        EXPECT_EQ(d->Current, s.focused);
    }
    EXPECT_EQ(line->GetText(), "d");
    const TPoint p = At(kind, 0, 0);
    EXPECT_EQ(Text(p.x, p.y, 12), " ( ) Drawing");
    EXPECT_EQ(Text(p.x, p.y + 1, 10), " (\x07) Block");
    TEvent click = MouseEvent(evMouseDown, At(kind, 6, 2));
    // The release is queued before the press is handled, because a pressed button follows the
    // mouse until it is let go.
    Driver->MouseUp(click.Mouse.Where);
    d->HandleEvent(click);
    EXPECT_EQ(kind->Value, 2);
}

// The fields must stand in the order the views are inserted in the dialog, with matching lengths,
// as SetData and GetData move raw bytes.
struct TDrawingRecord {
    PString<25> Client;
    PString<25> Product;
    PString<25> Salesman;
    PString<40> Comments;
    LE16 Kind;
};
// A length byte and the text give 3 x 26 + 41 = 119, and Kind adds 2. Padding would shift the
// fields against the dialog's data.
static_assert(sizeof(TDrawingRecord) == 121);

TEST_F(RadioTest, ADialogRecordOfLinesAndRadioButtonsRoundTrips) {
    TDialog d(TRect{10, 4, 70, 17}, "Record");
    const int widths[] = {25, 25, 25, 40};
    for (int i = 0; i < 4; ++i)
        d.Insert(std::make_unique<TInputLine>(TRect{15, 2 + 2 * i, 57, 3 + 2 * i}, widths[i]));
    auto* kind = d.Insert(std::make_unique<TRadioButtons>(
        TRect{2, 10, 20, 12}, std::vector<std::string>{"~D~rawing", "~B~lock"}));
    d.Insert(std::make_unique<TButton>(TRect{26, 10, 36, 12}, "~O~K", cmOK, bfNormal));
    // The button adds nothing to the size: the four lines and the radio buttons already make 121.
    ASSERT_EQ(d.DataSize(), 121u);
    TDrawingRecord in;
    in.Client = "c";
    in.Product = "p";
    in.Salesman = "s";
    in.Comments = "a comment";
    in.Kind = 1;
    d.SetData(&in);
    EXPECT_EQ(kind->Value, 1);
    EXPECT_EQ(kind->Sel, 1);
    uint8_t raw[121];
    d.GetData(raw);
    EXPECT_EQ(std::memcmp(raw, &in, 121), 0);
    // Kind starts at offset 119, low byte first.
    EXPECT_EQ(raw[119], 1);
    EXPECT_EQ(raw[120], 0);
}

}  // namespace

namespace {

TEST_F(ListTest, HoldingAnArrowRepeats) {
    TNames names(20);
    List->NewList(&names);
    const TPoint down = At(Bar, 0, 7);
    Driver->MouseDown(down);
    // Each Pause with the button held yields one repeat: 1 for the press and 2 more make 3.
    Driver->Pause();
    Driver->Pause();
    Driver->MouseUp(down);
    Driver->Key(kbEsc);
    TProgram::DeskTop->ExecView(Dialog);
    EXPECT_EQ(Bar->Value, 3) << "the press and two repeats";
    EXPECT_EQ(List->Focused, 3);
}

}  // namespace

// The list is 15 columns wide: a blank, then 14 for the text.
TEST_F(ListTest, ATextCutToFitEndsInTheCutMark) {
    // Fourteen characters fit as they are; with more, 13 are shown and the mark takes the last
    // column. Trailing blanks beyond the edge are no loss and get no mark, but a single x out
    // there does.
    TTexts texts({"FOURTEEN.CHARS", "FIFTEEN.CHARS.X", "BLOCKPOLARPARAMETER.dwg",
                  "padded        " + std::string(10, ' '), "padded then x           x"});
    List->NewList(&texts);
    // Focusing the last row checks the mark in a focused row as well as in plain ones. Five rows
    // fit in eight, so the top stays at 0.
    List->FocusItemNum(4);
    const TPoint p = At(List, 0, 0);
    const char* shown[] = {" FOURTEEN.CHARS", " FIFTEEN.CHARS\xAF", " BLOCKPOLARPAR\xAF",
                           " padded        ", " padded then x\xAF"};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Text(p.x, p.y + row, 15), shown[row]) << row;
    // What the list answers for a text is never cut: only the screen shows the mark.
    EXPECT_EQ(List->GetText(2, 255), "BLOCKPOLARPARAMETER.dwg");
}
