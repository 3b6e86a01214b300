/*
 * Drives the printer chooser and the add dialog on a headless screen and checks the screen, the
 * list, the file and the current printer afterwards. A test queues its keys and clicks on Driver
 * first, because ExecView returns only when the dialog has ended; nested dialogs take their input
 * from the same queue in turn. The chooser is run alone through RunChooser or opened with F1 from
 * the field of TRequester, whose request TChooserApp passes on. PrinterList, CurrentPrinter and
 * AddPrinterDialog are global state, so a loop that changes the list builds a new one for each
 * round.
 */
#include "printers/printer_dialogs.h"
#include "printers/printer_unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/hotkey_input_line.h"
#include "platform/tv/inputline.h"
#include "platform/tv/tv_test_support.h"
#include "printer_fixture.h"
#include "program/commands.h"
#include "support/golden_screen.h"
#include "support/headless_screen.h"

namespace {

// Hands the printer field's request to the chooser, as the program's application does.
class TChooserApp : public TTestApp {
  public:
    void HandleEvent(TEvent& event) override {
        // InfoPtr carries the view that asked, which the chooser needs for its answer. Clearing
        // the event marks it handled, so it goes no further.
        if (event.What == evCommand && event.Message.Command == cmChoosePrinter) {
            ChoosePrinter(static_cast<TView*>(event.Message.InfoPtr));
            ClearEvent(event);
            return;
        }
        TTestApp::HandleEvent(event);
    }
};

// Screen places of the dialogs as the desktop (below the menu bar) shows them.
constexpr TPoint kAddOK{27, 17};
constexpr TPoint kAddCancel{47, 17};
constexpr int kAddNameRow = 7;
// The desktop starts one row down, so the chooser's bounds, which begin at 2, show at 3.
constexpr int kChooserTop = 3;

// The add dialog on the screen, as it opens.
constexpr TRect kAddDialogArea{20, 5, 60, 20};
constexpr const char* kEmptyAddDialog = R"(
    ╔═[■]═══════ Add a printer ════════════╗
    ║                                      ║
    ║  Name                                ║
    ║                                      ║
    ║  Normal                              ║
    ║                                      ║
    ║  Compressed                          ║
    ║                                      ║
    ║  Eject                               ║
    ║                                      ║
    ║  Lines/page   0                      ║
    ║                                      ║
    ║       OK    ▄           Cancel  ▄    ║
    ║     ▀▀▀▀▀▀▀▀▀           ▀▀▀▀▀▀▀▀▀    ║
    ╚══════════════════════════════════════╝
    )";

// The screen row of list item i in the chooser.
constexpr TPoint ChooserItem(int i) {
    // Row kChooserTop is the frame, so item 0 is at row 4 and item 2 at row 6. Column 36 is inside
    // the list.
    return {36, kChooserTop + 1 + i};
}

// A drive of its own, the definitions given, the add dialog built before the program as at
// start-up, and a program on a headless screen.
class PrinterDialogTest : public PrinterTest, protected THeadlessScreen<> {
  protected:
    PrinterDialogTest() {
        // Gives an error text, which has to stay empty on a drive without a printer file. It runs
        // first, as Define adds to the list it leaves behind.
        EXPECT_EQ(LoadPrinters(), "");
        BuildAddPrinterDialog();
        App = std::make_unique<TChooserApp>();
        App->Init();
        App->DrawView();
    }
    ~PrinterDialogTest() override {
        // The program goes before the dialog and the screen it used. AddPrinterDialog is global,
        // so without the reset it would outlive the fixture.
        App.reset();
        AddPrinterDialog.reset();
        Screen.reset();
    }

    // Adds to the list in memory and writes no file, which lets tests check that choosing or
    // cancelling writes none either. A failed ASSERT leaves this function, not the test that
    // called it.
    void Define(const std::vector<TPrinterData>& printers) {
        for (const auto& data : printers)
            ASSERT_EQ(PrinterList->Add(data), PrinterEditResult::Ok);
    }

