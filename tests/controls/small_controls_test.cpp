/*
 * Drives four small controls on a headless screen: a number line with a range, a dialog ended by
 * Enter or a double click, a text with its own colour and a line that asks the application for its
 * value. Keys and clicks are queued in Driver first and used up once ExecView runs the dialog, so
 * a script must also hold the event that ends it. The last test replaces the fixture's application
 * with one that answers the line's request.
 */
#include <cstring>

#include "controls/color_text.h"
#include "controls/enter_dialog.h"
#include "controls/hotkey_input_line.h"
#include "controls/range_input_line.h"
#include "controls_fixture.h"
#include "platform/tv/button.h"
#include "platform/tv/pstring.h"
#include "program/commands.h"

namespace {

// A dialog with a line for 0 to 255 and a default OK button, which lets Enter confirm from the
// line. Dialog must stay the first member, since the other two are initialised by inserting into
// it; it owns both views.
struct TRangeDialog {
    std::unique_ptr<TDialog> Dialog = std::make_unique<TDialog>(TRect(10, 4, 50, 14), "Lines");
    TRangeInputLine* Line =
        Dialog->Insert(std::make_unique<TRangeInputLine>(TRect(15, 2, 20, 3), 3, 0, 255));
    TButton* OK =
        Dialog->Insert(std::make_unique<TButton>(TRect(5, 5, 15, 7), "~O~K", cmOK, bfDefault));
};

// GetData writes as many bytes as the view's DataSize, so this suits only views whose data fits in
// four bytes.
int32_t DataOf(TView& view) {
    int32_t value = 0;
    view.GetData(&value);
    return value;
}

}  // namespace

TEST_F(ControlsTest, RangeLineConfirmedEmptyShowsZero) {
    TRangeDialog d;
    d.Line->Select();
    Driver->Key(kbBack);  // the whole text is selected: this empties the line
    Driver->Key(kbEnter);
    EXPECT_EQ(TProgram::DeskTop->ExecView(d.Dialog.get()), cmOK);
    EXPECT_EQ(d.Line->GetText(), "0");
    EXPECT_EQ(DataOf(*d.Line), 0);
}

TEST_F(ControlsTest, RangeLineRefusesWhatIsOutsideItsRange) {
    // One past the upper limit, no number at all, and a trailing blank; each fits the line's three
    // characters, so it is the check on confirming that refuses them.
    for (const char* typed : {"256", "abc", "12 "}) {
        TRangeDialog d;
        d.Line->Select();
        Driver->Type(typed);
        Driver->Key(kbEnter);  // refused: the message box opens
        Driver->Pause();
        Driver->Key(kbEnter);  // closes the message box
        Driver->Type("7");     // replaces the selected text
        Driver->Key(kbEnter);
        // A single ExecView spans both attempts: the refused Enter leaves the dialog open, and
        // only the 7 ends it.
        EXPECT_EQ(TProgram::DeskTop->ExecView(d.Dialog.get()), cmOK) << typed;
        EXPECT_TRUE(ShownAnywhere("Number must be from 0 to 255.")) << typed;
        EXPECT_EQ(d.Line->GetText(), "7") << typed;
    }
}

TEST_F(ControlsTest, RangeLineDataIsAThirtyTwoBitNumber) {
    TRangeDialog d;
    EXPECT_EQ(d.Line->DataSize(), 4u);
    const int32_t value = 64;
    d.Line->SetData(&value);
    EXPECT_EQ(d.Line->GetText(), "64");
    // SetData leaves the whole text selected, here both characters of "64", so that typing
    // replaces it.
    EXPECT_EQ(d.Line->SelStart, 0);
    EXPECT_EQ(d.Line->SelEnd, 2);
    // Text that is no number reads as 0 through GetData, without an error; $FF is read as hex.
    d.Line->SetText("x");
    EXPECT_EQ(DataOf(*d.Line), 0);
    d.Line->SetText("$FF");
    EXPECT_EQ(DataOf(*d.Line), 255);
    EXPECT_TRUE(d.Line->Valid(cmCancel));
}

