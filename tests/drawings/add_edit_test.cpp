/*
 * Drives the commands that add and edit a single drawing through scripted keys and clicks, then
 * checks the catalogue, the screen and the files left on the host. A test first makes its files
 * and entries, queues its input on the driver, and only then calls AddDrawing or EditDrawing,
 * which takes its input from that script while it runs. The checks read state reached through the
 * fixture: the entries, the name lists, the change counter and the dirty flag. Adding starts from
 * a file picker and editing from a chooser of entries; both lead to a dialog confirmed with Alt-O.
 */
#include <algorithm>
#include <functional>

#include "catalogue/catalogue_screen_fixture.h"
#include "drawings/drawing_dialog.h"
#include "drawings/drawings_menu.h"
#include "platform/tv/dialog.h"
#include "program/commands.h"
#include "support/golden_screen.h"

namespace {

// The drawing dialog stands at (10,4) of the desktop, below the menu bar.
constexpr TPoint kDialog{10, 5};
// Column 50 of row 10 in the dialog lies on the word Cancel, which covers columns 49 to 54 there,
// so the click lands at (60,15) of the screen. If the button or the dialog moves, these offsets
// must follow or the click misses.
constexpr TPoint kCancelButton{kDialog.x + 50, kDialog.y + 10};
// The right and bottom edges are exclusive: 60 columns by 13 rows, the size of the frame drawn in
// the first test.
constexpr TRect kDialogArea{kDialog.x, kDialog.y, kDialog.x + 60, kDialog.y + 13};

// A null drawing gives a marker text, so a failed lookup shows up as a mismatch in the comparison
// instead of a crash.
std::string ClientOf(const TDrawing* d) {
    return d != nullptr ? std::string(d->Client()) : "<none>";
}

}  // namespace

class AddEditTest : public CatalogueScreenTest {
  protected:
    // Two files with different sizes and dates, so a check can tell whose facts an entry took. The
    // picker lists A.DWG first, which is why a lone Enter picks it.
    AddEditTest() {
        MakeDrawingFile("DWG/A.DWG", 1234, 1993, 3, 5);
        MakeDrawingFile("DWG/B.DWG", 99, 2001, 1, 7);
        SetPattern("C:\\DWG\\*.DWG");
    }
    // Compares the name exactly, letter case included, and ignores the directory; null when no
    // entry has it. The tests with A.DWG beside a.dwg depend on the exact comparison.
    TDrawing* Find(const std::string& name) const {
        return Drawings()->FirstThat([&](const TDrawing& d) { return d.Name() == name; });
    }
    // Adds the entry the picker lists at row (from 0) with the typed client, confirming.
    void AddWithClient(int row, const std::string& client) {
        // The keys have to be queued before the command is called, since the command runs its
        // dialogs to their end before it returns.
        for (int i = 0; i < row; ++i)
            Driver->Key(kbDown);
        Driver->Key(kbEnter);
        Driver->Type(client);
        Driver->Key(AltKey('o'));
        AddDrawing();
    }
    // Opens the first entry in the chooser. The typed text replaces the client that is there
    // instead of being added to it: typing Zeta over Acme leaves Zeta.
    void EditFirstWithClient(const std::string& client) {
        Driver->Key(kbEnter);
        Driver->Type(client);
        Driver->Key(AltKey('o'));
        EditDrawing();
    }
};

