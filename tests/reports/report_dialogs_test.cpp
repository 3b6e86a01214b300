/*
 * Runs the report dialogs from the choice of output to the finished report, on a screen in memory
 * and a temporary drive. A test first queues keys, typed text and pauses in the driver, then calls
 * ShowReport or one of its steps, which uses them up while its dialogs run; each pause keeps a
 * picture of the screen. Afterwards the pictures, the written files and the state of the queue are
 * checked. The queue must match the dialogs exactly: a driver that ran dry means that the program
 * asked for more than was expected, and keys left over mean that it asked for less.
 */
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <tuple>

#include "platform/tv/program.h"
#include "program/commands.h"
#include "report_dialog_fixture.h"
#include "reports/report_output.h"
#include "reports/report_writer.h"
#include "reports/show_report.h"
#include "settings_store/settings_file.h"
#include "support/golden_screen.h"
#include "support/merging_driver.h"

namespace {

// Keys that pick the output in "Choose output" and confirm it.
void ChooseOutput(THeadlessDriver& driver, ReportOutput output) {
    // The value of the output serves as the number of steps down from Screen, where the dialog
    // opens. The order of the enumeration must therefore stay that of the buttons: Screen,
    // Printer, File.
    for (int i = 0; i < output; ++i)
        driver.Key(kbDown);
    driver.Key(kbEnter);
}

// Answers the question for a file name. Like ChooseOutput, it just queues input, so it must be
// called before the code that opens the dialog and in the order in which the dialogs come.
void SaveAs(THeadlessDriver& driver, const std::string& name) {
    driver.Type(name);
    driver.Key(kbEnter);
}

// Sets an environment variable for the length of a scope and puts the old state back at its end,
// also when a failed ASSERT leaves the test early. Later tests in the same process would otherwise
// inherit the value.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* old = getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // The pointer is kept without a copy, so the name must outlive the object; a string literal
    // does.
    const char* name_;
    // Empty when the variable did not exist, which differs from one set to an empty text: the
    // first is removed again, the second restored.
    std::optional<std::string> old_;
};

}  // namespace