TEST_F(ControlsTest, EnterDialogEndsOnEnterAndOnDoubleClicksOfEitherButton) {
    struct Case {
        const char* what;
        std::function<void(THeadlessDriver&)> script;
        uint16_t result;
    } cases[] = {
        {"Enter", [](THeadlessDriver& d) { d.Key(kbEnter); }, cmYes},
        {"left double click",
         [](THeadlessDriver& d) {
             d.DoubleClick({12, 8});
         },
         cmYes},
        {"right double click",
         [](THeadlessDriver& d) {
             d.DoubleClick({12, 8}, mbRightButton);
         },
         cmYes},
        {"Esc", [](THeadlessDriver& d) { d.Key(kbEsc); }, cmCancel},
    };
    for (const auto& c : cases) {
        // The dialog has no button, so cmYes comes from the dialog itself. The clicks at (12,8)
        // land on the input line: dialog row 5 plus line row 2 plus 1 for the menu bar is screen
        // row 8.
        TEnterDialog dialog(TRect(5, 5, 30, 12), "List");
        auto* line = dialog.Insert(std::make_unique<TInputLine>(TRect(2, 2, 20, 3), 10));
        line->Select();
        c.script(*Driver);
        EXPECT_EQ(TProgram::DeskTop->ExecView(&dialog), c.result) << c.what;
    }
}

TEST_F(ControlsTest, ColorTextMapsItsOwnIndexThroughTheDialog) {
    TDialog dialog(TRect(0, 0, 40, 10), "");
    auto* colored = dialog.Insert(std::make_unique<TColorText>(TRect(1, 2, 30, 3), "heading", 19));
    auto* input = dialog.Insert(std::make_unique<TInputLine>(TRect(1, 4, 30, 5), 10));
    // Both views need an owner here, as their colours are looked up through the dialog's palette.
    // Entry 19 is also the one an input line uses for its first colour.
    EXPECT_EQ(colored->MapColor(1), input->MapColor(1));
}

namespace {

// Answers the hot-key command as the printer chooser does: the broadcast to the line alone.
class TAnsweringApp : public TTestApp {
  public:
    // Takes the request before the base class sees it. InfoPtr carries the asking view, and the
    // answer goes back to that view while its key is still being handled.
    void HandleEvent(TEvent& event) override {
        if (event.What == evCommand && event.Message.Command == cmChoosePrinter) {
            Requester = static_cast<TView*>(event.Message.InfoPtr);
            if (Answer)
                Message(Requester, evBroadcast, cmPrinterChosen, &Chosen);
            ClearEvent(event);
            return;
        }
        TTestApp::HandleEvent(event);
    }
    TView* Requester = nullptr;
    bool Answer = true;
    PString<20> Chosen{"Laser"};
};

}  // namespace

TEST_F(ControlsTest, HotKeyLineAsksTheApplicationAndTakesTheAnswer) {
    // The fixture's application must go first, because TProgram keeps the running program's
    // desktop in static members.
    App.reset();
    auto app = std::make_unique<TAnsweringApp>();
    app->Init();
    auto* answering = app.get();
    TDialog dialog(TRect(10, 4, 70, 17), "Set configuration");
    auto* first = dialog.Insert(std::make_unique<TInputLine>(TRect(15, 2, 57, 3), 40));
    // The first 20 is the text length, the last the help context checked below.
    auto* printer = dialog.Insert(std::make_unique<THotKeyInputLine>(
        TRect(20, 6, 45, 7), 20, kbF1, cmChoosePrinter, cmPrinterChosen, 20));
    printer->SetText("Epson");
    EXPECT_EQ(printer->HelpCtx, 20);

    first->Select();
    Driver->Key(kbF1);  // not on the printer line: nothing asked
    Driver->Key(kbEsc);
    TProgram::DeskTop->ExecView(&dialog);
    EXPECT_EQ(answering->Requester, nullptr);

    printer->Select();
    Driver->Key(kbF1);
    Driver->Key(kbEsc);
    TProgram::DeskTop->ExecView(&dialog);
    // The line passed itself as the requester. Its text was set before Esc closed the dialog, and
    // cancelling does not undo it.
    EXPECT_EQ(answering->Requester, printer);
    EXPECT_EQ(printer->GetText(), "Laser");

    // With no broadcast sent back, the line keeps the "Laser" of the round before.
    answering->Answer = false;  // the user cancelled the chooser
    printer->Select();
    Driver->Key(kbF1);
    Driver->Key(kbEsc);
    TProgram::DeskTop->ExecView(&dialog);
    EXPECT_EQ(printer->GetText(), "Laser");
}
