/*
 * Runs the application on a headless screen and reads its text at fixed columns and rows: the
 * drawing count, the clock, the status line's hints and the message boxes. Some tests let an event
 * loop take queued keys, others call the application or the catalogue's notices directly. A box
 * waits for input inside the call that opens it, so its keys are queued before that call. Where a
 * redraw must not happen, the count of written cells is set to zero first and has to stay there.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "app/hint_status_line.h"
#include "app_fixture.h"
#include "platform/tv/dialog.h"
#include "platform/tv/statusline.h"
#include "program/commands.h"
#include "support/catalogue_access.h"
#include "support/events.h"

TEST_F(AppTest, StartsOnAnEmptyDirectoryAndLeavesWithoutWriting) {
    // Set before Start so that the first clock drawn is known: 9, 5, 7 is padded to "09:05:07".
    Driver->SetTimeOfDay({9, 5, 7});
    Start();
    EXPECT_EQ(Text(0, 0, 38), "  Drawings  Reports  General          ");
    EXPECT_EQ(Text(60, 0, 20), "0 drawings          ");
    EXPECT_EQ(Text(0, 5, 80), std::string(80, '\xB2'));
    EXPECT_EQ(Text(71, 24, 9), "09:05:07 ");
    EXPECT_NE(Row(24).find("F10 Menu"), std::string::npos);
    EXPECT_NE(Row(24).find(BannerText), std::string::npos);
    Driver->Key(kbAltX);
    Run();
    EXPECT_EQ(App->Done(), "");
    // The files are looked for only after the application is gone, so that one written while it is
    // torn down would be noticed too.
    App.reset();
    EXPECT_FALSE(std::filesystem::exists(HostPath("vesk.dat")));
    EXPECT_FALSE(std::filesystem::exists(HostPath("vesk.cfg")));
}

TEST_F(AppTest, CountShowsTheLoadedNumberWithoutASingularForm) {
    WriteHostFile("vesk.dat", OneDrawingCatalogue());
    Start();
    // The ten trailing blanks are part of the check: leftovers of a longer text would show in
    // them.
    EXPECT_EQ(Text(60, 0, 20), "1 drawings          ");
    // An unchanged number leaves the view undrawn.
    Screen->CellsWritten = 0;
    TheCatalogue().TellCountChanged();
    EXPECT_EQ(Screen->CellsWritten, 0u);
    Drawings()->DeleteAt(0);
    TheCatalogue().TellCountChanged();
    EXPECT_EQ(Text(60, 0, 20), "0 drawings          ");
}

TEST_F(AppTest, ClockRedrawsWhenTheSecondChanges) {
    Driver->SetTimeOfDay({23, 59, 59});
    Start();
    EXPECT_EQ(Text(71, 24, 8), "23:59:59");
    Screen->CellsWritten = 0;
    // The time has not moved since Start, so the idle work must leave every cell alone.
    App->Idle();
    EXPECT_EQ(Screen->CellsWritten, 0u);
    // Midnight makes the time smaller than the one shown, so the clock has to redraw on a
    // different second and not just on a later one.
    Driver->SetTimeOfDay({0, 0, 0});
    TheCatalogue().TellWorkStep();
    EXPECT_EQ(Text(71, 24, 8), "00:00:00");
    // Long work sends this per record and runs no event loop: the tick reaches the terminal.
    EXPECT_EQ(ScreenRowPart(Driver->Flushed(), 24, 71, 8), "00:00:00");
}

TEST_F(AppTest, HintsFollowTheHelpContext) {
    THintStatusLine line(TRect(0, 0, 80, 1), {});
    // Pairs a help context with its hint. Contexts 15 and 16 stand on either side of a limit: the
    // first still has the fields' hint, the second falls back on the banner, as 0 and the unknown
    // 99 do. The bytes 18 and 19 (hex) are the up and down arrows of the PC character set.
    struct Case {
        uint16_t context;
        std::string hint;
    } cases[] = {
        {0, BannerText},
        {1, "<F2>/Right Button: List of Clients"},
        {2, "<F2>/Right Button: List of Products"},
        {3, "<F2>/Right Button: List of Salesmen"},
        {4, "Tab/Shift-Tab to move through the fields"},
        {10, "Tab/Shift-Tab to move through the fields"},
        {15, "Tab/Shift-Tab to move through the fields"},
        {5, "\x18\x19 Scroll   <ENTER> Choose   <ESC> Quit"},
        {6, "<F2>/Right Button: List of Directories"},
        {20, "<F1> List of printers"},
        {21, "<F1> New printer   <F2> Edit printer   <ENTER> Choose"},
        {40, "\x18\x19 Scroll   <ESC> Close"},
        // A list of drawings notes its focused drawing: here there is none.
        {7, ""},
        {8, ""},
        {30, ""},
        {99, BannerText},
        {16, BannerText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line.Hint(c.context), c.hint) << c.context;
}

TEST_F(AppTest, UnknownCommandsAreClearedByTheApplication) {
    Start();
    TEvent event = CommandEvent(4242);
    // Handed over directly, without the event loop, so that the event can be inspected afterwards:
    // evNothing means it was consumed.
    App->HandleEvent(event);
    EXPECT_EQ(event.What, evNothing);
}

namespace {

// A focused view that notes the status line when F5 reaches it and whether Alt-X reached it;
// F6 ends its dialog.
class TProbe : public TView {
  public:
    // A view without ofSelectable cannot take the focus, and Select in the tests would then bring
    // it no keys.
    explicit TProbe(const TRect& r) : TView(r) { Options |= ofSelectable; }
    void HandleEvent(TEvent& event) override {
        TView::HandleEvent(event);
        if (event.What != evKeyDown)
            return;
        // The row is copied while the dialog is still running, because the status line may change
        // once it has ended.
        if (event.KeyDown.KeyCode == kbF5)
            StatusRow = ScreenRow(TScreen::Instance->Buffer(), 24);
        // Seen here as a plain key, so the status line did not turn Alt-X into a command on its
        // way to the focused view.
        if (event.KeyDown.KeyCode == kbAltX)
            SawAltX = true;
        // The owner is the dialog; cmYes becomes the result of ExecView, which tells this end from
        // a cancelled dialog.
        if (event.KeyDown.KeyCode == kbF6)
            Owner->EndModal(cmYes);
        // Consumes each key that gets this far, so that the dialog does not act on it as well.
        ClearEvent(event);
    }
    std::string StatusRow;
    bool SawAltX = false;
};

}  // namespace

TEST_F(AppTest, InADialogTheStatusLineIsALabelAndAltXDoesNothing) {
    Start();
    auto dialog = std::make_unique<TDialog>(TRect(10, 4, 70, 17), "Fields");
    dialog->HelpCtx = hcDialogFields;
    // The dialog owns the probe and the test owns the dialog, so the pointer is still good after
    // ExecView returns.
    auto* probe = dialog->Insert(std::make_unique<TProbe>(TRect(2, 2, 10, 3)));
    probe->Select();
    Driver->Pause();
    Driver->Key(kbF5);
    Driver->Key(kbAltX);
    Driver->Key(kbF6);
    EXPECT_EQ(TProgram::DeskTop->ExecView(dialog.get()), cmYes);
    EXPECT_NE(probe->StatusRow.find("VESK V1.2"), std::string::npos);
    EXPECT_NE(probe->StatusRow.find("Tab/Shift-Tab to move through the fields"), std::string::npos);
    EXPECT_EQ(probe->StatusRow.find("F10"), std::string::npos);
    EXPECT_TRUE(probe->SawAltX);
}

TEST_F(AppTest, RecordWorkRunsTheIdleWorkWhenTheSecondOrTheTopViewChanged) {
    Driver->SetTimeOfDay({10, 0, 0});
    Start();
    // A dialog's event loop leaves its hint on the status line when it ends.
    auto dialog = std::make_unique<TDialog>(TRect(10, 4, 70, 17), "Fields");
    dialog->HelpCtx = hcDialogFields;
    dialog->Insert(std::make_unique<TProbe>(TRect(2, 2, 10, 3)))->Select();
    Driver->Pause();
    Driver->Key(kbF6);
    TProgram::DeskTop->ExecView(dialog.get());
    ASSERT_NE(Row(24).find("VESK V1.2"), std::string::npos);

    // Work begun in the same second still puts the application's hints back at once.
    TheCatalogue().TellWorkStep();
    EXPECT_NE(Row(24).find("F10 Menu"), std::string::npos);

    // With the same second and the same top view, a thousand records must cost no drawing at all.
    Screen->CellsWritten = 0;
    for (int record = 0; record < 1000; ++record)
        TheCatalogue().TellWorkStep();
    EXPECT_EQ(Screen->CellsWritten, 0u);

    // One second later a single step is enough to draw the clock and send it to the terminal.
    Driver->SetTimeOfDay({10, 0, 1});
    TheCatalogue().TellWorkStep();
    EXPECT_EQ(ScreenRowPart(Driver->Flushed(), 24, 71, 8), "10:00:01");
}

TEST_F(AppTest, AFailedSaveAtTheEndIsReportedAndTheOldFileStays) {
    const auto file = OneDrawingCatalogue();
    WriteHostFile("vesk.dat", file);
    Start();
    // Makes the catalogue differ from its file; without a change there would be nothing to save at
    // the end.
    Drawings()->DeleteAt(0);
    // Armed after Start, so that the failure is kept for the save inside Done. ENOSPC is the error
    // of a full disk.
    Io.FailAt(FaultyIo::Step::Write, ENOSPC);
    Driver->Pause();
    Driver->Key(kbEnter);
    EXPECT_EQ(App->Done(), "");  // the user was told, on the screen
    App.reset();
    EXPECT_TRUE(ShownAnywhere("vesk.dat could not be written"));
    std::ifstream in(HostPath("vesk.dat"), std::ios::binary);
    // Compares every byte, so a file cut short or partly overwritten by the failed save would be
    // found.
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), file);
}

TEST_F(AppTest, DamageFoundAtStartIsToldOnce) {
    auto file = OneDrawingCatalogue();
    // Cuts into the only drawing, which is why the message below counts 0 drawings.
    file.resize(file.size() - 3);
    WriteHostFile("vesk.dat", file);
    Driver->Pause();
    // Answers the message box that opens during Start.
    Driver->Key(kbEnter);
    Start();
    // The box wraps its text: look for its parts.
    EXPECT_TRUE(ShownAnywhere("vesk.dat is damaged: 0 drawings"));
    EXPECT_TRUE(ShownAnywhere("could be read."));
    EXPECT_TRUE(ShownAnywhere("vesk.dat.damaged."));
    EXPECT_TRUE(std::filesystem::exists(HostPath("vesk.dat.damaged")));
}

TEST_F(AppTest, MessagesAreShownAsWrittenEvenWithPercentSigns) {
    Start();
    Driver->Pause();
    Driver->Key(kbEnter);
    // The "%s" in the path would be taken for a placeholder if the message were used as a format
    // string.
    App->ShowMessages({"C:\\100%s\\vesk.dat could not be read"});
    EXPECT_TRUE(ShownAnywhere("C:\\100%s\\vesk.dat could not be read"));
}