    // The chooser run on its own, for a test to look into afterwards.
    uint16_t RunChooser(std::unique_ptr<TPrinterChooser>& chooser) {
        // The caller owns the chooser, so its Data can be read after the run; one left from an
        // earlier run is destroyed here.
        chooser = std::make_unique<TPrinterChooser>();
        return TProgram::DeskTop->ExecView(chooser.get());
    }

    // Keys typed into each line of the add dialog in turn, from the focused one.
    void FillAddDialog(const std::vector<std::string>& fields) {
        // No Tab follows the last text, so the focus stays in that field. An empty text leaves its
        // field as it was.
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                Driver->Key(kbTab);
            Driver->Type(fields[i]);
        }
    }

    std::vector<uint8_t> FileBytes() const { return ReadHostFile("kavelor.dat"); }

    std::unique_ptr<TChooserApp> App;
};

// The configuration dialog's printer field, which asks for a printer with F1.
struct TRequester {
    // Dialog has to be declared before Line, whose initializer inserts into it. F1 in the line
    // sends cmChoosePrinter.
    std::unique_ptr<TDialog> Dialog = std::make_unique<TDialog>(TRect(10, 4, 70, 17), "Config");
    // Owned by Dialog.
    THotKeyInputLine* Line = Dialog->Insert(std::make_unique<THotKeyInputLine>(
        TRect(20, 6, 45, 7), 20, kbF1, cmChoosePrinter, cmPrinterChosen, 20));
    // A text that no printer has, so an untouched field can be told from a filled one.
    TRequester() { Line->SetText("Before"); }
};

TPrinterData Epson() {
    return PrinterData("Epson", "1B40", "0F", "0C", 66);
}
// The small "0c" and the empty Compressed text show that the spelling is stored as given while
// decoding takes either case.
TPrinterData Laser() {
    return PrinterData("Laser", "1B45", "", "0c", 60);
}

}  // namespace

TEST_F(PrinterDialogTest, TheChooserListsTheNamesInOrderUnderItsHelpLine) {
    Define({Laser(), Epson(), PrinterData("Ep")});
    // The block checked below is the screen at this Pause; by the time it is compared, the chooser
    // has closed.
    Driver->Pause();
    Driver->Key(kbEsc);
    std::unique_ptr<TPrinterChooser> chooser;
    EXPECT_EQ(RunChooser(chooser), cmCancel);
    // The help line is centred in the 38 cells of its view.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {33, kChooserTop, 75, kChooserTop + 18}, R"(
        ╔═[■]═══════ Choose a printer ═══════════╗
        ║ Ep                                    ▲║
        ║ Epson                                 ■║
        ║ Laser                                 ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▒║
        ║                                       ▼║
        ║    F1 new printer  F2 edit printer     ║
        ╚════════════════════════════════════════╝
        )"));
    ASSERT_NE(chooser->ListBox, nullptr);
    EXPECT_EQ(chooser->ListBox->Focused, 0);
    EXPECT_EQ(chooser->ListBox->GetText(1, 3), "Eps");
    EXPECT_EQ(chooser->ListBox->GetBounds(), TRect(1, 1, 40, 16));
    EXPECT_EQ(chooser->GetBounds(), TRect(33, 2, 75, 20));
    // The chooser only shows the list.
    chooser.reset();
    EXPECT_EQ(PrinterList->Count(), 3);
}

TEST_F(PrinterDialogTest, TheAddDialogIsLaidOutForAPrinterRecord) {
    ASSERT_NE(AddPrinterDialog, nullptr);
    // Desktop coordinates, one row above those in kAddDialogArea.
    EXPECT_EQ(AddPrinterDialog->GetBounds(), TRect(20, 4, 60, 19));
    // The dialog and the record exchange raw bytes field by field, so their sizes have to agree or
    // fields would shift.
    EXPECT_EQ(AddPrinterDialog->DataSize(), sizeof(TPrinterData));
    Driver->Pause();
    Driver->Key(kbEsc);
    TPrinterData data;
    // Without a definition to edit, the dialog adds one; Esc makes the call return false.
    EXPECT_FALSE(EditPrinter(nullptr, data));
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), kAddDialogArea, kEmptyAddDialog));
}

