/*
 * Runs a progress window on the headless screen and checks what it shows, when it looks at the
 * input and what stops the work. Input is queued in Driver first, then Step is called as a working
 * loop would call it; its answer says whether to go on. A look reads events up to a stop and sets
 * the others aside, and EventsKept collects them through the application once the window is gone.
 * The pace depends on the driver's clock, which the test sets by hand.
 */
#include "controls/progress_window.h"

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "support/golden_screen.h"

namespace {

std::string Done(int count) {
    // The leading \x03 centres the line. The literal is split because D is a hexadecimal digit and
    // would otherwise be read as part of the escape; the same holds for the E of "Esc stops".
    return "\x03"
           "Done: " +
           std::to_string(count);
}

}  // namespace

class ProgressWindowTest : public ControlsTest {
  protected:
    // A second call builds the new window before it destroys the old one, and any reference from
    // an earlier call is then dangling.
    TProgressWindow& Open() {
        window_ = std::make_unique<TProgressWindow>(TRect(22, 8, 58, 14), "Long work", Done(0),
                                                    "\x03"
                                                    "Esc stops");
        return *window_;
    }
    // What the application's event loop gets next, once the work is over: the kinds of event.
    std::vector<uint16_t> EventsKept() {
        std::vector<uint16_t> kinds;
        for (;;) {
            TEvent event;
            App->GetEvent(event);
            // Either no event or the end of the queued input finishes the list, and neither is
            // recorded.
            if (event.What == evNothing ||
                (event.What == evCommand && event.Message.Command == cmInputEnded))
                return kinds;
            // Keys are recorded by their code and other events by their kind, so one list can show
            // the order of both.
            kinds.push_back(event.What == evKeyDown ? event.KeyDown.KeyCode : event.What);
        }
    }

    std::unique_ptr<TProgressWindow> window_;
};

TEST_F(ProgressWindowTest, ShowsItsTextInTheMiddleAndHowToStopOnTheLastRow) {
    TProgressWindow& progress = Open();
    // The window's rows 8 to 14 are counted on the desktop, which starts one row down, hence 9 to
    // 15 on the screen.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), TRect(22, 9, 58, 15), R"(
        ╔═══════════ Long work ════════════╗
        ║                                  ║
        ║             Done: 0              ║
        ║                                  ║
        ║            Esc stops             ║
        ╚══════════════════════════════════╝
        )"));
    EXPECT_TRUE(progress.Step()) << "nothing typed: the work goes on";
}

TEST_F(ProgressWindowTest, EscAndCtrlCStopTheWorkAndEveryOtherEventIsKeptInOrder) {
    const struct {
        const char* what;
        uint16_t stopKey;
    } cases[] = {{"Esc", kbEsc}, {"Ctrl-C", CtrlKey('c')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TProgressWindow& progress = Open();
        Driver->Key('a');
        Driver->MouseDown({5, 5});
        Driver->Key(kbEnter);
        Driver->Key(c.stopKey);
        Driver->Key('b');
        // The first step looks at once: it reads a, the mouse press, Enter and the stop key, and
        // leaves b unread.
        EXPECT_FALSE(progress.Step([] { return Done(1); }));
        EXPECT_FALSE(progress.Step()) << "a stop stays asked";
        EXPECT_EQ(Driver->Remaining(), 1u) << "the input after the stop waits in the terminal";
        // The window has to go before the events are fetched. Those set aside then come first and
        // b follows; the stop key is not among them.
        window_.reset();
        EXPECT_EQ(EventsKept(), (std::vector<uint16_t>{'a', evMouseDown, kbEnter, 'b'}));
    }
}

TEST_F(ProgressWindowTest, ItLooksAtTheFirstStepThenAtItsPaceOrWhenAskedTo) {
    TProgressWindow& progress = Open();
    Driver->SetMilliseconds(1000);
    EXPECT_TRUE(progress.Step([] { return Done(1); }));
    EXPECT_TRUE(ShownAnywhere("Done: 1"));
    Driver->Key(kbEsc);
    // Within the pace nothing is shown and the key waits.
    EXPECT_TRUE(progress.Step([] { return Done(2); }));
    EXPECT_TRUE(ShownAnywhere("Done: 1"));
    EXPECT_EQ(Driver->Remaining(), 1u);
    // Exactly LookEveryMs after the last look is already enough for the next one.
    Driver->SetMilliseconds(1000 + TProgressWindow::LookEveryMs);
    EXPECT_FALSE(progress.Step([] { return Done(3); }));
    EXPECT_TRUE(ShownAnywhere("Done: 3"));

    // This destroys the first window, so progress must not be used from here on.
    TProgressWindow& again = Open();
    EXPECT_TRUE(again.Step());
    Driver->Key(kbEsc);
    // The clock has not moved since the first step, so without this call the Esc would wait for
    // the pace.
    again.LookAtNextStep();
    EXPECT_FALSE(again.Step()) << "asked to, it looks at once";
}

TEST_F(ProgressWindowTest, BeingAskedToEndStopsTheWorkToo) {
    TProgressWindow& progress = Open();
    Driver->RequestLeave(TLeaveRequest::Terminate);
    // Asked before any step and with no key queued: the request to leave is enough by itself.
    EXPECT_TRUE(progress.StopAsked());
    EXPECT_FALSE(progress.Step());
}

TEST_F(ProgressWindowTest, TheWaitWindowAsksTheUserToWait) {
    // The window is on the screen as soon as it is made, with no step needed.
    const auto wait = NewWaitWindow();
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), TRect(27, 9, 53, 14), R"(
        ╔════════════════════════╗
        ║                        ║
        ║ Wait a moment, please  ║
        ║                        ║
        ╚════════════════════════╝
        )"));
}