TEST_F(AddEditTest, ANewDrawingIsCataloguedWithItsFileFactsAndTexts) {
    Driver->Key(kbEnter);  // the picker: A.DWG
    Driver->Type("Acme");
    Driver->Key(kbTab);
    Driver->Type("Gear");
    // Alt-B chooses Block, so the Kind check below cannot pass on the default, which is Drawing.
    Driver->Key(AltKey('b'));
    // The pause comes before the OK so that the open dialog is on the screen that the checks read
    // after the command has returned.
    Driver->Pause();
    Driver->Key(AltKey('o'));
    AddDrawing();

    ASSERT_EQ(Drawings()->Count(), 1);
    const TDrawing* d = Drawings()->At(0);
    EXPECT_EQ(d->FullPath(), "C:\\DWG\\A.DWG");
    EXPECT_EQ(d->Number, 1);
    EXPECT_EQ(d->Size, 1234);
    // Dates read day, month, year: the file of 1993, month 3, day 5 gives 05/03/93. A new entry
    // takes both its dates from the file.
    EXPECT_EQ(d->Created.Str(), "05/03/93");
    EXPECT_EQ(d->Updated.Str(), "05/03/93");
    EXPECT_EQ(d->Client(), "Acme");
    EXPECT_EQ(d->Product(), "Gear");
    // A text left empty is stored as one space, and the blank salesman does not join the list of
    // salesmen checked below.
    EXPECT_EQ(d->Salesman(), " ");
    EXPECT_EQ(d->Comments(), " ");
    EXPECT_EQ(d->Kind, TDrawing::KindBlock);
    EXPECT_EQ(Texts(*Clients()), std::vector<std::string>{"Acme"});
    EXPECT_EQ(Texts(*Products()), std::vector<std::string>{"Gear"});
    EXPECT_TRUE(Texts(*Salesmen()).empty());
    EXPECT_TRUE(CatalogDirty());
    EXPECT_EQ(ChangeCount(), 1);
    EXPECT_EQ(Told(TTold::CountChanged), 1);

    // The dialog as the user saw it: titled with the path, the labels at the left.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), kDialogArea, R"(
        ╔═[■]══════════════════ C:\DWG\A.DWG ══════════════════════╗
        ║                                                          ║
        ║  Client       Acme                                       ║
        ║                                                          ║
        ║  Product      Gear                                       ║
        ║                                                          ║
        ║  Salesman                                                ║
        ║                                                          ║
        ║  Comments                                                ║
        ║                                                          ║
        ║  ( ) Drawing               OK    ▄             Cancel  ▄ ║
        ║  (•) Block               ▀▀▀▀▀▀▀▀▀             ▀▀▀▀▀▀▀▀▀ ║
        ╚══════════════════════════════════════════════════════════╝
        )"));
    // Alt-B put the focus on the kind, which has no help context: the dialog's shows.
    EXPECT_NE(ShownRow(24).find("Context 4"), std::string::npos) << ShownRow(24);
}

TEST_F(AddEditTest, AnAlreadyCataloguedFileOpensFilledAndOKUpdatesThatEntry) {
    Catalogue("C:\\DWG\\A.DWG", "Acme");
    // Setting up the entry counts as a change too. Once that is forgotten, the dirty flag checked
    // at the end can only come from the Add.
    TheCatalogue().ForgetChanges();
    // The file is made again with another size and date after the entry exists. Size and update
    // date must follow it, to 4321 and 01/06/94, while the creation date stays at 05/03/93.
    MakeDrawingFile("DWG/A.DWG", 4321, 1994, 6, 1);
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(AltKey('o'));
    AddDrawing();

    EXPECT_EQ(Shown(kDialog.x + 16, kDialog.y + 2, 4), "Acme");
    ASSERT_EQ(Drawings()->Count(), 1);
    const TDrawing* d = Drawings()->At(0);
    EXPECT_EQ(d->Number, 1);
    EXPECT_EQ(d->Client(), "Acme");
    EXPECT_EQ(d->Size, 4321);
    EXPECT_EQ(d->Updated.Str(), "01/06/94");
    EXPECT_EQ(d->Created.Str(), "05/03/93");
    EXPECT_TRUE(CatalogDirty());
    // Still 1: updating an entry draws no new number.
    EXPECT_EQ(LastNumber(), 1);
}

