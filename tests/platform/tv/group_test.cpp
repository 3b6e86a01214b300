/*
 * Exercises how views are drawn, focused, sent events and run modally, with input coming from a
 * scripted driver. A test typically inserts a view into the desktop, hands it events directly or
 * queues them on the driver before ExecView, then looks at the screen buffer, the focus or the
 * counters of probe views. A script has to hold something that ends the modal run, or the run ends
 * with cmCancel once the events are used up. The desktop starts on screen row 1, so desktop row n
 * is screen row n + 1.
 */
#include <gtest/gtest.h>

#include "support/events.h"
#include "tv_test_support.h"

namespace {

class GroupTest : public TvTest {};

TEST_F(GroupTest, DialogDrawsOnlyInsideItsBoundsAndShadow) {
    // A copy taken before the insert, to compare cell by cell with what the screen holds
    // afterwards.
    const TScreenBuffer before = Screen->Buffer();
    const TRect bounds{10, 4, 30, 10};  // on the desktop, which starts on row 1
    auto* dialog = TProgram::DeskTop->Insert(std::make_unique<TDialog>(bounds, "Box"));
    // The bounds become (10,5)-(30,11) on the screen, one row lower than on the desktop, with the
    // right and bottom edges left out.
    const TRect global{dialog->MakeGlobal({0, 0}), dialog->MakeGlobal(dialog->Size)};
    // The shadow is two columns wide and one row high, shifted away from the top left corner: here
    // columns 30 and 31 of rows 6 to 11, and columns 12 to 29 of row 11.
    const TRect right{global.b.x, global.a.y + 1, global.b.x + 2, global.b.y + 1};
    const TRect below{global.a.x + 2, global.b.y, global.b.x, global.b.y + 1};
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            const TScreenCell was = before.At(x, y);
            const TScreenCell now = Screen->Buffer().At(x, y);
            if (global.Contains({x, y}))
                continue;
            // A shadow recolours what lies under it but keeps the characters.
            if (right.Contains({x, y}) || below.Contains({x, y})) {
                EXPECT_EQ(now.Char, was.Char) << x << "," << y;
                EXPECT_EQ(now.Attr, ShadowAttr) << x << "," << y;
            } else {
                EXPECT_EQ(now, was) << x << "," << y;
            }
        }
    }
    // The title with its two spaces takes 5 of the 20 columns, so it starts at column (20 - 5) / 2
    // = 7. The close icon sits in columns 2 to 4.
    EXPECT_EQ(Text(global.a.x, global.a.y, 20),
              "\xC9\xCD[\xFE]\xCD\xCD Box \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(Attr(global.a.x + 1, global.a.y + 1), 0x7F);  // active grey dialog inside
}

TEST_F(GroupTest, RemovingAWindowRestoresWhatWasUnder) {
    const TScreenBuffer before = Screen->Buffer();
    auto* dialog = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{5, 3, 40, 12}, ""));
    TProgram::DeskTop->Delete(dialog);
    // The dump gives a readable difference on failure; the cells settle it for characters and
    // attributes alike.
    EXPECT_EQ(ScreenDump(Screen->Buffer()), ScreenDump(before));
    EXPECT_EQ(Screen->Buffer().Cells(), before.Cells());
}

TEST_F(GroupTest, TabMovesThroughSelectableViewsInInsertionOrder) {
    auto dialog = std::make_unique<TDialog>(TRect{0, 0, 40, 10}, "Tabs");
    auto* a = dialog->Insert(std::make_unique<TProbe>(TRect{2, 2, 10, 3}));
    auto* label = dialog->Insert(std::make_unique<TView>(TRect{2, 3, 10, 4}));  // not selectable
    auto* b = dialog->Insert(std::make_unique<TProbe>(TRect{2, 4, 10, 5}));
    auto* c = dialog->Insert(std::make_unique<TProbe>(TRect{2, 6, 10, 7}));
    (void)label;
    EXPECT_EQ(dialog->Current, a) << "the first selectable view starts with the focus";
    // Each key starts from the focus the previous one left: a to b, b to c, round to a, then
    // backwards round to c and on to b. The label between a and b is passed over.
    struct Case {
        uint16_t key;
        TView* expected;
    } cases[] = {{kbTab, b}, {kbTab, c}, {kbTab, a}, {kbShiftTab, c}, {kbShiftTab, b}};
    // Taken before the move below, which leaves the unique_ptr empty.
    TDialog* d = dialog.get();
    TProgram::DeskTop->Insert(std::move(dialog));
    for (const auto& k : cases) {
        TEvent e = KeyEvent(k.key);
        d->HandleEvent(e);
        EXPECT_EQ(d->Current, k.expected) << std::hex << k.key;
        EXPECT_TRUE(k.expected->GetState(sfFocused));
    }
}

