/*
 * Runs the configuration dialog on a headless screen and checks what it shows, stores and writes.
 * Keys are queued on Driver first, because Command(cmConfigure) returns once the dialog has
 * closed; a Pause before the closing key goes with the checks of the shown screen. Afterwards the
 * tests compare the Settings list, the globals AutoSaveEvery and ReportPageLength, and the bytes
 * of vesk.cfg. Some tests skip the screen and pass a TConfigData from ConfigDataFromSettings to
 * ApplyConfiguration, which returns an empty text on success.
 */
#include "settings/config_dialog.h"

#include "app/hint_status_line.h"
#include "settings_fixture.h"
#include "support/golden_screen.h"

namespace {

// Screen rows of the dialog's lines: the desktop starts below the menu bar.
constexpr int kFileTypeRow = 1 + 4 + 2;
// The dialog's top frame is on screen row 1 + 4 = 5, so the printer line six rows below it is row
// 11 and the autosave line is row 13.
constexpr int kPrinterRow = 1 + 4 + 6;
constexpr int kAutoSaveRow = 1 + 4 + 8;

}  // namespace

TEST_F(SettingsTest, DialogOpensOnTheStoredSettingsWithTheFocusOnTheFileType) {
    Start();
    SetSettings({"*.dwg", "", "Epson", "5"});
    Driver->Pause();
    Driver->Key(kbEsc);
    Command(cmConfigure);

    // An empty setting is an empty line.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {10, 5, 70, 18}, R"(
        ╔═[■]═══════════════ Set configuration ════════════════════╗
        ║                                                          ║
        ║  File type    *.dwg                                      ║
        ║                                                          ║
        ║  Program                                                 ║
        ║                                                          ║
        ║  Select Printer    Epson                                 ║
        ║                                                          ║
        ║  AutoSave (changes)          5                           ║
        ║                                                          ║
        ║            OK    ▄                     Cancel  ▄         ║
        ║          ▀▀▀▀▀▀▀▀▀                     ▀▀▀▀▀▀▀▀▀         ║
        ╚══════════════════════════════════════════════════════════╝
        )"));
    // The cursor's row tells which line has the focus.
    EXPECT_EQ(Driver->FlushedCursor().y, kFileTypeRow);
    EXPECT_TRUE(Driver->FlushedCursorVisible());
    EXPECT_NE(ShownRow(24).find("Tab/Shift-Tab to move through the fields"), std::string::npos)
        << ShownRow(24);
    EXPECT_NE(ShownRow(24).find("VESK V1.2"), std::string::npos);

    // Cancelled: nothing changes and no settings file comes into being.
    EXPECT_EQ(StoredSettings(), (std::vector<std::string>{"*.dwg", "", "Epson", "5"}));
    // The fixture set 99 and 10 as marks. Confirming would have replaced them with 5 and 64, so
    // finding them here shows that Esc applied nothing.
    EXPECT_EQ(AutoSaveEvery, 99);
    EXPECT_EQ(ReportPageLength, 10);
    EXPECT_FALSE(HostFileExists("vesk.cfg"));
}

TEST_F(SettingsTest, FileTypeIsStoredInCapitalsAndEnterInTheProgramLineConfirms) {
    Start();
    // The text in the line is selected when the focus arrives, so typing replaces it instead of
    // adding to it.
    Driver->Type("*.dwg");
    Driver->Key(kbTab);
    Driver->Type("c:\\Tools\\Acad.bat /x");
    Driver->Key(kbEnter);
    Command(cmConfigure);

    // The driver runs dry when the dialog still wants input after the last queued key, which would
    // mean that Enter had not closed it.
    EXPECT_FALSE(Driver->RanDry()) << "the dialog was not confirmed by Enter";
    EXPECT_EQ(StoredSettings(),
              (std::vector<std::string>{"*.DWG", "c:\\Tools\\Acad.bat /x", "Epson", "5"}));
    EXPECT_EQ(ReadHostFile("vesk.cfg"),
              SettingsFileBytes({"*.DWG", "c:\\Tools\\Acad.bat /x", "Epson", "5"}));
    EXPECT_EQ(AutoSaveEvery, 5);
}

TEST_F(SettingsTest, OnlyTheLettersAToZAreCapitalised) {
    Start();
    TConfigData data = ConfigDataFromSettings();
    // The hex escape ends before n, which is no hex digit, so the text holds the single byte 0x81
    // followed by n. That byte must come through unchanged while the n becomes N.
    data.FileType = "d\x81n*.dwg?";  // u-umlaut stays as typed
    EXPECT_EQ(ApplyConfiguration(data), "");
    EXPECT_EQ(Settings->At(FileTypeSetting), "D\x81N*.DWG?");
}