TEST_F(AddEditTest, EmptyTextsAreStoredAsASpaceAndShownAsOne) {
    Driver->Key(kbEnter);
    Driver->Key(AltKey('o'));
    AddDrawing();
    ASSERT_EQ(Drawings()->Count(), 1);
    const TDrawing* d = Drawings()->At(0);
    for (const auto text : {d->Client(), d->Product(), d->Salesman(), d->Comments()})
        EXPECT_EQ(text, " ");
    EXPECT_TRUE(Texts(*Clients()).empty());
    EXPECT_TRUE(Texts(*Products()).empty());
    EXPECT_TRUE(Texts(*Salesmen()).empty());

    // The stored texts go back through a second dialog, so the space has to survive the whole way
    // from entry to record to controls and back.
    TDrawingData data;
    d->FillData(data);
    auto dialog = MakeDrawingDialog(d->FullPath(), data);
    TDrawingData shown;
    dialog->GetData(&shown);
    EXPECT_EQ(shown.Client.Str(), " ");
    EXPECT_EQ(shown.Comments.Str(), " ");
    // GetData is handed only the address of the record, so what the dialog's controls write must
    // add up to exactly the size of TDrawingData. A control added or resized without the record
    // would break this.
    EXPECT_EQ(dialog->DataSize(), sizeof(TDrawingData));
}

TEST_F(AddEditTest, ANewEntrysClientIsOfferedNextTimeAnEditedOneOnlyAfterARestart) {
    AddWithClient(0, "Acme");
    // B.DWG: F2 on the client line offers Acme.
    Driver->Key(kbDown);
    // The first Enter picks B.DWG. F2 then opens the list of known clients, and the next Enter
    // takes Acme from it.
    Driver->Key(kbEnter);
    Driver->Key(kbF2);
    Driver->Key(kbEnter);
    Driver->Key(AltKey('o'));
    AddDrawing();
    EXPECT_EQ(ClientOf(Find("B.DWG")), "Acme");

    // The chooser's first entry is A.DWG, so Acme remains only as the client of B.DWG.
    EditFirstWithClient("Zeta");
    EXPECT_EQ(ClientOf(Find("A.DWG")), "Zeta");
    EXPECT_EQ(Texts(*Clients()), std::vector<std::string>{"Acme"});
    // The restart builds the lists from the entries again: Zeta comes from A.DWG and Acme from
    // B.DWG.
    Restart();
    EXPECT_EQ(Texts(*Clients()), (std::vector<std::string>{"Acme", "Zeta"}));
}

TEST_F(AddEditTest, AutoSaveAtOneWritesEachConfirmedChangeWithTheChangeInIt) {
    AutoSaveEvery = 1;
    AddWithClient(0, "Acme");
    ASSERT_TRUE(HostFileExists("vesk.dat"));
    auto bytes = ReadHostFile("vesk.dat");
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("A.DWG"), std::string::npos);
    // The text is stored behind a byte with its length, here 4. The literal is split because A and
    // c are hex digits, and the escape would otherwise swallow them.
    EXPECT_NE(text.find("\x04"
                        "Acme"),
              std::string::npos);
    EXPECT_EQ(ChangeCount(), 0);

    EditFirstWithClient("Zeta");
    bytes = ReadHostFile("vesk.dat");
    text.assign(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\x04"
                        "Zeta"),
              std::string::npos);
    // The old client must be gone from the file: had the save run without the edit in it, Acme
    // would still be found here.
    EXPECT_EQ(text.find("Acme"), std::string::npos);
    EXPECT_EQ(ChangeCount(), 0);
}