TEST_F(PrinterDialogTest, EnterOrADoubleClickAnywhereChoosesTheFocusedPrinter) {
    Define({Epson(), Laser(), PrinterData("Star")});
    struct Case {
        const char* what;
        std::function<void(THeadlessDriver&)> script;
        std::string chosen;
    } cases[] = {
        {"Enter", [](THeadlessDriver& d) { d.Key(kbEnter); }, "Epson"},
        {"Down, Enter",
         [](THeadlessDriver& d) {
             d.Key(kbDown);
             d.Key(kbEnter);
         },
         "Laser"},
        {"left double click on an item", [](THeadlessDriver& d) { d.DoubleClick(ChooserItem(2)); },
         "Star"},
        {"right double click on an item",
         [](THeadlessDriver& d) { d.DoubleClick(ChooserItem(1), mbRightButton); }, "Laser"},
        {"double click on the help line",
         [](THeadlessDriver& d) {
             // Moves off the first item, so the result shows that the focused printer is taken and
             // not a default.
             d.Key(kbDown);
             d.DoubleClick({50, kChooserTop + 16});
         },
         "Laser"},
        {"typed letters, Enter",
         [](THeadlessDriver& d) {
             d.Type("sT");
             d.Key(kbEnter);
         },
         "Star"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(*Driver);
        std::unique_ptr<TPrinterChooser> chooser;
        EXPECT_EQ(RunChooser(chooser), cmOK);
        EXPECT_EQ(chooser->Data.Name.Str(), c.chosen);
        // Had the add dialog opened, the script would have run dry inside it.
        EXPECT_FALSE(Driver->RanDry());
        EXPECT_EQ(PrinterList->Count(), 3);
    }
    EXPECT_FALSE(HostFileExists("kavelor.dat"));
}

TEST_F(PrinterDialogTest, TheChosenPrinterIsCurrentDecodedAndItsNameReachesTheField) {
    Define({Epson(), Laser()});
    TRequester config;
    // The key goes to the selected view, so the field must have the focus before F1 is played.
    config.Line->Select();
    Driver->Key(kbF1);  // in the printer field: the chooser opens
    Driver->Key(kbDown);
    Driver->Key(kbEnter);
    Driver->Key(kbEsc);  // leaves the configuration dialog
    TProgram::DeskTop->ExecView(config.Dialog.get());

    EXPECT_EQ(config.Line->GetText(), "Laser");
    EXPECT_EQ(CurrentPrinter.Name.Str(), "Laser");
    // Two hex digits make one byte: "1B45" becomes 0x1B 0x45. The definition in the list keeps its
    // digits, as checked below, since the decoding is done on the copy in CurrentPrinter.
    EXPECT_EQ(CurrentPrinter.Normal.Str(), "\x1B\x45");
    EXPECT_EQ(CurrentPrinter.Compressed.Str(), "");
    EXPECT_EQ(CurrentPrinter.Eject.Str(), "\x0C");
    EXPECT_EQ(CurrentPrinter.LinesPerPage.Get(), 60);
    const TPrinterDef* laser = PrinterList->FindByName("Laser");
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->Normal(), "1B45");
    EXPECT_EQ(laser->Eject(), "0c");
}