// Leading blanks and a $ for hexadecimal are accepted, so " 7" gives 7 and "$10" gives 16. A
// trailing blank makes the text no number, a negative value gives 0, and 99999 is held at 65535,
// the top of the 16-bit range. The typed text itself is stored unaltered in every case.
TEST_F(SettingsTest, AutoSaveTextsThatAreNoNumberTurnAutosaveOffAndAreStoredAsTyped) {
    Start();
    struct Case {
        std::string typed;
        uint16_t every;
    } cases[] = {
        {"0", 0},    {"", 0},   {"abc", 0}, {"12", 12},       {" 7", 7},
        {"$10", 16}, {"7 ", 0}, {"-3", 0},  {"99999", 65535},
    };
    for (const auto& c : cases) {
        // Without this mark, a 0 left over from the previous case could pass for the result of
        // this one.
        AutoSaveEvery = 99;
        TabTo(3);
        if (c.typed.empty())
            Driver->Key(kbBack);  // the whole text is selected: this empties the line
        Driver->Type(c.typed);
        Driver->Key(kbEnter);
        Command(cmConfigure);
        EXPECT_EQ(AutoSaveEvery, c.every) << '"' << c.typed << '"';
        EXPECT_EQ(Settings->At(AutoSaveSetting), c.typed);
        // The file type was never touched here, yet it is written in capitals: confirming converts
        // the stored *.dwg as well.
        EXPECT_EQ(ReadHostFile("vesk.cfg"),
                  SettingsFileBytes({"*.DWG", "c:\\acad.bat", "Epson", c.typed}))
            << c.typed;
    }

    // abc is shown again the next time.
    TabTo(3);
    Driver->Type("abc");
    Driver->Key(kbEnter);
    Command(cmConfigure);
    Driver->Pause();
    Driver->Key(kbEsc);
    Command(cmConfigure);
    // Four cells are read for three letters, so the blank at the end proves that nothing follows
    // the text.
    EXPECT_EQ(Shown(41, kAutoSaveRow, 4), "abc ");
}

TEST_F(SettingsTest, PageLengthIsSixtyFourWithNoPrinterChosen) {
    Start();
    Driver->Key(kbEnter);
    Command(cmConfigure);
    // The stored name Epson does not count as a chosen printer. CurrentPrinter is still the empty
    // start value, and the page length falls back to 64.
    EXPECT_EQ(ReportPageLength, 64);
    EXPECT_TRUE(HostFileExists("vesk.cfg")) << "confirming unchanged still writes the file";
}

TEST_F(SettingsTest, PrinterChosenWithF1StaysCurrentWhenTheDialogIsCancelled) {
    Start();
    TabTo(2);
    // F1 on the printer line runs the chooser, for which the fixture's application stands in. It
    // makes Laser the current printer at once, before the dialog is confirmed or cancelled, so the
    // Esc below can no longer undo that.
    Driver->Key(kbF1);
    Driver->Pause();
    Driver->Key(kbEsc);
    Command(cmConfigure);

    EXPECT_EQ(App->ChooserRuns, 1);
    EXPECT_EQ(Shown(31, kPrinterRow, 6), "Laser ") << ShownRow(kPrinterRow);
    EXPECT_NE(ShownRow(24).find("<F1> List of printers"), std::string::npos) << ShownRow(24);
    EXPECT_EQ(CurrentPrinter.Name.Str(), "Laser");
    EXPECT_EQ(Settings->At(PrinterSetting), "Epson");
    EXPECT_EQ(ReportPageLength, 10);
    EXPECT_FALSE(HostFileExists("vesk.cfg"));

    // The printer chosen earlier in the run gives the page length; the line shows the stored name.
    Driver->Pause();
    Driver->Key(kbEnter);
    Command(cmConfigure);
    EXPECT_EQ(Shown(31, kPrinterRow, 6), "Epson ");
    // The 72 comes from Laser, still the current printer after the cancelled dialog, while the
    // name stored and shown remains Epson.
    EXPECT_EQ(ReportPageLength, 72);
    EXPECT_EQ(Settings->At(PrinterSetting), "Epson");
}

TEST_F(SettingsTest, PrinterNameTypedOrChosenIsStoredButOnlyAChoiceSetsThePageLength) {
    Start();
    TabTo(2);
    Driver->Type("Dot matrix");
    Driver->Key(kbEnter);
    Command(cmConfigure);
    EXPECT_EQ(Settings->At(PrinterSetting), "Dot matrix");
    // A typed name is just text: CurrentPrinter stays empty, so the page length is the default 64.
    EXPECT_EQ(ReportPageLength, 64);
    EXPECT_EQ(CurrentPrinter.Name.Str(), "");

    App->ChooserAnswers = false;  // the user cancels the chooser: the line keeps its text
    TabTo(2);
    Driver->Key(kbF1);
    Driver->Key(kbEnter);
    Command(cmConfigure);
    EXPECT_EQ(Settings->At(PrinterSetting), "Dot matrix");

    // Now the chooser answers, which fills the line with Laser and makes it the current printer,
    // so its 72 lines replace the 64.
    App->ChooserAnswers = true;
    TabTo(2);
    Driver->Key(kbF1);
    Driver->Key(kbEnter);
    Command(cmConfigure);
    EXPECT_EQ(Settings->At(PrinterSetting), "Laser");
    EXPECT_EQ(ReportPageLength, 72);
}