// The autosave before an edit is applied may merge another user's save, which makes the
// catalogue's records anew: the edit reaches the merged catalogue, whatever the other did.
TEST_F(AddEditTest, AnEditWhoseAutoSaveMergesAnothersSaveIsApplied) {
    for (const bool otherRemoves : {false, true}) {
        SCOPED_TRACE(otherRemoves ? "the other removed the drawing" : "the other added one");
        // Autosave stays off while the two versions of the file are staged, and is switched on
        // only for the edit under test.
        AutoSaveEvery = 0;
        Catalogue("C:\\DWG\\A.DWG", "Acme");
        ASSERT_EQ(TheCatalogue().Save(), "");
        const std::vector<uint8_t> mine = ReadHostFile("vesk.dat");
        // The other session: the same catalogue with B added, or with A removed.
        if (otherRemoves)
            Drawings()->DeleteAt(0);
        else
            Catalogue("C:\\DWG\\B.DWG", "Bolt");
        ASSERT_EQ(TheCatalogue().Save(), "");
        const std::vector<uint8_t> theirs = ReadHostFile("vesk.dat");
        // The session is put back to its own version: mine is on the disk again and the restart
        // loads it. Only then does the other version replace the file, so the session holds
        // records older than the file it will save to.
        WriteHostFile("vesk.dat", mine);
        TheCatalogue().ForgetChanges();
        Restart();
        WriteHostFile("other.tmp", theirs);
        std::filesystem::rename(HostPath("other.tmp"), HostPath("vesk.dat"));

        // A change of this session, so that the autosave writes.
        Catalogue("C:\\DWG\\C.DWG", "Cogs");
        AutoSaveEvery = 1;
        EditFirstWithClient("Zeta");
        EXPECT_NE(Find("C.DWG"), nullptr);
        // A.DWG must be there in both rounds: when the other user removed it, the confirmed edit
        // brings it back.
        ASSERT_NE(Find("A.DWG"), nullptr);
        EXPECT_EQ(ClientOf(Find("A.DWG")), "Zeta");
        // B.DWG exists only in the round where the other user added it, which proves that the save
        // merged their file and did not overwrite it.
        EXPECT_EQ(Find("B.DWG") != nullptr, !otherRemoves);
        Restart();
        EXPECT_EQ(ClientOf(Find("A.DWG")), "Zeta");
        // The next round has to start from an empty catalogue, so the file goes first and the
        // restart then finds nothing to load.
        std::filesystem::remove(HostPath("vesk.dat"));
        Restart();
    }
}

TEST_F(AddEditTest, AutoSaveOffOrFurtherOffCountsWithoutWriting) {
    // 0 switches autosave off; 3 is a threshold that two changes do not reach.
    for (const uint16_t every : {0, 3}) {
        AutoSaveEvery = every;
        // Without this the second round would start at 2, reach 3 with its first confirmation and
        // write the file. In that round A.DWG is already catalogued, so the Add updates it, which
        // counts as a change as well.
        TheCatalogue().SetChangesSinceAutoSave(0);
        AddWithClient(0, "Acme");
        EditFirstWithClient("Zeta");
        EXPECT_EQ(ChangeCount(), 2) << every;
        EXPECT_FALSE(HostFileExists("vesk.dat")) << every;
    }
}

TEST_F(AddEditTest, AThresholdLoweredBelowTheCountSavesAtTheNextConfirmation) {
    AutoSaveEvery = 10;
    AddWithClient(0, "Acme");
    EditFirstWithClient("Bolt");
    EXPECT_EQ(ChangeCount(), 2);
    AutoSaveEvery = 1;
    // This confirmation takes the count from 2 to 3, already past the new threshold of 1. A test
    // for equality would miss it; the count has to be compared as reached or exceeded.
    EditFirstWithClient("Cogs");
    EXPECT_EQ(ChangeCount(), 0);
    ASSERT_TRUE(HostFileExists("vesk.dat"));
    const auto bytes = ReadHostFile("vesk.dat");
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Cogs"), std::string::npos);
}