TEST_F(GroupTest, BroadcastReachesEverySubview) {
    auto* dialog =
        TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{0, 0, 40, 10}, "Many"));
    std::vector<TProbe*> probes;
    for (int i = 0; i < 4; ++i)
        probes.push_back(dialog->Insert(std::make_unique<TProbe>(TRect{1, 1 + i, 9, 2 + i})));
    probes[2]->SetState(sfDisabled, true);  // broadcasts reach disabled views too
    // Sent to the application, so it has to travel down through the desktop and the dialog to
    // reach the probes.
    Message(TProgram::Application, evBroadcast, cmTestOne, nullptr);
    for (auto* p : probes)
        EXPECT_EQ(p->Broadcasts, 1);
}

TEST_F(GroupTest, ABroadcastSkipsViewsTakenOutOnItsWayAndNotViewsPutIn) {
    // A probe that, reached, takes its neighbour out and puts a new probe in.
    class TRearranger : public TProbe {
      public:
        using TProbe::TProbe;
        void HandleEvent(TEvent& event) override {
            // Noted before the base handler runs, since that gets the event by reference and may
            // change it.
            const bool reached = event.What == evBroadcast && event.Message.Command == cmTestOne;
            TProbe::HandleEvent(event);
            if (reached && Victim != nullptr) {
                // Keeping the removed view here keeps it alive, so the test can still read its
                // counter through the pointer in probes.
                Taken = Owner->Remove(Victim);
                Added = Owner->Insert(std::make_unique<TProbe>(TRect{0, 0, 1, 1}));
            }
        }
        TProbe* Victim = nullptr;
        std::unique_ptr<TView> Taken;
        TProbe* Added = nullptr;
    };
    for (int count : {4, 40}) {  // a few views, and more than a group keeps at hand
        SCOPED_TRACE(count);
        auto* dialog =
            TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{0, 0, 60, 20}, "Moves"));
        std::vector<TProbe*> probes;
        // Inserted ahead of the probes so that the broadcast gets here before it gets to
        // probes[1], the view to be taken out.
        auto* rearranger = dialog->Insert(std::make_unique<TRearranger>(TRect{1, 1, 9, 2}));
        for (int i = 0; i < count; ++i)
            probes.push_back(dialog->Insert(std::make_unique<TProbe>(TRect{1, 2, 9, 3})));
        rearranger->Victim = probes[1];
        Message(dialog, evBroadcast, cmTestOne, nullptr);
        EXPECT_EQ(rearranger->Broadcasts, 1);
        // The views after the removed one must still be reached, and reached once, although the
        // group changed under the running broadcast.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(probes[static_cast<size_t>(i)]->Broadcasts, i == 1 ? 0 : 1) << i;
        ASSERT_NE(rearranger->Added, nullptr);
        EXPECT_EQ(rearranger->Added->Broadcasts, 0);
        // Without a victim the second broadcast leaves the group as it is. The probe put in last
        // time now counts its first broadcast, and the removed one still has none.
        rearranger->Victim = nullptr;
        Message(dialog, evBroadcast, cmTestOne, nullptr);
        EXPECT_EQ(rearranger->Added->Broadcasts, 1);
        EXPECT_EQ(probes[1]->Broadcasts, 0);
        TProgram::DeskTop->Delete(dialog);
    }
}

TEST_F(GroupTest, MessageAnswersTheViewThatHandledIt) {
    // Message returns null when no view handled the event, which is the answer for both commands
    // here.
    auto* dialog = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{0, 0, 40, 10}, "Msg"));
    EXPECT_EQ(Message(dialog, evCommand, cmZoom, nullptr), nullptr) << "dialogs do not zoom";
    EXPECT_EQ(Message(dialog, evCommand, cmTestOne, nullptr), nullptr);
}

