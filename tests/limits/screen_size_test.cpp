/*
 * Runs the program on screens other than 80 x 25 and checks that its views keep to the edges and
 * its dialogs stay usable. One suite starts at a fixed size, another resizes the screen while a
 * dialog waits, and a last test passes through sizes too small for the clock and the count. The
 * keys, pauses and resizes are queued in the driver before a command runs, because the command
 * returns only when its dialogs are closed. The shots collected on the way are examined
 * afterwards.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "limits_fixture.h"
#include "platform/dos/free_memory.h"
#include "program/commands.h"
#include "settings_store/settings_file.h"

namespace {

// A constant figure for the free memory, 1048576 bytes, so that the statistics do not depend on
// the machine running the test.
uint64_t AMegabyte() {
    return 1 << 20;
}

struct TScreenSize {
    int Width;
    int Height;
};

// Found by GoogleTest through the argument's type, so it has to stay in the same namespace as
// TScreenSize. A failing case is then reported as 40x12, not as raw bytes.
void PrintTo(const TScreenSize& s, std::ostream* out) {
    *out << s.Width << "x" << s.Height;
}

// Makes the last part of the test's name. GoogleTest takes only letters, digits and underscores
// there, and each name must be different.
std::string SizeName(const ::testing::TestParamInfo<TScreenSize>& info) {
    return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
}

class ScreenSizeTest : public LimitsTest, public ::testing::WithParamInterface<TScreenSize> {
  protected:
    // The order matters: the catalogue has to be on the disk and the screen replaced before Start,
    // which loads the one and draws on the other.
    void SetUp() override {
        WriteHostFile(
            "vesk.dat",
            CatalogueBytes(
                {{.Number = 7, .Name = "PLAN.DWG", .Client = "ACME", .Comments = "First issue"}}));
        figure_ = dos::SetMemoryFigure(&AMegabyte);
        UseScreen(GetParam().Width, GetParam().Height);
        Start();
    }
    // The memory figure is shared by the whole process, so the one SetUp replaced is put back for
    // the tests that follow.
    void TearDown() override { dos::SetMemoryFigure(figure_); }

    // Every screen shown was of the size asked for.
    void ExpectEveryShotOfTheSize(int width, int height) const {
        // A failed ASSERT leaves only this helper, at the first shot of a wrong size; the calling
        // test goes on with its other checks.
        for (const auto& shot : Driver->Shots) {
            ASSERT_EQ(static_cast<int>(shot.size()), height);
            for (const auto& row : shot)
                ASSERT_EQ(static_cast<int>(row.size()), width);
        }
    }

    dos::TMemoryFigure figure_ = nullptr;
};

}  // namespace

TEST_P(ScreenSizeTest, EachMenuOpensAndTheEdgesHoldTheirViews) {
    const auto [width, height] = GetParam();
    // F10 and Down open the first menu, and each Right moves on to the next one, with a pause to
    // have every menu in a shot. The two Escs leave the menus again, and Alt-X makes Run return.
    Driver->Key(kbF10);
    Driver->Key(kbDown);
    Driver->Pause();
    Driver->Key(kbRight);
    Driver->Pause();
    Driver->Key(kbRight);
    Driver->Pause();
    Driver->Key(kbEsc);
    Driver->Key(kbEsc);
    Driver->Key(kbAltX);
    App->Run();
    EXPECT_FALSE(Driver->RanDry());
    ExpectEveryShotOfTheSize(width, height);
    // One item from each of the three menus, to show that each was really open.
    for (const char* item : {"Add a drawing", "Show by Client", "Launch"})
        EXPECT_TRUE(AnyShotHolds(item)) << item << "\n" << LastShot();
    const std::string& bottom = Driver->Shots.back()[static_cast<size_t>(height - 1)];
    // The clock takes the last 9 columns of the bottom row and the count the last 20 of the top
    // one. On the screen of 40 columns they start at columns 31 and 20.
    EXPECT_EQ(bottom.substr(static_cast<size_t>(width - 9)), "00:00:00 ");
    EXPECT_EQ(Driver->Shots.back()[0].substr(static_cast<size_t>(width - 20)),
              "1 drawings          ");
}

TEST_P(ScreenSizeTest, DialogsOpenClippedAndStillTakeInput) {
    const auto [width, height] = GetParam();
    // The configuration dialog: a file type typed and confirmed.
    Driver->Pause();
    // Typed in small letters on purpose: the setting is kept in capitals, as the check after the
    // command shows.
    Driver->Type("*.dxf");
    Driver->Key(kbEnter);
    Command(cmConfigure);
    EXPECT_EQ(Settings->At(FileTypeSetting), "*.DXF");
    // Statistics, the display command's chooser and information box, a report on the screen.
    Driver->Pause();
    Driver->Key(kbEnter);
    Command(cmShowTotals);
    Driver->Pause();
    // Enter opens the information box from the chooser and the second Enter closes it. The chooser
    // then comes back, so an Esc is needed to end the command.
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Key(kbEsc);
    Command(cmDisplayDrawing);
    ReportToScreen(cmShowByClient);
    EXPECT_FALSE(Driver->RanDry());
    ExpectEveryShotOfTheSize(width, height);
    // What fits of each dialog is drawn; the smallest screen cuts their right parts off.
    for (const char* text :
         {"File type", "VESK V1.2", "PLAN.DWG", "Number:", "Show by", "    7 ACME"})
        EXPECT_TRUE(AnyShotHolds(text)) << text << "\n" << LastShot();
    // These texts lie too far to the right, or are too long, to be whole on 40 columns, so they
    // are looked for only where a dialog fits.
    if (width >= 80) {
        for (const char* text :
             {"Set configuration", "1 drawings,   0 products,", "First issue", "Show by client"})
            EXPECT_TRUE(AnyShotHolds(text)) << text << "\n" << LastShot();
    }
}

// One size is below 80 x 25 in both directions and the other above it, so both clipping and spare
// room are met.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenSizeTest,
                         ::testing::Values(TScreenSize{40, 12}, TScreenSize{200, 60}), SizeName);

namespace {

// A modal run of the command, the screen resized twice while its dialog waits, then closed by
// the keys given.
struct TResizeCase {
    // Also the last part of the test's name, so only letters, digits and underscores will do.
    const char* Name;
    uint16_t Command;
    std::vector<uint16_t> Before;  // keys that reach the dialog
    std::vector<uint16_t> After;   // keys that close it
    const char* Shown;             // a text inside the dialog, seen again once the screen grew
};

class ResizeTest : public LimitsTest, public ::testing::WithParamInterface<TResizeCase> {
  protected:
    void SetUp() override {
        WriteHostFile("vesk.dat",
                      CatalogueBytes({{.Number = 7, .Name = "PLAN.DWG", .Client = "ACME"}}));
        // The drawing exists as a file too, because the file picker's case looks for PLAN.DWG in
        // its list.
        WriteHostFile("PLAN.DWG", "plan");
        figure_ = dos::SetMemoryFigure(&AMegabyte);
        Start();
    }
    void TearDown() override { dos::SetMemoryFigure(figure_); }
    dos::TMemoryFigure figure_ = nullptr;
};

void PrintTo(const TResizeCase& c, std::ostream* out) {
    *out << c.Name;
}

std::string CaseName(const ::testing::TestParamInfo<TResizeCase>& info) {
    return info.param.Name;
}

}  // namespace

TEST_P(ResizeTest, TheScreenFollowsAResizeWhileTheDialogWaits) {
    const TResizeCase& c = GetParam();
    for (uint16_t key : c.Before)
        Driver->Key(key);
    Driver->Pause();
    // The pause after each resize gives a shot at that size with the dialog still open; the
    // closing keys come only after the last one.
    Driver->Resize(40, 12);
    Driver->Pause();
    Driver->Resize(120, 40);
    Driver->Pause();
    for (uint16_t key : c.After)
        Driver->Key(key);
    Command(c.Command);
    EXPECT_FALSE(Driver->RanDry());
    // The last screen at the small size, the first at the large one, and the last of all.
    int smallShot = -1, largeShot = -1;
    // smallShot is overwritten by each later match and ends on the last screen of 12 rows, while
    // largeShot stops at the first of 40. These are the screens on either side of the second
    // resize.
    for (int i = 0; i < static_cast<int>(Driver->Shots.size()); ++i) {
        const size_t rows = Driver->Shots[static_cast<size_t>(i)].size();
        if (rows == 12)
            smallShot = i;
        if (rows == 40 && largeShot < 0)
            largeShot = i;
    }
    ASSERT_GE(smallShot, 0);
    ASSERT_GT(largeShot, smallShot);
    const auto& small = Driver->Shots[static_cast<size_t>(smallShot)];
    const auto& large = Driver->Shots[static_cast<size_t>(largeShot)];
    ASSERT_EQ(small[0].size(), 40u);
    ASSERT_EQ(large[0].size(), 120u);
    // The clock, the count and the status line moved with the edges; the dialog stayed up.
    EXPECT_EQ(small[11].substr(31), "00:00:00 ");
    EXPECT_EQ(large[39].substr(111), "00:00:00 ");
    EXPECT_EQ(large[0].substr(100), "1 drawings          ");
    bool shown = false;
    for (const auto& row : large)
        shown = shown || row.find(c.Shown) != std::string::npos;
    EXPECT_TRUE(shown) << c.Shown << "\n" << ShotDump(largeShot);
    // Closed, the dialog leaves the desktop whole at the new size.
    for (int y = 2; y < 39; ++y)
        EXPECT_TRUE(Row(y) == std::string(120, '\xB2')) << y << "\n"
                                                        << ScreenDump(Screen->Buffer())[y];
    EXPECT_EQ(TProgram::Application->Size.x, 120);
    // Two of the 40 rows, the top and the bottom one, are not part of the desktop.
    EXPECT_EQ(TProgram::DeskTop->Size.y, 38);
}

// Before must lead exactly to the dialog named, and After must close all that is still open, or
// the script does not come out even with the command. InformationBox, for one, takes two Escs: the
// first closes the box, the second the chooser that comes back behind it.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, ResizeTest,
    ::testing::Values(
        TResizeCase{"Configuration", cmConfigure, {}, {kbEsc}, "Select Printer"},
        TResizeCase{"Statistics", cmShowTotals, {}, {kbEnter}, "bytes memory available"},
        TResizeCase{"Chooser", cmDisplayDrawing, {}, {kbEsc}, "PLAN.DWG"},
        TResizeCase{"InformationBox", cmDisplayDrawing, {kbEnter}, {kbEsc, kbEsc}, "Last updated:"},
        TResizeCase{"OutputChoice", cmShowByClient, {}, {kbEsc}, "Printer"},
        TResizeCase{"Range", cmShowByClient, {kbEnter}, {kbEsc}, "From"},
        TResizeCase{"ReportWindow", cmShowByClient, {kbEnter, kbEnter}, {kbEsc}, "    7 ACME"},
        TResizeCase{
            "FileName", cmShowByClient, {kbDown, kbDown, kbEnter, kbEnter}, {kbEsc}, "File name"},
        TResizeCase{"FilePicker", cmAddDrawing, {}, {kbEsc}, "PLAN.DWG"},
        TResizeCase{"DrawingDialog", cmEditDrawing, {kbEnter}, {kbEsc}, "Salesman"},
        TResizeCase{"RemoveQuestion", cmRemoveDrawing, {kbEnter}, {kbEsc}, "really want"},
        TResizeCase{"WeedDialog", cmUpdateWeed, {}, {kbEsc}, "corresponding file"},
        TResizeCase{
            "PrinterChooser", cmConfigure, {kbTab, kbTab, kbF1}, {kbEsc, kbEsc}, "F1 new printer"},
        TResizeCase{
            "AddPrinter", cmConfigure, {kbTab, kbTab, kbF1, kbF1}, {kbEsc, kbEsc}, "Lines/page"}),
    CaseName);

// Through sizes narrower and lower than the clock and the count, and back: both are whole at
// their edges again, not cut to the smallest width they passed through.
TEST_F(LimitsTest, TheClockAndTheCountSurviveATinyScreen) {
    WriteHostFile("vesk.dat", CatalogueBytes({{.Number = 7}}));
    Start();
    // 6 and 3 columns are fewer than the clock's 9, and 6, 3 and 9 are all fewer than the count's
    // 20. Each tiny size is followed by a large one, where a view that had kept its cut width
    // would show.
    const struct {
        int width, height;
    } sizes[] = {{6, 25}, {80, 25}, {3, 2}, {100, 30}, {9, 1}, {80, 25}};
    for (const auto& size : sizes) {
        Driver->Pause();
        Driver->Resize(size.width, size.height);
    }
    Driver->Pause();
    Driver->Key(kbEnter);
    Command(cmShowTotals);
    App->Idle();
    App->FlushScreen();
    ASSERT_EQ(Screen->Size(), (TPoint{80, 25}));
    EXPECT_EQ(Row(24).substr(71), "00:00:00 ");
    EXPECT_EQ(Row(0).substr(60), "1 drawings          ");
    bool sawLarge = false;
    for (const auto& shot : Driver->Shots) {
        // Only the 100 x 30 size has 30 rows, so the height alone picks out its shots. There the
        // clock starts at column 91 and the count at 80.
        if (shot.size() != 30)
            continue;
        sawLarge = true;
        EXPECT_EQ(shot[29].substr(91), "00:00:00 ");
        EXPECT_EQ(shot[0].substr(80), "1 drawings          ");
    }
    // Without this the test would pass with no shot of that size, the loop having checked nothing.
    EXPECT_TRUE(sawLarge);
}