TEST_F(AddEditTest, CancelAndEscapeChangeNothing) {
    Catalogue("C:\\DWG\\B.DWG", "Bolt");
    TheCatalogue().ForgetChanges();
    struct Case {
        const char* name;
        std::function<void()> command;
        std::function<void(THeadlessDriver&)> cancel;
    } cases[] = {
        {"add, Esc", [] { AddDrawing(); }, [](THeadlessDriver& d) { d.Key(kbEsc); }},
        {"add, Cancel", [] { AddDrawing(); }, [](THeadlessDriver& d) { d.Click(kCancelButton); }},
        {"edit, Esc", [] { EditDrawing(); }, [](THeadlessDriver& d) { d.Key(kbEsc); }},
        {"edit, Cancel", [] { EditDrawing(); }, [](THeadlessDriver& d) { d.Click(kCancelButton); }},
    };
    for (const auto& c : cases) {
        // In the add cases this picks A.DWG, which is not catalogued yet; in the edit cases it
        // opens B.DWG, the only entry.
        Driver->Key(kbEnter);
        Driver->Type("Changed");
        c.cancel(*Driver);
        Driver->Key(kbF10);  // left in the script: the dialog was ended by the cancel
        c.command();
        // A dialog that survived the cancel would have taken the F10, leaving nothing in the
        // script.
        EXPECT_EQ(Driver->Remaining(), 1u) << c.name;
        Driver->Key(kbEsc);
        // Empties the script, so that no key is carried over into the next case.
        AddDrawing();  // takes the F10 and the Esc
        EXPECT_EQ(Names(), std::vector<std::string>{"B.DWG"}) << c.name;
        EXPECT_EQ(ClientOf(Find("B.DWG")), "Bolt") << c.name;
        EXPECT_FALSE(CatalogDirty()) << c.name;
        EXPECT_EQ(ChangeCount(), 0) << c.name;
        // A cancelled Add draws no number, unlike one refused after its OK.
        EXPECT_EQ(LastNumber(), 1) << c.name;
        EXPECT_EQ(Told(TTold::CountChanged), 0) << c.name;
        EXPECT_EQ(Texts(*Clients()), std::vector<std::string>{"Bolt"});
    }
}

TEST_F(AddEditTest, EnterInAFieldOrTheKindNeitherConfirmsNorCancels) {
    Driver->Key(kbEnter);  // the picker
    Driver->Pause();       // the client line has the focus, and its list's help context
    Driver->Type("A");
    Driver->Key(kbEnter);
    // Had the Enter closed the dialog or selected the text again, the client would not come out as
    // AB.
    Driver->Type("B");
    for (int i = 0; i < 4; ++i)
        Driver->Key(kbTab);  // to the kind
    Driver->Key(kbEnter);
    // Moves the kind from Drawing to Block, which shows that the focus was still there after the
    // Enter.
    Driver->Key(kbDown);
    Driver->Key(AltKey('o'));
    AddDrawing();
    ASSERT_EQ(Drawings()->Count(), 1);
    EXPECT_EQ(Drawings()->At(0)->Client(), "AB");
    EXPECT_EQ(Drawings()->At(0)->Kind, TDrawing::KindBlock);
    EXPECT_EQ(ChangeCount(), 1);
    // The status row dates from the pause, when the client line had the focus. From the kind it
    // would read Context 4, as in the first test.
    EXPECT_NE(ShownRow(24).find("Context 1"), std::string::npos) << ShownRow(24);
}

// A name may stand in the catalogue once, whatever its directory. The clash is found only after
// the dialog is confirmed, so the typed client has already been taken in by then.
TEST_F(AddEditTest, ANameCataloguedFromAnotherDirectoryIsRefusedAndTheUserTold) {
    MakeDrawingFile("OLD/A.DWG", 10);
    Catalogue("C:\\OLD\\A.DWG", "Acme");
    Driver->Key(kbEnter);
    Driver->Type("Newco");
    Driver->Key(AltKey('o'));
    Driver->Pause();
    Driver->Key(kbEnter);  // closes the message
    AddDrawing();

    EXPECT_TRUE(ShownAnywhere("Warning"));
    EXPECT_TRUE(ShownAnywhere("A.DWG is not added"));
    EXPECT_TRUE(ShownAnywhere("C:\\OLD"));
    EXPECT_EQ(Driver->Remaining(), 0u);
    ASSERT_EQ(Drawings()->Count(), 1);
    EXPECT_EQ(Drawings()->At(0)->FullPath(), "C:\\OLD\\A.DWG");
    EXPECT_EQ(Drawings()->At(0)->Client(), "Acme");
    // As before: the refused record drew a number, set the flag and lent its texts.
    EXPECT_EQ(LastNumber(), 2);
    EXPECT_TRUE(CatalogDirty());
    EXPECT_EQ(Texts(*Clients()), (std::vector<std::string>{"Acme", "Newco"}));
}