TEST_F(GroupTest, MousePressesReachTheViewUnderTheMouse) {
    auto* dialog =
        TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{0, 0, 40, 10}, "Mouse"));
    auto* first = dialog->Insert(std::make_unique<TProbe>(TRect{2, 2, 20, 3}));
    auto* picky = dialog->Insert(std::make_unique<TProbe>(TRect{2, 4, 20, 5}, true));
    auto* plain = dialog->Insert(std::make_unique<TProbe>(TRect{2, 6, 20, 7}));
    ASSERT_EQ(dialog->Current, first);
    // The rows depend on their order: the focus starts on first, stays there after the right press
    // on picky, goes to plain, and reaches picky with the left press.
    struct Case {
        TProbe* target;
        uint8_t buttons;
        TView* focusAfter;
    } cases[] = {
        {picky, mbRightButton, first},  // takes the press itself: focus stays
        {plain, mbRightButton, plain},  // plain views take the focus on any press
        {picky, mbLeftButton, picky},
    };
    for (const auto& c : cases) {
        // Compared as a difference because picky is pressed in two rows.
        const int presses = c.target->Presses;
        // The press carries screen coordinates and goes in at the application, so the route down
        // to the probe is tested as well.
        TEvent e = MouseEvent(evMouseDown, At(c.target, 3, 0), c.buttons);
        TProgram::Application->HandleEvent(e);
        EXPECT_EQ(c.target->Presses, presses + 1);
        EXPECT_EQ(c.target->LastButtons, c.buttons);
        EXPECT_EQ(dialog->Current, c.focusAfter);
    }
}

// A view that runs a second dialog from inside its own handler.
class TNester : public TProbe {
  public:
    using TProbe::TProbe;
    void HandleEvent(TEvent& event) override {
        if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF2) {
            // Cleared before the inner run, so the key already counts as handled when control
            // comes back to the outer dialog.
            ClearEvent(event);
            TDialog inner(TRect{20, 5, 50, 12}, "Inner");
            // The inner run reads on from the same driver queue as the outer one. The dialog lives
            // on the stack and is merely lent, so it must be out of the desktop again before this
            // function returns.
            InnerResult = TProgram::DeskTop->ExecView(&inner);
            TopAfterInner = TView::TheTopView;
            return;
        }
        TProbe::HandleEvent(event);
    }
    uint16_t InnerResult = 0;
    TView* TopAfterInner = nullptr;
};

TEST_F(GroupTest, NestedExecViewReturnsToTheOuterRun) {
    auto outer = std::make_unique<TDialog>(TRect{2, 2, 60, 15}, "Outer");
    auto* nester = outer->Insert(std::make_unique<TNester>(TRect{2, 2, 10, 3}));
    // The order of the script matters: F2 makes the nester open the inner dialog, Esc ends that
    // one, and cmYes is left for the outer run.
    Driver->Key(kbF2);
    Driver->Key(kbEsc);  // ends the inner dialog
    Driver->Post(CommandEvent(cmYes));
    const uint16_t result = TProgram::DeskTop->ExecView(outer.get());
    EXPECT_EQ(nester->InnerResult, cmCancel);
    EXPECT_EQ(nester->TopAfterInner, outer.get());
    EXPECT_EQ(result, cmYes);
    // Tells that cmYes ended the outer run and not an exhausted script.
    EXPECT_FALSE(Driver->RanDry());
    EXPECT_EQ(outer->Owner, nullptr) << "a lent view goes back to its caller";
    EXPECT_EQ(TView::TheTopView, nullptr);
}

TEST_F(GroupTest, ExecViewOfAnInsertedViewLeavesItInserted) {
    auto* dialog =
        TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{2, 2, 40, 10}, "Kept"));
    Driver->Key(kbEsc);
    EXPECT_EQ(TProgram::DeskTop->ExecView(dialog), cmCancel);
    // Unlike a lent view, one that was already in the desktop keeps its owner after the run.
    EXPECT_EQ(dialog->Owner, TProgram::DeskTop);
    EXPECT_EQ(Text(2, 3, 6), "\xC9\xCD[\xFE]\xCD") << "still drawn, still the desktop's current";
}

TEST_F(GroupTest, ScriptRunningDryEndsEveryModalRunWithCancel) {
    TDialog dialog(TRect{2, 2, 40, 10}, "Dry");
    // No events are queued, so the run has nothing to end it but the driver running dry.
    EXPECT_EQ(TProgram::DeskTop->ExecView(&dialog), cmCancel);
    EXPECT_TRUE(Driver->RanDry());
    // Returning at all is the check here; a loop that ignored the dry script would hang the test.
    App->Run();  // the program's own loop ends too
    SUCCEED();
}