TEST_F(PrinterDialogTest, TheChooserOpensOnThePrinterTheFieldHolds) {
    Define({Epson(), Laser(), PrinterData("Zeta")});
    // Kyocera sorts between Epson and Laser, so the focus lands on Laser, the first name after it.
    struct Case {
        const char* field;
        std::vector<uint16_t> keys;  // in the chooser
        const char* chosen;
    } cases[] = {
        {"Laser", {kbEnter}, "Laser"},   {"Laser", {kbUp, kbEnter}, "Epson"},
        {"Zeta", {kbEnter}, "Zeta"},     {"", {kbEnter}, "Epson"},  // no printer yet: the first
        {"Kyocera", {kbEnter}, "Laser"},  // not defined: where it would stand
    };
    for (const Case& c : cases) {
        TRequester config;
        config.Line->SetText(c.field);
        config.Line->Select();
        Driver->Key(kbF1);
        for (const uint16_t key : c.keys)
            Driver->Key(key);
        Driver->Key(kbEsc);
        TProgram::DeskTop->ExecView(config.Dialog.get());
        EXPECT_EQ(config.Line->GetText(), c.chosen) << '"' << c.field << '"';
    }
}

TEST_F(PrinterDialogTest, F1AndOKAddAPrinterToTheListAndTheFileAndChooseIt) {
    Define({Laser()});
    TRequester config;
    config.Line->Select();
    Driver->Key(kbF1);  // the chooser
    Driver->Key(kbF1);  // the add dialog
    FillAddDialog({"Epson", "1b40", "0F", "0C", "66"});
    // OK closes both the add dialog and the chooser, with the new printer as the choice, so a
    // single Esc is left for the configuration dialog.
    Driver->Click(kAddOK);
    Driver->Key(kbEsc);
    TProgram::DeskTop->ExecView(config.Dialog.get());

    EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"Epson", "Laser"}));
    // The whole list is written in its sorted order, with "1b40" as it was typed.
    EXPECT_EQ(FileBytes(), PrinterFileBytes({DefinitionBytes("Epson", "1b40", "0F", "0C", 66),
                                             DefinitionBytes("Laser", "1B45", "", "0c", 60)}));
    EXPECT_EQ(config.Line->GetText(), "Epson");
    EXPECT_EQ(CurrentPrinter.Normal.Str(), "\x1B\x40");
    EXPECT_EQ(CurrentPrinter.Compressed.Str(), "\x0F");
    EXPECT_EQ(CurrentPrinter.LinesPerPage.Get(), 66);
    EXPECT_FALSE(Driver->RanDry());
}

TEST_F(PrinterDialogTest, F2AndCancelChangeNothing) {
    Define({Epson(), Laser()});
    TRequester config;
    config.Line->Select();
    Driver->Key(kbF1);
    Driver->Key(kbDown);
    Driver->Key(kbF2);  // the add dialog, holding Laser
    Driver->Pause();
    Driver->Type("Other");
    // Cancelling the add dialog cancels the chooser as well, so the one Esc that follows is for
    // the configuration dialog.
    Driver->Click(kAddCancel);
    Driver->Key(kbEsc);
    TProgram::DeskTop->ExecView(config.Dialog.get());

    EXPECT_NE(ShownRow(5).find("Add a printer"), std::string::npos);
    // The screen is that of the Pause, before "Other" was typed over the name.
    EXPECT_NE(ShownRow(kAddNameRow).find("Laser"), std::string::npos);
    EXPECT_NE(ShownRow(9).find("1B45"), std::string::npos);
    EXPECT_EQ(config.Line->GetText(), "Before");
    EXPECT_EQ(CurrentPrinter.Name.Str(), "");
    // 64 is what the current printer holds while none has been chosen, unlike the 60 of Laser and
    // the 66 of Epson.
    EXPECT_EQ(CurrentPrinter.LinesPerPage.Get(), 64);
    EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"Epson", "Laser"}));
    EXPECT_EQ(PrinterList->FindByName("Laser")->LinesPerPage(), 60);
    EXPECT_FALSE(HostFileExists("kavelor.dat"));
    EXPECT_FALSE(Driver->RanDry());
}