TEST_F(SettingsTest, LongSettingsAreCutToTheirLines) {
    Start();
    const std::string long50(50, 'x');
    SetSettings({long50, long50, long50, "123456"});
    // The cut happens while the settings are copied into the dialog's data: 40 characters for file
    // type and program, 20 for the printer, 5 for autosave.
    const TConfigData data = ConfigDataFromSettings();
    EXPECT_EQ(data.FileType.Str(), std::string(40, 'x'));
    EXPECT_EQ(data.Program.Str(), std::string(40, 'x'));
    EXPECT_EQ(data.Printer.Str(), std::string(20, 'x'));
    EXPECT_EQ(data.AutoSave.Str(), "12345");
}

// A damaged settings file can leave the list short, or missing.
TEST_F(SettingsTest, ShortSettingsListIsCompletedWithTheDefaultsBeforeTheDialogOpens) {
    Start();
    // The first list lacks its last two texts and gains Epson and 5, while its own two stay. The
    // empty one gets all four defaults.
    for (const auto& stored : std::vector<std::vector<std::string>>{{"*.DXF", "acad"}, {}}) {
        SetSettings(stored);
        Driver->Pause();
        Driver->Key(kbEsc);
        Command(cmConfigure);
        const std::string fileType = stored.empty() ? "*.dwg" : "*.DXF";
        EXPECT_EQ(Shown(26, kFileTypeRow, 6), fileType + " ");
        EXPECT_EQ(Shown(31, kPrinterRow, 6), "Epson ");
        EXPECT_EQ(Shown(41, kAutoSaveRow, 2), "5 ");
        // The list has four texts although the dialog was cancelled, because it is completed
        // before the dialog opens.
        ASSERT_EQ(Settings->Count(), 4);
        EXPECT_EQ(Settings->At(ProgramSetting), stored.empty() ? "c:\\acad.bat" : "acad");
    }
    // With no list at all, one is created and filled with the defaults.
    Settings.reset();
    CompleteSettingsList();
    EXPECT_EQ(StoredSettings(), (std::vector<std::string>{"*.dwg", "c:\\acad.bat", "Epson", "5"}));
}

TEST_F(SettingsTest, FailureToWriteTheSettingsIsReportedAndTheOldFileKept) {
    const auto old = SettingsFileBytes({"*.DWG", "c:\\acad.bat", "Epson", "5"});
    WriteHostFile("vesk.cfg", old);
    Start();
    // Set after Start, so that the full disk meets the save from the dialog and not the start of
    // the application.
    io_.DiskFull = true;
    TabTo(3);
    Driver->Type("8");
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEnter);  // closes the message
    Command(cmConfigure);

    EXPECT_TRUE(ShownAnywhere("vesk.cfg could not be written")) << ShownRow(11);
    EXPECT_TRUE(ShownAnywhere("Warning"));
    // The second Enter was needed and was enough: the first confirmed the dialog, this one closed
    // the warning.
    EXPECT_FALSE(Driver->RanDry());
    EXPECT_EQ(ReadHostFile("vesk.cfg"), old);
    // The new values hold for the rest of the run.
    EXPECT_EQ(Settings->At(AutoSaveSetting), "8");
    EXPECT_EQ(AutoSaveEvery, 8);
    EXPECT_EQ(ReportPageLength, 64);
    // Writing works again before the fixture's destructor shuts the application down.
    io_.DiskFull = false;
}

// Two sessions sharing a directory: a save keeps what the other saved meanwhile wherever this one
// left a setting as it was read; where both changed one, this save's text is the one kept.
TEST_F(SettingsTest, SettingsAnotherSessionSavedMeanwhileAreKeptWhereThisOneChangedNothing) {
    WriteHostFile("vesk.cfg", SettingsFileBytes({"*.DWG", "c:\\acad.bat", "Epson", "5"}));
    // Start has to come between the two writes. It reads the first version, against which a later
    // save tells what changed here and what changed in the file.
    Start();
    WriteHostFile("vesk.cfg", SettingsFileBytes({"*.DWG", "c:\\other.bat", "Laser", "9"}));

    TConfigData data = ConfigDataFromSettings();
    data.FileType = "*.dxf";
    data.Printer = "Ink";
    EXPECT_EQ(ApplyConfiguration(data), "");
    // File type changed just here and program just in the file, so each change is kept. The
    // printer changed on both sides, and this save's Ink wins over Laser. Autosave was left at 5
    // here, so the file's 9 is taken.
    const std::vector<std::string> merged{"*.DXF", "c:\\other.bat", "Ink", "9"};
    EXPECT_EQ(ReadHostFile("vesk.cfg"), SettingsFileBytes(merged));
    EXPECT_EQ(StoredSettings(), merged);
    EXPECT_EQ(AutoSaveEvery, 9) << "the other's autosave holds here too";

    // What this save wrote is the new starting point: the other's texts are not taken again.
    data = ConfigDataFromSettings();
    data.Program = "c:\\mine.bat";
    EXPECT_EQ(ApplyConfiguration(data), "");
    EXPECT_EQ(ReadHostFile("vesk.cfg"), SettingsFileBytes({"*.DXF", "c:\\mine.bat", "Ink", "9"}));
}