TEST_F(GroupTest, CloseIconAndEscEndAModalDialogWithCancel) {
    for (int how = 0; how < 2; ++how) {
        TDialog dialog(TRect{10, 3, 40, 10}, "Close");
        // The middle of the close icon is 3 columns into the frame, and desktop row 3 is screen
        // row 4, which gives the point (13,4).
        if (how == 0)
            Driver->Click({10 + 3, 1 + 3});  // the icon, on the desktop's row 3
        else
            Driver->Key(kbEsc);
        Driver->Key(kbEnter);  // would be left unused
        EXPECT_EQ(TProgram::DeskTop->ExecView(&dialog), cmCancel) << how;
        // The Enter is still queued, so the run stopped at the click or the Esc and read no
        // further.
        EXPECT_EQ(Driver->Remaining(), 1u) << how;
        // The second dialog uses up the leftover Enter and ends on this Esc. Otherwise the next
        // round would start with a stale key and its count would be off.
        Driver->Key(kbEsc);
        TDialog drain(TRect{0, 0, 20, 5}, "");
        TProgram::DeskTop->ExecView(&drain);
    }
}

TEST_F(GroupTest, DraggingTheTitleMovesAWindowThatMayMove) {
    struct Case {
        uint8_t flags;
        TPoint expectedOrigin;
    } cases[] = {{wfMove | wfClose, {15, 5}}, {0, {10, 3}}};
    // The row with flags 0 should stay last: a window that may not move can leave the drag events
    // below in the queue, where a later row would read them.
    for (const auto& c : cases) {
        auto* w =
            TProgram::DeskTop->Insert(std::make_unique<TWindow>(TRect{10, 3, 40, 10}, "W", 0));
        w->Flags = c.flags;
        // The insert drew the frame with the window's first flags, so it is drawn again to show
        // the icons that go with the new ones.
        w->DrawView();
        const TPoint grab = At(w, 8, 0);
        TEvent press = MouseEvent(evMouseDown, grab);
        // The press is handed over directly, but the moves and the release are queued beforehand
        // because the drag reads them from the driver while the press is being handled. The last
        // offset counts: (10,3) plus (5,2) gives (15,5).
        Driver->MouseMove(grab + TPoint{3, 1});
        Driver->MouseMove(grab + TPoint{5, 2});
        Driver->MouseUp(grab + TPoint{5, 2});
        TProgram::Application->HandleEvent(press);
        EXPECT_EQ(w->Origin, c.expectedOrigin) << int(c.flags);
        if (c.flags == 0) {
            // The grab point is column 8 of the title row, so going back 8 gives the window's left
            // corner.
            EXPECT_EQ(Text(grab.x - 8, grab.y, 6), "\xC9\xCD\xCD\xCD\xCD\xCD") << "no icons";
        }
        TProgram::DeskTop->Delete(w);
    }
}

TEST(EventSource, DoubleClicksAreTwoQuickPressesOnOneCell) {
    // A gap of 333 ms still makes a double click and 334 ms does not. The driver's clock moves by
    // Advance, so the limit can be tested to the millisecond.
    struct Case {
        uint64_t gapMs;
        TPoint second;
        uint8_t secondButton;
        bool doubled;
    } cases[] = {
        {100, {5, 5}, mbLeftButton, true},   {333, {5, 5}, mbLeftButton, true},
        {334, {5, 5}, mbLeftButton, false},  {100, {6, 5}, mbLeftButton, false},
        {100, {5, 5}, mbRightButton, false},
    };
    for (const auto& c : cases) {
        auto driver = std::make_unique<THeadlessDriver>();
        // The screen takes ownership of the driver, so a plain pointer is kept for writing the
        // script.
        THeadlessDriver* d = driver.get();
        TScreen screen(std::move(driver));
        d->Click({5, 5});
        d->Advance(c.gapMs);
        d->MouseDown(c.second, c.secondButton);
        TEvent e;
        ASSERT_TRUE(screen.NextEvent(e, 0));
        EXPECT_FALSE(e.Mouse.DoubleClick);
        // This reads the release of the first click; the next call overwrites it with the second
        // press, which is the event examined.
        ASSERT_TRUE(screen.NextEvent(e, 0));
        ASSERT_TRUE(screen.NextEvent(e, 0));
        EXPECT_EQ(e.What, evMouseDown);
        EXPECT_EQ(e.Mouse.DoubleClick, c.doubled) << c.gapMs << " " << c.second.x;
    }
}

class SmallScreenTest : public TvTest {
  protected:
    SmallScreenTest() : TvTest(30, 8) {}
};