TEST_F(PrinterDialogTest, F2AndOKChangeTheDefinitionAndChooseIt) {
    Define({Epson(), Laser()});
    Driver->Key(kbF2);
    Driver->Key(kbTab);
    Driver->Type("1B50");  // replaces the selected Normal text
    Driver->Click(kAddOK);
    std::unique_ptr<TPrinterChooser> chooser;
    EXPECT_EQ(RunChooser(chooser), cmOK);

    EXPECT_EQ(chooser->Data.Name.Str(), "Epson");
    EXPECT_EQ(chooser->Data.Normal.Str(), "1B50");
    EXPECT_EQ(PrinterList->FindByName("Epson")->Normal(), "1B50");
    // An edit writes the file again with each definition, not just the changed one.
    EXPECT_EQ(FileBytes(), PrinterFileBytes({DefinitionBytes("Epson", "1B50", "0F", "0C", 66),
                                             DefinitionBytes("Laser", "1B45", "", "0c", 60)}));
}

TEST_F(PrinterDialogTest, ARenameMovesTheDefinitionToItsPlaceInTheListAndTheFile) {
    Define({Epson(), Laser()});
    Driver->Key(kbF2);  // Epson
    Driver->Type("Zeta");
    Driver->Click(kAddOK);
    std::unique_ptr<TPrinterChooser> chooser;
    EXPECT_EQ(RunChooser(chooser), cmOK);

    // Zeta sorts after Laser, so the renamed first item becomes the second, in memory and on disk.
    EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"Laser", "Zeta"}));
    EXPECT_EQ(FileBytes(), PrinterFileBytes({DefinitionBytes("Laser", "1B45", "", "0c", 60),
                                             DefinitionBytes("Zeta", "1B40", "0F", "0C", 66)}));
    EXPECT_EQ(chooser->Data.Name.Str(), "Zeta");
}