TEST_F(AddEditTest, AnEntryInAnotherLetterCaseIsTheSameDrawing) {
    // Entries written under DOS in capitals, files the host spells otherwise: Add finds the
    // entry, opens it filled and updates it; its stored texts keep their spelling.
    struct Case {
        const char* what;
        const char* catalogued;
        const char* hostFile;
        const char* pattern;
    } cases[] = {
        {"the pattern in lower case", "C:\\DWG\\A.DWG", "DWG/A.DWG", "c:\\dwg\\*.dwg"},
        {"the host file in lower case", "C:\\PLANS\\HOUSE.DWG", "plans/house.dwg",
         "C:\\PLANS\\*.DWG"},
        {"both", "C:\\PLANS\\HOUSE.DWG", "plans/house.dwg", "c:\\plans\\*.dwg"},
        // The PC code page's capitals: \x8E is \u00c4, \x84 its small letter.
        {"accented capitals", "C:\\PL\\\x8ERGER.DWG", "pl/\u00e4rger.dwg", "C:\\PL\\*.DWG"},
    };
    // Each round clears the entries and makes its own file, and removes that file at the end, so
    // Enter in the picker finds the round's file first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawings()->FreeAll();
        MakeDrawingFile(c.hostFile, 777, 1995, 5, 5);
        Catalogue(c.catalogued, "Acme");
        SetPattern(c.pattern);
        Driver->Key(kbEnter);
        Driver->Pause();
        Driver->Key(AltKey('o'));
        AddDrawing();
        EXPECT_EQ(Shown(kDialog.x + 16, kDialog.y + 2, 4), "Acme");
        EXPECT_EQ(Driver->Remaining(), 0u);  // no refusal took a key
        ASSERT_EQ(Drawings()->Count(), 1);
        // The path keeps the spelling of the entry, not that of the host file or the pattern.
        EXPECT_EQ(Drawings()->At(0)->FullPath(), c.catalogued);
        EXPECT_EQ(Drawings()->At(0)->Size, 777);
        std::filesystem::remove(HostPath(c.hostFile));
    }
}

TEST_F(AddEditTest, ANameCataloguedInOtherCapitalsFromAnotherDirectoryIsRefused) {
    // No such file is made here: the new name clashes with the entry alone, whether or not its
    // drawing is on the disk.
    Catalogue("C:\\OLD\\A.DWG", "Acme");
    MakeDrawingFile("NEW/a.dwg", 10);
    SetPattern("C:\\NEW\\*.DWG");
    Driver->Key(kbEnter);
    Driver->Key(AltKey('o'));
    Driver->Pause();
    Driver->Key(kbEnter);  // closes the message
    AddDrawing();
    EXPECT_TRUE(ShownAnywhere("a.dwg is not added"));
    EXPECT_TRUE(ShownAnywhere("C:\\OLD"));
    EXPECT_EQ(Driver->Remaining(), 0u);
    ASSERT_EQ(Drawings()->Count(), 1);
    EXPECT_EQ(Drawings()->At(0)->FullPath(), "C:\\OLD\\A.DWG");
}

TEST_F(AddEditTest, TheHandOffSuggestionInCapitalsFocusesTheLowerCaseFile) {
    // aaa.dwg comes first in the picker, so without the suggestion the Enter would add it instead
    // of house.dwg.
    MakeDrawingFile("plans/aaa.dwg", 1);
    MakeDrawingFile("plans/house.dwg", 1);
    SetPattern("C:\\PLANS\\*.DWG");
    WriteHostFile("vesk.$$$", "C:\\PLANS\\HOUSE.DWG\r\n");
    Driver->Key(kbEnter);
    Driver->Key(AltKey('o'));
    AddDrawing();
    EXPECT_EQ(Names(), std::vector<std::string>{"house.dwg"});
}