TEST_F(SmallScreenTest, DrawsClippedAndFollowsResizes) {
    // The dialog starts at screen (10,5). On a screen of 30 by 8 that leaves 20 of its 60 columns
    // and 2 of its 13 rows, above the status line on row 7.
    auto* dialog =
        TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{10, 4, 70, 17}, "Too big"));
    EXPECT_EQ(Row(5).substr(10, 3), "\xC9\xCD[") << "clipped at the right and bottom edges";
    EXPECT_EQ(Row(7).substr(1, 3), "F10");
    TProgram::DeskTop->Delete(dialog);
    // The modal run below is what takes in the new size, and the Esc is there to end it.
    Driver->Resize(100, 30);
    Driver->Key(kbEsc);
    TDialog after(TRect{10, 4, 70, 17}, "Now fits");
    TProgram::DeskTop->ExecView(&after);
    EXPECT_EQ(Screen->Size(), (TPoint{100, 30}));
    EXPECT_EQ(TProgram::StatusLine->Origin.y, 29);
    // The desktop gets the screen height less two rows: the one above it and the status line, so
    // 30 - 2 = 28.
    EXPECT_EQ(TProgram::DeskTop->Size, (TPoint{100, 28}));
    EXPECT_EQ(Row(29).substr(1, 3), "F10");
}

}  // namespace

namespace {

TEST(TinyScreens, NothingBreaksOnScreensOfAnySize) {
    // Uses its own driver, screen and application in each round because the size changes. Halving
    // rounds down, so the 1 by 1 screen shrinks to nothing and 79 by 24 becomes 39 by 12.
    const TPoint sizes[] = {{1, 1}, {0, 0}, {10, 3}, {79, 24}, {200, 60}};
    for (const TPoint size : sizes) {
        auto driver = std::make_unique<THeadlessDriver>(size.x, size.y);
        THeadlessDriver* d = driver.get();
        TScreen screen(std::move(driver));
        TTestApp app;
        app.Init();
        TDialog dialog(TRect{10, 4, 70, 17}, "A dialog wider than some screens");
        // An early Esc may already end the dialog. What is then left of the script, the resize
        // included, is read by Run, so the size is checked after both.
        d->Key(AltKey('F'));
        d->Key(kbDown);
        d->Key(kbEsc);
        d->Key(kbEsc);
        d->Click({1, 1});
        d->Resize(size.x / 2, size.y / 2);
        d->Key(kbTab);
        d->Key(kbEsc);
        EXPECT_EQ(TProgram::DeskTop->ExecView(&dialog), cmCancel) << size.x;
        d->Key(kbF10);
        d->Key(kbEsc);
        d->Key(kbAltX);
        app.Run();
        EXPECT_EQ(screen.Size(), (TPoint{size.x / 2, size.y / 2}));
    }
}

}  // namespace

namespace {

class PlacementTest : public TvTest {};

TEST_F(PlacementTest, CentredInsertAndInsertBefore) {
    auto w = std::make_unique<TWindow>(TRect{0, 0, 20, 7}, "C", 0);
    w->Options |= ofCentered;
    auto* centred = TProgram::DeskTop->Insert(std::move(w));
    // The desktop is 80 by 23, so a window of 20 by 7 lands at ((80 - 20) / 2, (23 - 7) / 2) =
    // (30, 8).
    EXPECT_EQ(centred->Origin, (TPoint{30, 8}));
    auto* d = TProgram::DeskTop->Insert(std::make_unique<TDialog>(TRect{0, 0, 30, 8}, "D"));
    auto* a = d->Insert(std::make_unique<TProbe>(TRect{1, 1, 5, 2}));
    auto* c = d->Insert(std::make_unique<TProbe>(TRect{1, 3, 5, 4}));
    // Inserted last but placed before c, so moving the focus on from a must meet b first and c
    // second.
    auto* b = d->InsertBefore(std::make_unique<TProbe>(TRect{1, 2, 5, 3}), c);
    ASSERT_EQ(d->Current, a);
    d->SelectNext(true);
    EXPECT_EQ(d->Current, b);
    d->SelectNext(true);
    EXPECT_EQ(d->Current, c);
    // The temporary pointer claims a view that d already owns. Insert has to let go of it without
    // adopting or destroying it, or the view would be deleted twice.
    EXPECT_EQ(TProgram::DeskTop->Insert(std::unique_ptr<TView>(a)), a)
        << "a view owned elsewhere stays there";
    EXPECT_EQ(a->Owner, d);
}

}  // namespace