TEST_F(PrinterDialogTest, ANameThatAnotherPrinterHasIsRefusedAndTheDialogStaysOpen) {
    struct Case {
        const char* what;
        uint16_t key;       // F1 adds, F2 edits the focused Epson
        std::string name;   // typed over the name
        std::string shown;  // the message
    } cases[] = {
        {"added name that exists", kbF1, "Laser", "A printer named \"Laser\" is already defined."},
        {"rename to another's name", kbF2, "Laser",
         "A printer named \"Laser\" is already defined."},
        {"empty name", kbF1, "", "A printer needs a name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before has left its own names behind, Star among them, which would be refused
        // the second time.
        PrinterList = std::make_unique<TPrinterCollection>();
        Define({Epson(), Laser()});
        // InputEnded is static, so it keeps its value from one run to the next unless it is
        // cleared.
        TView::InputEnded = false;
        Driver->Key(c.key);
        if (c.key == kbF2)
            Driver->Key(kbBack);  // empties the selected name
        Driver->Type(c.name);
        Driver->Click(kAddOK);  // refused
        Driver->Pause();
        Driver->Key(kbEnter);  // closes the message
        Driver->Pause();
        Driver->Type("Star");  // the name is selected again: this replaces it
        Driver->Click(kAddOK);
        std::unique_ptr<TPrinterChooser> chooser;
        EXPECT_EQ(RunChooser(chooser), cmOK);

        EXPECT_TRUE(ShownAnywhere("Add a printer"));  // still open after the message
        EXPECT_EQ(chooser->Data.Name.Str(), "Star");
        const std::vector<std::string> names =
            c.key == kbF2 ? std::vector<std::string>{"Laser", "Star"}
                          : std::vector<std::string>{"Epson", "Laser", "Star"};
        EXPECT_EQ(PrinterNames(), names);
        EXPECT_EQ(PrinterList->FindByName("Laser")->LinesPerPage(), 60);
        EXPECT_FALSE(Driver->RanDry());
    }
}

TEST_F(PrinterDialogTest, TheMessageOfARefusedNameIsShownOverTheOpenDialog) {
    Define({Epson()});
    Driver->Key(kbF1);
    Driver->Type("Epson");
    Driver->Click(kAddOK);
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Key(kbEsc);  // the add dialog, then the chooser, cancelled
    std::unique_ptr<TPrinterChooser> chooser;
    EXPECT_EQ(RunChooser(chooser), cmCancel);
    EXPECT_TRUE(ShownAnywhere("A printer named \"Epson\" is"));
    EXPECT_TRUE(ShownAnywhere("Add a printer"));
    EXPECT_EQ(PrinterList->Count(), 1);
    EXPECT_FALSE(HostFileExists("kavelor.dat"));
}

TEST_F(PrinterDialogTest, ALinesPerPageOutsideTheRangeIsRefusedByTheRangeLine) {
    Driver->Key(kbF1);
    // The empty texts just move on with Tab. 256 is one more than the range allows.
    FillAddDialog({"Star", "", "", "", "256"});
    Driver->Click(kAddOK);
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Type("72");  // the number is selected again
    Driver->Click(kAddOK);
    std::unique_ptr<TPrinterChooser> chooser;
    EXPECT_EQ(RunChooser(chooser), cmOK);

    EXPECT_TRUE(ShownAnywhere("Number must be from 0 to 255."));
    EXPECT_EQ(PrinterList->FindByName("Star")->LinesPerPage(), 72);
    EXPECT_EQ(chooser->Data.LinesPerPage.Get(), 72);
}

TEST_F(PrinterDialogTest, TheAddDialogStartsEmptyAfterAnEditWithTheFocusOnTheName) {
    Define({Epson()});
    Driver->Key(kbF2);
    Driver->Key(kbTab);
    Driver->Key(kbTab);  // the focus leaves the name
    // Nothing was changed, so this also shows that an edit may keep its own name.
    Driver->Click(kAddOK);
    std::unique_ptr<TPrinterChooser> chooser;
    ASSERT_EQ(RunChooser(chooser), cmOK);

    // The same dialog object is used again, so Epson's texts and the moved focus would return if
    // it were not reset on opening.
    Driver->Key(kbF1);
    Driver->Pause();
    Driver->Key(kbEsc);
    EXPECT_EQ(RunChooser(chooser), cmCancel);
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), kAddDialogArea, kEmptyAddDialog));
    EXPECT_EQ(Driver->FlushedCursor().y, kAddNameRow);
    EXPECT_EQ(AddPrinterDialog->Current, AddPrinterDialog->NameLine);
}

TEST_F(PrinterDialogTest, WithoutPrintersOnlyTheHelpLineShowsAndOnlyAddingWorks) {
    // Enter, F2 and a double click all need a focused printer, so with an empty list they must
    // neither end the chooser nor open a dialog.
    Driver->Key(kbEnter);
    Driver->Key(kbF2);
    Driver->DoubleClick({50, 8});
    Driver->Pause();
    Driver->Key(kbEsc);
    std::unique_ptr<TPrinterChooser> chooser;
    EXPECT_EQ(RunChooser(chooser), cmCancel);
    // The list box is not made at all for an empty list, so code that uses it must test for null.
    EXPECT_EQ(chooser->ListBox, nullptr);
    EXPECT_FALSE(ShownAnywhere("Add a printer"));
    // Rows 4 to 18 are where the names would be. Column 34 is the first one inside the frame at
    // 33.
    for (int y = kChooserTop + 1; y < kChooserTop + 16; ++y)
        EXPECT_EQ(ShownRow(y).substr(34, 40), std::string(40, ' ')) << y;
    EXPECT_NE(ShownRow(kChooserTop + 16).find("F1 new printer  F2 edit printer"),
              std::string::npos);
    EXPECT_FALSE(Driver->RanDry());

    for (const bool rightClick : {false, true}) {
        SCOPED_TRACE(rightClick ? "right click" : "F1");
        // The first round adds First, which the second could then not add again.
        PrinterList = std::make_unique<TPrinterCollection>();
        if (rightClick)
            Driver->Click({50, 8}, mbRightButton);
        else
            Driver->Key(kbF1);
        Driver->Type("First");
        Driver->Click(kAddOK);
        EXPECT_EQ(RunChooser(chooser), cmOK);
        EXPECT_EQ(PrinterNames(), std::vector<std::string>{"First"});
        EXPECT_EQ(chooser->Data.Name.Str(), "First");
        EXPECT_FALSE(Driver->RanDry());
    }
}