TEST_F(AddEditTest, TheHandOffFileSuggestsTheDrawingToFocus) {
    // Only the first line counts. B.DWG is second in the picker, so adding it proves that the
    // suggestion moved the focus.
    WriteHostFile("vesk.$$$", "C:\\DWG\\B.DWG\r\nignored\r\n");
    Driver->Key(kbEnter);
    Driver->Key(AltKey('o'));
    AddDrawing();
    EXPECT_EQ(Names(), std::vector<std::string>{"B.DWG"});
    // 12 characters of path and 7 of the second line, each with a two-byte line end: 14 + 9 = 23.
    EXPECT_EQ(ReadHostFile("vesk.$$$").size(), 23u);  // never changed
}

TEST_F(AddEditTest, NothingToPickOrAnEmptyCatalogueEndsTheCommand) {
    SetPattern("C:\\DWG\\*.XYZ");
    Driver->Pause();
    Driver->Key(kbEnter);  // closes the box that tells nothing matched
    Driver->Key(kbEnter);
    AddDrawing();
    EXPECT_NE(BoxWords(Driver->Flushed()).find("No file in C:\\DWG matches *.XYZ."),
              std::string::npos)
        << BoxWords(Driver->Flushed());
    // The box took the first Enter and the command ended without opening a dialog, so the second
    // Enter is left.
    EXPECT_EQ(Driver->Remaining(), 1u);
    EditDrawing();  // the catalogue is empty: no chooser takes the Enter
    EXPECT_EQ(Driver->Remaining(), 1u);
    EXPECT_EQ(Drawings()->Count(), 0);
    EXPECT_FALSE(CatalogDirty());
}

TEST_F(AddEditTest, AFullCatalogueRefusesANewDrawingAndTheUserIsTold) {
    // The collection must be replaced before A.DWG is catalogued, since that entry is to fill its
    // only place.
    TheCatalogue().SetDrawings(
        std::make_unique<TDrawingCollection>(1, 0));  // room for one, no growing
    Catalogue("C:\\DWG\\A.DWG");
    Driver->Key(kbDown);
    Driver->Key(kbEnter);  // B.DWG
    Driver->Key(AltKey('o'));
    Driver->Pause();
    Driver->Key(kbEnter);
    AddDrawing();
    EXPECT_TRUE(ShownAnywhere("B.DWG is not added: the catalogue")) << ShownRow(10);
    EXPECT_TRUE(ShownAnywhere("is full.")) << ShownRow(11);
    EXPECT_EQ(Names(), std::vector<std::string>{"A.DWG"});
}

TEST_F(AddEditTest, AFileSpeltApartByCaseFromACataloguedOneIsADrawingOfItsOwn) {
    // A.DWG and a.dwg in one folder: a.dwg is picked by the arrows or suggested by the hand-off
    // file, and becomes an entry of its own; A.DWG's entry stays as it was.
    struct Case {
        const char* what;
        int row;              // in the picker: A.DWG, B.DWG, a.dwg
        const char* handOff;  // "" for none
    } cases[] = {
        {"picked", 2, ""},
        {"suggested", 0, "C:\\DWG\\a.dwg\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawings()->FreeAll();
        // Needs a host file system that keeps a.dwg and A.DWG apart; on one that does not, this
        // would overwrite the fixture's file.
        MakeDrawingFile("DWG/a.dwg", 55);
        Catalogue("C:\\DWG\\A.DWG", "Acme");
        if (*c.handOff != '\0')
            WriteHostFile("vesk.$$$", c.handOff);
        AddWithClient(c.row, "Newco");
        EXPECT_EQ(Driver->Remaining(), 0u) << "no refusal took a key";
        ASSERT_EQ(Names(), (std::vector<std::string>{"A.DWG", "a.dwg"}));
        EXPECT_EQ(ClientOf(Find("A.DWG")), "Acme");
        EXPECT_EQ(ClientOf(Find("a.dwg")), "Newco");
        EXPECT_EQ(Find("a.dwg")->Size, 55);
        EXPECT_EQ(Find("a.dwg")->Dir(), "C:\\DWG");
        // Added again, each opens its own entry.
        AddWithClient(c.row, "X");
        EXPECT_EQ(Drawings()->Count(), 2);
        EXPECT_EQ(ClientOf(Find("A.DWG")), "Acme");
        EXPECT_EQ(ClientOf(Find("a.dwg")), "X");
    }
}