TEST_F(ReportDialogTest, ChooseOutputIsCentredAndCancelDoesNothing) {
    AddDrawing(1, "C:\\DWG\\A.DWG", "ACME");
    // A mark that a range dialog would overwrite. Finding it unchanged at the end shows that
    // cancelling the choice of output touched nothing.
    RangeFrom = "kept";
    Driver->Pause();
    Driver->Key(kbEsc);
    ShowReport(1);
    // 30 x 9 in the middle of the desktop (rows 1 to 23): columns 25 to 54, rows 8 to 16.
    ASSERT_FALSE(Driver->Shots.empty());
    // The right and bottom edges are exclusive: 55 - 25 = 30 columns and 17 - 8 = 9 rows.
    EXPECT_TRUE(ShowsBlock(Driver->Shots[0], {25, 8, 55, 17}, R"(
        ╔═[■]══ Choose output ═══════╗
        ║                            ║
        ║     (•) Screen             ║
        ║     ( ) Printer            ║
        ║     ( ) File               ║
        ║                            ║
        ║      OK    ▄   Cancel  ▄   ║
        ║    ▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀   ║
        ╚════════════════════════════╝
        )"));
    EXPECT_NE(Shot(0, 0, 24, 80).find("Context 10"), std::string::npos) << ShotDump(0);
    // Nothing followed: no range was asked for and the last one is kept.
    EXPECT_FALSE(AnyShotHolds("Get Range"));
    EXPECT_EQ(RangeFrom.Str(), "kept");
    EXPECT_FALSE(Driver->RanDry());
}

TEST_F(ReportDialogTest, GetRangeOffersTheWholeListCutTo25) {
    AddDrawing(1, "C:\\DWG\\A.DWG", "ACME");
    AddDrawing(2, "C:\\DWG\\B.DWG", "ZENITH INTERNATIONAL HOLDINGS");
    Driver->Pause();
    Driver->Key(kbEnter);
    GetRange(*Clients(), hcClientList);
    EXPECT_EQ(RangeFrom.Str(), "ACME");
    // The client has 29 characters and the range end keeps the first 25.
    EXPECT_EQ(RangeTo.Str(), "ZENITH INTERNATIONAL HOLD");
    // (12,4)-(68,13) on the desktop: screen rows 5 to 13; the lines at column 8 of it.
    ASSERT_FALSE(Driver->Shots.empty());
    EXPECT_TRUE(ShowsBlock(Driver->Shots[0], {12, 5, 68, 14}, R"(
        ╔═[■]═════════════════ Get Range ══════════════════════╗
        ║                                                      ║
        ║  From  ACME                                          ║
        ║                                                      ║
        ║  To    ZENITH INTERNATIONAL HOLD                     ║
        ║                                                      ║
        ║            OK    ▄                 Cancel  ▄         ║
        ║          ▀▀▀▀▀▀▀▀▀                 ▀▀▀▀▀▀▀▀▀         ║
        ╚══════════════════════════════════════════════════════╝
        )"));
    EXPECT_NE(Shot(0, 0, 24, 80).find("Context 1"), std::string::npos) << ShotDump(0);

    // Cancelling here empties both ends, whereas cancelling the choice of output leaves the last
    // range as it was.
    Driver->Key(kbEsc);
    GetRange(*Clients(), hcClientList);
    EXPECT_EQ(RangeFrom.Str(), "");
    EXPECT_EQ(RangeTo.Str(), "");
}

// Each case goes through the whole course of a report to a file: output, range, file name and
// closing box. The drawings and the drive are shared by the cases, so each one has to leave no
// file and no queued key behind.
TEST_F(ReportDialogTest, RangesChooseTheDrawingsFiled) {
    struct Case {
        const char* what;
        int kind;
        std::vector<uint16_t> rangeKeys;  // in "Get Range", after it opened
        std::string typedFrom, typedTo;   // typed over the default texts when not empty
        // The paths are compared in order, so a case checks the sorting as well as the choice of
        // drawings.
        std::vector<std::string> filed;   // empty: no file at all
        const char* told = nullptr;       // what the box at the end says; none when null
    } cases[] = {
        {"default range leaves out the blank client",
         1,
         {kbEnter},
         "",
         "",
         {"C:\\DWG\\A1.DWG", "C:\\OLD\\ALPHA.DWG", "C:\\DWG\\ZED.DWG", "C:\\DWG\\B.DWG",
          "C:\\DWG\\BAKER.DWG", "C:\\DWG\\LOW.DWG"}},
        {"upper end is the whole field",
         1,
         {},
         "A",
         "B",
         {"C:\\DWG\\A1.DWG", "C:\\OLD\\ALPHA.DWG", "C:\\DWG\\ZED.DWG", "C:\\DWG\\B.DWG"}},
        {"range is case-sensitive", 1, {}, "a", "z", {"C:\\DWG\\LOW.DWG"}},
        {"emptied From gives no report", 1, {kbBack, kbEnter}, "", "", {}},
        {"cancel gives no report", 1, {kbEsc}, "", "", {}},
        {"From above To gives no report",
         1,
         {},
         "Z",
         "A",
         {},
         "No drawing has a client from \"Z\" to \"A\"."},
        {"product list empty: nothing asked",
         2,
         {},
         "",
         "",
         {},
         "No drawing of the catalogue has a product to report by."},
        {"names picked from the F2 lists",
         1,
         // To's list opens on its last name, "metro": up one is "Baker".
         {kbF2, kbDown, kbEnter, kbTab, kbF2, kbUp, kbEnter, kbEnter},
         "",
         "",
         {"C:\\DWG\\B.DWG", "C:\\DWG\\BAKER.DWG"}},
        {"a directory picked from the F2 list",
         4,
         {kbF2, kbDown, kbEnter, kbEnter},
         "",
         "",
         {"C:\\OLD\\ALPHA.DWG", "C:\\PROJECTS\\CLIENTS\\LONG\\NAMES\\X.DWG"}},
        {"a long last directory lies inside the default range",
         4,
         {kbEnter},
         "",
         "",
         {"C:\\DWG\\A1.DWG", "C:\\DWG\\B.DWG", "C:\\DWG\\BAKER.DWG", "C:\\DWG\\BLANK.DWG",
          "C:\\DWG\\LOW.DWG", "C:\\DWG\\ZED.DWG", "C:\\OLD\\ALPHA.DWG",
          "C:\\PROJECTS\\CLIENTS\\LONG\\NAMES\\X.DWG"}},
    };
    // The numbers are neither in the order of the clients nor in that of the file names, so a
    // report sorted by number would fail. No drawing is given a product, which leaves the product
    // list empty for the case of kind 2.
    AddDrawing(7, "C:\\DWG\\A1.DWG", "ACME");
    AddDrawing(3, "C:\\DWG\\ZED.DWG", "ACME");
    AddDrawing(2, "C:\\OLD\\ALPHA.DWG", "ACME");  // same client: by file name, not by number
    AddDrawing(4, "C:\\DWG\\B.DWG", "B");
    // Baker sorts after B, so the range from A to B must leave it out. Comparing just the first
    // letter would let it in.
    AddDrawing(5, "C:\\DWG\\BAKER.DWG", "Baker");
    // The blank client sorts below ACME, the first name offered as From, and so stays outside the
    // default range. The directory report still includes the drawing.
    AddDrawing(6, "C:\\DWG\\BLANK.DWG", " ");
    AddDrawing(9, "C:\\DWG\\LOW.DWG", "metro");
    // Without its last backslash the directory has 30 characters, more than the 25 to which the
    // Get Range test sees a client's name cut. The last case makes sure that such a directory is
    // not lost at the upper end.
    AddDrawing(8, "C:\\PROJECTS\\CLIENTS\\LONG\\NAMES\\X.DWG", " ");
    for (const auto& c : cases) {
        const int filesBefore = HostFileCount();
        ChooseOutput(*Driver, OutputFile);
        // Typing replaces the text offered in the field, so nothing has to be erased first. Cases
        // without typed texts work by their keys alone.
        if (!c.typedFrom.empty()) {
            Driver->Type(c.typedFrom);
            Driver->Key(kbTab);
            Driver->Type(c.typedTo);
            Driver->Key(kbEnter);
        }
        for (const uint16_t key : c.rangeKeys)
            Driver->Key(key);
        // The file name is asked for once there is something to write. A case that files nothing
        // must not queue one, or the keys would be left over.
        const bool asksName = !c.filed.empty();
        if (asksName)
            SaveAs(*Driver, "r.txt");
        const std::string written = "The report of " + std::to_string(c.filed.size()) +
                                    (c.filed.size() == 1 ? " drawing" : " drawings") +
                                    " was written to C:\\r.txt (" + (root_ / "r.txt").string() +
                                    "), in the PC code page (CP437).";
        // The pointer refers to the text of the string above, which lives until the end of this
        // round. Cases that file nothing use their own message, or none.
        const char* told = asksName ? written.c_str() : c.told;
        // A box needs one key to close it, and the pause before it takes the picture. Without a
        // box neither may be queued.
        if (told != nullptr) {
            Driver->Pause();
            Driver->Key(kbEnter);
        }
        // Drops the pictures of earlier cases. This case pauses at most once, so its first picture
        // is the box.
        Driver->Shots.clear();
        ShowReport(c.kind);
        // The two checks belong together: the first catches a question too many, the second a
        // question too few.
        EXPECT_FALSE(Driver->RanDry()) << c.what;
        EXPECT_EQ(Driver->Remaining(), 0u) << c.what << ": keys left over";
        if (told != nullptr) {
            ASSERT_FALSE(Driver->Shots.empty()) << c.what;
            const std::string box = BoxWords(Driver->Shots.front());
            EXPECT_NE(box.find(told), std::string::npos) << c.what << "\n" << box;
        }
        if (asksName) {
            EXPECT_EQ(EntryPaths(HostText("r.txt")), c.filed) << c.what;
            // The file goes before the files are counted, so one rule holds for all the cases: the
            // drive has as many as before. Where nothing was to be filed, this shows that no empty
            // file was made.
            std::filesystem::remove(root_ / "r.txt");
        }
        EXPECT_EQ(HostFileCount(), filesBefore) << c.what;
        while (Driver->Remaining() > 0)
            ShowReport(1);  // drains what a failed case left, so the next starts clean
        Driver->ClearRanDry();
    }
}

TEST_F(ReportDialogTest, ThePrinterAsksNothing) {
    const std::string capture = (root_ / "capture").string();
    {
        // The inner block closes the stream, so the script is complete on the disk before it is
        // run. It copies its standard input, on which the report arrives, to the file named by its
        // first argument.
        std::ofstream script(capture);
        script << "#!/bin/sh\ncat > \"$1\"\n";
    }
    // A file made by a stream has no execute permission, and without it the script could not be
    // started as a command.
    chmod(capture.c_str(), 0755);
    ScopedEnv env("VESK_PRINT_COMMAND", capture + " " + (root_ / "printed.txt").string());
    AddDrawing(7, "C:\\DWG\\A1.DWG", "ACME");
    AddDrawing(8, "C:\\DWG\\B1.DWG", "BETA");
    ChooseOutput(*Driver, OutputPrinter);
    Driver->Key(kbEnter);  // the default range
    ShowReport(1);
    // Had anything more been asked, the script would have run dry.
    EXPECT_FALSE(Driver->RanDry());
    const std::string printed = HostText("printed.txt");
    EXPECT_EQ(EntryPaths(printed),
              (std::vector<std::string>{"C:\\DWG\\A1.DWG", "C:\\DWG\\B1.DWG"}));
    // The last page too is ended by a form feed, and a line end follows it.
    EXPECT_EQ(printed.substr(printed.size() - 3), "\f\r\n");
}

TEST_F(ReportDialogTest, AnEmptyOrCancelledFileNameWritesNothing) {
    AddDrawing(7, "C:\\DWG\\A1.DWG", "ACME");
    const int filesBefore = HostFileCount();
    struct Case {
        const char* what;
        std::string typed;
        uint16_t key;
    } cases[] = {
        {"empty name", "", kbEnter},
        {"cancelled", "", kbEsc},
        {"typed, then cancelled", "x.txt", kbEsc},
    };
    for (const auto& c : cases) {
        // Range and output are answered normally, so each case reaches the file name dialog, and
        // the pause takes its picture before anything is typed.
        ChooseOutput(*Driver, OutputFile);
        Driver->Key(kbEnter);
        Driver->Pause();
        Driver->Type(c.typed);
        Driver->Key(c.key);
        Driver->Shots.clear();
        ShowReport(1);
        EXPECT_TRUE(ShotHolds(0, "Save to file")) << c.what << "\n" << ShotDump(0);
        EXPECT_TRUE(ShotHolds(0, "File name")) << c.what;
        EXPECT_FALSE(Driver->RanDry()) << c.what;
        // In the last case a name had already been typed, so the unchanged count shows that the
        // file is not made before the name is confirmed.
        EXPECT_EQ(HostFileCount(), filesBefore) << c.what;
    }
}

TEST_F(ReportDialogTest, OutputThatCannotBeWrittenIsReportedInAMessageBox) {
    AddDrawing(7, "C:\\DWG\\A1.DWG", "ACME");
    struct Case {
        ReportOutput output;
        std::string fileName;  // typed for a file
        std::string named;     // in the message
        std::string advice;    // what to do, in the message
    } cases[] = {
        {OutputFile, "C:\\NO\\SUCH\\r.txt", "C:\\NO\\SUCH\\r.txt",
         "(the directory does not exist)."},
        {OutputPrinter, "", "prn",
         "The print command is set by VESK_PRINT_COMMAND (now \"" +
             (root_ / "no-such-print-command").string() + "\"); set it to one that prints here"},
    };
    // Names a command that does not exist in the temporary directory. It is set for both cases,
    // but matters to the printer alone.
    ScopedEnv env("VESK_PRINT_COMMAND", (root_ / "no-such-print-command").string());
    for (const auto& c : cases) {
        ChooseOutput(*Driver, c.output);
        Driver->Key(kbEnter);
        // The printer asks for no name. One queued for it would be typed into the message box
        // instead.
        if (c.output == OutputFile)
            SaveAs(*Driver, c.fileName);
        Driver->Pause();
        Driver->Key(kbEnter);
        Driver->Shots.clear();
        ShowReport(1);
        ASSERT_FALSE(Driver->Shots.empty()) << c.named;
        // The message comes last, so it is looked for in the last picture.
        const size_t box = Driver->Shots.size() - 1;
        EXPECT_TRUE(ShotHolds(box, "Warning")) << ShotDump(box);
        EXPECT_TRUE(ShotHolds(box, "could not be written")) << ShotDump(box);
        EXPECT_TRUE(ShotHolds(box, c.named)) << ShotDump(box);
        // The advice for the printer is longer than a screen row of 80 columns, so it cannot be
        // found as one piece in a single row. The words of the box are searched as one text
        // instead.
        const std::string words = BoxWords(Driver->Shots[box]);
        EXPECT_NE(words.find(c.advice), std::string::npos) << words;
        EXPECT_FALSE(Driver->RanDry()) << c.named;
    }
    // A failed write must not create the missing directory on the way.
    EXPECT_FALSE(std::filesystem::exists(root_ / "NO"));
}

TEST_F(ReportDialogTest, EachEntryIsTheFirstDrawingOfItsNumber) {
    AddDrawing(5, "C:\\DWG\\A.DWG", "ACME");
    AddDrawing(5, "C:\\OLD\\B.DWG", "BETA");  // a catalogue damaged by hand
    TReportCollection lines;
    // Collects the lines without any dialog. Both clients lie between A and Z, so there are two
    // lines, and both carry the number 5.
    CollectReportLines(*Drawings(), ReportKind::Client, "A", "Z", lines);
    ASSERT_EQ(lines.Count(), 2);
    SaveAs(*Driver, "n.txt");
    WriteReport(OutputFile, lines);
    // A line leads to its drawing by the number, and the search stops at the first match. The
    // second line therefore gives A.DWG again and not B.DWG, although it was collected from that
    // drawing.
    EXPECT_EQ(EntryPaths(HostText("n.txt")),
              (std::vector<std::string>{"C:\\DWG\\A.DWG", "C:\\DWG\\A.DWG"}));
}

TEST_F(ReportDialogTest, FiledReportsUseTheReportPageLength) {
    for (uint16_t n = 1; n <= 3; ++n)
        AddDrawing(n, "C:\\D" + std::to_string(n) + ".DWG", "ACME");
    TReportCollection lines;
    CollectReportLines(*Drawings(), ReportKind::Client, "A", "Z", lines);
    // The page length is shared by the whole program. It is put back right after the writing and
    // before the first ASSERT, so a failure cannot leave later tests with pages of 12 lines.
    ReportPageLength = 12;
    SaveAs(*Driver, "p.txt");
    WriteReport(OutputFile, lines);
    ReportPageLength = 64;
    const std::string text = HostText("p.txt");
    const std::string entry3 = "---------- C:\\D3.DWG";
    ASSERT_NE(text.find(entry3), std::string::npos);
    // Two entries make a page of 12: a form feed before the third entry and one at the end.
    EXPECT_NE(text.find("\f\r\n" + entry3), std::string::npos);
    // Three entries at two to a page make two pages, each ended by one form feed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
}

// All the input for the visit is queued in advance, and the single call of ShowReport plays it to
// the end. The lines stand in the order of their clients, though the numbers run 7, 3, 2, so the
// second line is number 3.
TEST_F(ReportDialogTest, TheScreenReportListsTheLinesAndEnterShowsTheDrawing) {
    AddDrawing(7, "C:\\DWG\\A1.DWG", "ACME");
    AddDrawing(3, "C:\\DWG\\ZED.DWG", "BETA");
    AddDrawing(2, "C:\\OLD\\ALPHA.DWG", "CITRUS");
    ChooseOutput(*Driver, OutputScreen);
    Driver->Key(kbEnter);  // the default range
    Driver->Pause();       // shot 0: the report
    Driver->Key(kbDown);
    Driver->Key(kbEnter);
    Driver->Pause();  // shot 1: the second line's drawing
    Driver->Key(kbEsc);
    // Enter without moving the bar: the box must show the same drawing as before, which proves
    // that the report kept its place while the box was open.
    Driver->Key(kbEnter);
    Driver->Pause();  // shot 2: the same line, after the report came back
    Driver->Key(kbEsc);
    // The frame of the report is on screen row 2, so its first line is on row 3 and the third on
    // row 5.
    Driver->DoubleClick({10, 5});  // the third line
    Driver->Pause();               // shot 3
    Driver->Key(kbEnter);          // OK in the box
    Driver->Key(kbEsc);            // ends the report
    ShowReport(1);

    // (2,1)-(77,21) on the desktop, the list from its column 1 and row 1; a list box shows
    // each text from the second column of its row.
    ASSERT_FALSE(Driver->Shots.empty());
    EXPECT_TRUE(ShowsBlock(Driver->Shots[0], {2, 2, 77, 22}, R"(
        ╔═[■]════════════════════════ Show by client ═════════════════════════════╗
        ║     7 ACME                                      A1.DWG                 ▲║
        ║     3 BETA                                      ZED.DWG                ■║
        ║     2 CITRUS                                    ALPHA.DWG              ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▒║
        ║                                                                        ▼║
        ╚═════════════════════════════════════════════════════════════════════════╝
        )"));
    EXPECT_NE(Shot(0, 0, 24, 80).find("Context 8"), std::string::npos) << ShotDump(0);
    // The information box (15,3)-(70,20) on the desktop: its values from column 14, row 2.
    ASSERT_GE(Driver->Shots.size(), 3u);
    // Both pictures must be alike, the first opening of the box and the one after the report came
    // back.
    for (size_t shot : {1u, 2u}) {
        EXPECT_TRUE(ShowsBlock(Driver->Shots[shot], {15, 4, 70, 21}, R"(
            ╔═[■]══════════════ C:\DWG\ZED.DWG ═══════════════════╗
            ║                                                     ║
            ║  Number:    3       Drawing    Size:  0 bytes       ║
            ║                                                     ║
            ║  Created:              Last updated:                ║
            ║                                                     ║
            ║  Client:    BETA                                    ║
            ║                                                     ║
            ║  Product:                                           ║
            ║                                                     ║
            ║  Salesman:                                          ║
            ║                                                     ║
            ║                                                     ║
            ║                                                     ║
            ║                           OK    ▄                   ║
            ║                         ▀▀▀▀▀▀▀▀▀                   ║
            ╚═════════════════════════════════════════════════════╝
            )"))
            << "shot " << shot;
        EXPECT_TRUE(ShotHolds(shot, "Show by client")) << "the report stays behind the box";
    }
    EXPECT_TRUE(ShotHolds(3, "C:\\OLD\\ALPHA.DWG")) << ShotDump(3);
    // Esc closed the report: nothing was left waiting and the desktop holds no window.
    EXPECT_FALSE(Driver->RanDry());
    // The one view left is the background, which belongs to the desktop itself.
    EXPECT_EQ(TProgram::DeskTop->Subviews().size(), 1u);
}

TEST_F(ReportDialogTest, EnterOnTheDirectoryReportShowsTheLinesDrawing) {
    AddDrawing(12, "C:\\DWG\\OLD\\B.DWG", "ACME");
    // Added second but listed first, since C:\DWG sorts before C:\DWG\OLD. The report follows the
    // directory and neither the number nor the order of adding.
    AddDrawing(4, "C:\\DWG\\A.DWG", "ACME");
    ChooseOutput(*Driver, OutputScreen);
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbDown);
    Driver->Key(kbEnter);
    Driver->Pause();
    // The first Esc closes the information box and the second the report behind it.
    Driver->Key(kbEsc);
    Driver->Key(kbEsc);
    ShowReport(4);
    EXPECT_NE(Shot(0, 2, 2, 75).find("Show by directory"), std::string::npos) << ShotDump(0);
    // The number is set to the right in five columns, a blank follows, and this report shows the
    // full path where the client report shows client and file name.
    EXPECT_EQ(Shot(0, 4, 3, 19), "    4 C:\\DWG\\A.DWG ");
    EXPECT_EQ(Shot(0, 4, 4, 23), "   12 C:\\DWG\\OLD\\B.DWG ");
    EXPECT_TRUE(ShotHolds(1, " C:\\DWG\\OLD\\B.DWG ")) << ShotDump(1);
    // The frame of the box starts at column 15 and screen row 4, and its values stand 14 columns
    // and 2 rows further in. The number 12 belongs to the second line, where the bar was.
    EXPECT_EQ(Shot(1, 15 + 14, 4 + 2, 3), "12 ") << ShotDump(1);
    EXPECT_FALSE(Driver->RanDry());
}

// A merge while the report is on the screen brings a drawing and gives another a new number:
// the report collects its lines anew, and each line shows the drawing it names.
TEST_F(ReportDialogTest, AMergeWhileTheReportIsShownCollectsItsLinesAnew) {
    AddDrawing(7, "C:\\DWG\\A1.DWG", "ACME");
    AddDrawing(3, "C:\\DWG\\ZED.DWG", "BETA");
    // The application works on the old screen, so it goes before that screen is replaced, and a
    // new one is started once the new driver is in place.
    App.reset();
    // The function is handed to the driver and runs when the queue reaches Merge, in the middle of
    // ShowReport, not here.
    auto& driver = NewScreen<TMergingDriver<TShotDriver>>([] {
        auto merged = std::make_unique<TDrawingCollection>(100, 100);
        for (const auto& [number, path, client] :
             {std::tuple{7, "C:\\DWG\\A1.DWG", "ACME"}, std::tuple{9, "C:\\DWG\\ZED.DWG", "BETA"},
              std::tuple{10, "C:\\NEW\\AAA.DWG", "AARDVARK"}}) {
            auto drawing = std::make_unique<TDrawing>(DrawingData(client), path);
            drawing->Number = static_cast<uint16_t>(number);
            // The names are added before the drawing is moved into the collection, because the
            // pointer is empty after the move.
            TheCatalogue().AddNames(*drawing);
            merged->Insert(std::move(drawing));
        }
        TheCatalogue().SetDrawings(std::move(merged));
    });
    App = std::make_unique<TTestApp>();
    App->Init();
    App->DrawView();
    ChooseOutput(driver, OutputScreen);
    // Confirmed before the merge, so the range stays ACME to BETA. The new client AARDVARK sorts
    // below ACME and must not appear, even though the lines are collected again.
    driver.Key(kbEnter);  // the default range
    driver.Merge();
    driver.Pause();  // shot 0: the report after the merge
    driver.Key(kbDown);
    driver.Key(kbEnter);
    driver.Pause();  // shot 1: the drawing of the line under the bar
    driver.Key(kbEsc);
    driver.Key(kbEsc);
    ShowReport(1);
    ASSERT_GE(driver.Shots.size(), 2u);
    EXPECT_EQ(Shot(0, 3, 3, 60), "     7 ACME                                      A1.DWG     ")
        << ShotDump(0);
    // The same drawing had the number 3 before the merge, so the 9 shows that the line was made
    // anew and not just drawn again.
    EXPECT_EQ(Shot(0, 3, 4, 60), "     9 BETA                                      ZED.DWG    ")
        << ShotDump(0);
    EXPECT_TRUE(ShotHolds(1, "C:\\DWG\\ZED.DWG")) << ShotDump(1);
    // Enter must find the drawing by its new number; a line that still held 3 would find nothing
    // in the merged collection.
    EXPECT_TRUE(ShotHolds(1, "Number:    9")) << ShotDump(1);
}