TEST_F(PrinterDialogTest, ASingleRightClickAddsOnceNoSecondClickFollows) {
    Define({Epson()});
    // A right click may begin a double click, which chooses instead of adding, so the add dialog
    // waits until that is ruled out.
    struct Case {
        const char* what;
        std::function<void(THeadlessDriver&)> script;
    } cases[] = {
        {"the double-click time runs out",
         [](THeadlessDriver& d) {
             d.Click(ChooserItem(0), mbRightButton);
             // One millisecond over the limit, after which a second click would no longer count.
             d.Advance(TScreen::DoubleClickMs + 1);
             d.Pause();
             d.Type("Star");
         }},
        {"a key is typed at once",
         [](THeadlessDriver& d) {
             d.Click(ChooserItem(0), mbRightButton);
             // The key ends the wait early and must not be lost: the stored name has to be the
             // full Star.
             d.Type("Star");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterList = std::make_unique<TPrinterCollection>();
        Define({Epson()});
        c.script(*Driver);
        Driver->Click(kAddOK);
        std::unique_ptr<TPrinterChooser> chooser;
        EXPECT_EQ(RunChooser(chooser), cmOK);
        EXPECT_EQ(chooser->Data.Name.Str(), "Star");
        EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"Epson", "Star"}));
        EXPECT_FALSE(Driver->RanDry());
    }
}

TEST_F(PrinterDialogTest, AFailedSaveIsShownAndThePrinterIsStillChosen) {
    // Makes the write fail while the list in memory can still be changed.
    io_.DiskFull = true;
    Driver->Key(kbF1);
    Driver->Type("Star");
    Driver->Click(kAddOK);
    Driver->Pause();
    Driver->Key(kbEnter);  // closes the message
    std::unique_ptr<TPrinterChooser> chooser;
    // cmOK and the name in the list show that the failure is reported without undoing the
    // addition.
    EXPECT_EQ(RunChooser(chooser), cmOK);
    EXPECT_TRUE(ShownAnywhere("could not be written"));
    EXPECT_EQ(PrinterNames(), std::vector<std::string>{"Star"});
    EXPECT_FALSE(Driver->RanDry());
}

TEST_F(PrinterDialogTest, ChoosingWithoutARequesterOnlySetsTheCurrentPrinter) {
    Define({Epson()});
    Driver->Key(kbEnter);
    // With no requester there is no field to answer, so the null must not be used as a view.
    ChoosePrinter(nullptr);
    EXPECT_EQ(CurrentPrinter.Name.Str(), "Epson");
    EXPECT_EQ(CurrentPrinter.Eject.Str(), "\x0C");
}

// PrinterTest is used directly, since PrinterDialogTest would already have made a program.
TEST_F(PrinterTest, StartUpBuildsTheAddDialogBeforeAnyProgramExists) {
    AddPrinterDialog.reset();
    ASSERT_EQ(TProgram::Application, nullptr);
    EXPECT_EQ(InitPrinterUnit(), "");
    ASSERT_NE(AddPrinterDialog, nullptr);
    EXPECT_EQ(AddPrinterDialog->Title, "Add a printer");
    EXPECT_EQ(AddPrinterDialog->Current, AddPrinterDialog->NameLine);
    AddPrinterDialog.reset();
}
