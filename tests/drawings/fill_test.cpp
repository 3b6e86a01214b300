// The commands that fill fields from the path and from the drawings' properties, as the user
// meets them: Add a drawing, Add many drawings with its rule line, Drawings > Fill from the
// drawings.
#include <string>
#include <vector>

#include "catalogue/catalogue_screen_fixture.h"
#include "drawings/drawings_menu.h"
#include "fill/remembered_rule.h"
#include "program/commands.h"
#include "support/drawings_with_properties.h"

namespace {

// A missing drawing gives a list no real one can equal, so the comparison fails with a readable
// message instead of following a null pointer.
std::vector<std::string> TextsOf(const TDrawing* d) {
    if (d == nullptr)
        return {"<none>"};
    return {std::string(d->Client()), std::string(d->Product()), std::string(d->Salesman()),
            std::string(d->Comments())};
}

}  // namespace

// Each test queues its dialog answers, runs one command and compares the catalogue's texts with
// what three files on disk offer: p-101.dxf has a title, client and salesman, valve.dwg a title
// and product, notes.dxf a title alone. A field left empty reads back as one blank.
class FillCommandTest : public CatalogueScreenTest {
  protected:
    FillCommandTest() {
        WriteHostFile("clients/ACME/PUMP/p-101.dxf",
                      DxfWithProperties("Pump P-101", {"Client=Other", "Salesman=Jo"}));
        WriteHostFile("clients/BETA/valve.dwg",
                      DwgWithProperties("Valve V-7", {{"Product", "VALVE"}}));
        WriteHostFile("clients/notes.dxf", DxfWithProperties("Notes"));
        // Matches both .dxf and .dwg, so the tests meet the two formats together.
        SetPattern("*.D*");
        AutoSaveEvery = 0;
    }
    // Goes by file name alone, whatever the directory, and gives null when there is none, which
    // TextsOf accepts.
    TDrawing* Find(const std::string& name) const {
        return Drawings()->FirstThat([&](const TDrawing& d) { return d.Name() == name; });
    }
    // Add many's dialog answered: the directory, the rule (Alt-P) and the subdirectories.
    void AnswerAddMany(const std::string& dir, const std::string& rule) {
        // Typed without a shortcut, as the dialog opens on the directory line.
        Driver->Type(dir);
        Driver->Key(AltKey('p'));
        Driver->Type(rule);
        Driver->Key(AltKey('s'));
        Driver->Key(kbEnter);
    }
    // Fill's dialog answered: the directory (Alt-D), then the rule (Alt-P) in place of the one
    // offered.
    void AnswerFill(const std::string& dir, const std::string& rule) {
        Driver->Key(AltKey('d'));
        ClearLine();
        Driver->Type(dir);
        Driver->Key(AltKey('p'));
        ClearLine();
        Driver->Type(rule);
        Driver->Key(kbEnter);
    }
    // The keys are queued before the dialog exists, so the length of the offered text is unknown:
    // 80 backspaces from the end clear up to 80 characters, and those left over find an empty
    // line.
    void ClearLine() {
        Driver->Key(kbEnd);
        for (int i = 0; i < 80; ++i)
            Driver->Key(kbBack);
    }
};

TEST_F(FillCommandTest, AddOpensANewDrawingWithWhatItsPropertiesGive) {
    // The picker lists the current directory, where p-101.dxf is the one file, so Enter alone
    // picks it.
    ASSERT_EQ(fs_->ChDir("C:\\clients\\ACME\\PUMP"), dos::Error::None);
    Driver->Key(kbEnter);  // the picker: p-101.dxf
    Driver->Pause();
    Driver->Key(kbTab);
    Driver->Type("Gear");  // the product, which no property gives
    Driver->Key(AltKey('o'));
    AddDrawing();

    // The dialog showed the client and salesman of the custom properties, the title as comments.
    EXPECT_TRUE(ShownAnywhere("Client       Other")) << ScreenText(Driver->Flushed());
    EXPECT_TRUE(ShownAnywhere("Salesman     Jo"));
    EXPECT_TRUE(ShownAnywhere("Comments     Pump P-101"));
    EXPECT_EQ(TextsOf(Find("p-101.dxf")),
              (std::vector<std::string>{"Other", "Gear", "Jo", "Pump P-101"}));
    // A client that came from a property enters the client list as well.
    EXPECT_EQ(Texts(*Clients()), std::vector<std::string>{"Other"});
}

TEST_F(FillCommandTest, AddOfAnEntryAlreadyCataloguedShowsTheEntryNotTheProperties) {
    Catalogue("C:\\clients\\ACME\\PUMP\\p-101.dxf", "Typed Ltd");
    ASSERT_EQ(fs_->ChDir("C:\\clients\\ACME\\PUMP"), dos::Error::None);
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(AltKey('o'));
    AddDrawing();
    EXPECT_TRUE(ShownAnywhere("Client       Typed Ltd"));
    // The blank fields stay blank although the file has a salesman and a title: Add does not fill
    // an existing entry.
    EXPECT_EQ(TextsOf(Find("p-101.dxf")), (std::vector<std::string>{"Typed Ltd", " ", " ", " "}));
}

TEST_F(FillCommandTest, AddManyFillsFromThePathThenThePropertiesAndCountsIt) {
    // The rule is matched against the directories below C:\clients: ACME\PUMP gives both fields,
    // BETA the client only, and notes.dxf, directly in it, neither.
    AnswerAddMany("C:\\clients", "{client}\\{product}");
    Driver->Pause();
    Driver->Key(kbEnter);
    AddManyDrawings();

    // The path's client comes before the property's; the rest from the properties.
    EXPECT_EQ(TextsOf(Find("p-101.dxf")),
              (std::vector<std::string>{"ACME", "PUMP", "Jo", "Pump P-101"}));
    EXPECT_EQ(TextsOf(Find("valve.dwg")),
              (std::vector<std::string>{"BETA", "VALVE", " ", "Valve V-7"}));
    EXPECT_EQ(TextsOf(Find("notes.dxf")), (std::vector<std::string>{" ", " ", " ", "Notes"}));
    EXPECT_TRUE(ShownAnywhere("Added: 3")) << ScreenText(Driver->Flushed());
    // Four for p-101.dxf, three for valve.dwg and one for notes.dxf.
    EXPECT_TRUE(ShownAnywhere("Fields filled: 8"));
    // "Other" is missing here: a property that lost to the path leaves no trace in the list.
    EXPECT_EQ(Texts(*Clients()), (std::vector<std::string>{"ACME", "BETA"}));
    EXPECT_EQ(Texts(*Products()), (std::vector<std::string>{"PUMP", "VALVE"}));
    // Kept for next time, and offered then with its directory.
    EXPECT_EQ(ReadRememberedRule(), (TRememberedRule{"{client}\\{product}", "C:\\clients"}));
    // The second dialog is opened only to be looked at, then left with Esc.
    Driver->Pause();
    Driver->Key(kbEsc);
    AddManyDrawings();
    EXPECT_EQ(Shown(24, 8, 11), "C:\\clients ") << ShownRow(8);
    EXPECT_EQ(Shown(34, 12, 18), "{client}\\{product}") << ShownRow(12);
}

TEST_F(FillCommandTest, AddManyRefusesARuleThatDoesNotParseAndStaysOnItsLine) {
    // The misspelt field starts at character 10, counted from one: {client} takes eight and the
    // backslash one.
    AnswerAddMany("C:\\clients", "{client}\\{prodcut}");
    Driver->Pause();
    Driver->Key(kbEnter);  // the message
    Driver->Pause();
    Driver->Key(kbEsc);
    AddManyDrawings();
    // The message has been closed by the time the command returns, so the last screen no longer
    // holds it.
    EXPECT_TRUE(Driver->EverShown("at character 10"));
    // Back in the dialog, on the rule's line: the status line tells its help context.
    EXPECT_NE(ShownRow(24).find("Context 11"), std::string::npos) << ShownRow(24);
    EXPECT_TRUE(ShownAnywhere("Fields from the path")) << ScreenText(Driver->Flushed());
    EXPECT_EQ(Drawings()->Count(), 0);
    // A refused rule is not remembered.
    EXPECT_FALSE(HostFileExists("vesk.rule"));
}

TEST_F(FillCommandTest, FillTakesEveryEntrysEmptyFieldsAndKeepsWhatWasTyped) {
    Catalogue("C:\\clients\\ACME\\PUMP\\p-101.dxf");
    Catalogue("C:\\clients\\BETA\\valve.dwg", "Typed Ltd");
    Catalogue("C:\\clients\\gone.dwg");
    Catalogue("C:\\clients\\notes.dxf");
    TheCatalogue().ForgetChanges();
    // Switched on after the entries are catalogued and their changes forgotten, so that a vesk.dat
    // found later comes from the fill.
    AutoSaveEvery = 5;
    // Recording has to begin before the command runs, as the result box and the list of unread
    // files are closed again before the checks.
    const TShotDriver& shots = RecordScreens();
    AnswerFill("C:\\clients", "{client}\\{product}");
    Driver->Pause();
    Driver->Key(AltKey('l'));  // the files that could not be read
    Driver->Pause();
    Driver->Key(kbEsc);
    Driver->Pause();
    Driver->Key(kbEnter);
    FillFromTheDrawings();

    EXPECT_EQ(TextsOf(Find("p-101.dxf")),
              (std::vector<std::string>{"ACME", "PUMP", "Jo", "Pump P-101"}));
    // The typed client wins over the path's BETA; only the empty fields are filled.
    EXPECT_EQ(TextsOf(Find("valve.dwg")),
              (std::vector<std::string>{"Typed Ltd", "VALVE", " ", "Valve V-7"}));
    EXPECT_EQ(TextsOf(Find("notes.dxf")), (std::vector<std::string>{" ", " ", " ", "Notes"}));
    EXPECT_TRUE(shots.EverShown("Drawings looked at: 4"));
    // Four for p-101.dxf, two for valve.dwg, whose client was typed, and one for notes.dxf;
    // gone.dwg gives none but still counts as looked at.
    EXPECT_TRUE(shots.EverShown("Fields filled: 7"));
    EXPECT_TRUE(shots.EverShown("Files that could not be read: 1"));
    EXPECT_TRUE(
        shots.EverShown("C:\\clients\\gone.dwg: the file cannot be found (file not found)"));
    // Listeners are told once for the whole pass, not once per entry or field.
    EXPECT_EQ(Told(TTold::Changed), 1);
    // One batch for the autosave, written at once.
    EXPECT_TRUE(HostFileExists("vesk.dat"));
    EXPECT_EQ(ChangeCount(), 0);
    // Reads the catalogue back, so the next check is of what was written and not of what was in
    // memory.
    Restart();
    EXPECT_EQ(TextsOf(Find("valve.dwg")),
              (std::vector<std::string>{"Typed Ltd", "VALVE", " ", "Valve V-7"}));
}

TEST_F(FillCommandTest, FillWithoutARuleTakesThePropertiesAloneAndNeedsNoDirectory) {
    Catalogue("C:\\clients\\ACME\\PUMP\\p-101.dxf");
    // With no rule the directory has no use, so one that does not exist is accepted.
    AnswerFill("C:\\NOWHERE", "");
    Driver->Pause();
    Driver->Key(kbEnter);
    FillFromTheDrawings();
    // Without a path to go before it, the client property is used; the product has no source and
    // stays blank.
    EXPECT_EQ(TextsOf(Find("p-101.dxf")),
              (std::vector<std::string>{"Other", " ", "Jo", "Pump P-101"}));
    EXPECT_TRUE(ShownAnywhere("Fields filled: 3")) << ScreenText(Driver->Flushed());
}

TEST_F(FillCommandTest, FillWithARuleRefusesADirectoryThatCannotBeEntered) {
    Catalogue("C:\\clients\\ACME\\PUMP\\p-101.dxf");
    TheCatalogue().ForgetChanges();
    // The same directory as in the test above, but now the rule needs it.
    AnswerFill("C:\\NOWHERE", "{client}");
    Driver->Pause();
    Driver->Key(kbEnter);  // the message
    Driver->Pause();
    Driver->Key(kbEsc);
    FillFromTheDrawings();
    EXPECT_TRUE(Driver->EverShown("The directory C:\\NOWHERE cannot be"));
    // The refusal comes before any entry is touched: not even the properties, which need no
    // directory, were used.
    EXPECT_EQ(TextsOf(Find("p-101.dxf")), (std::vector<std::string>{" ", " ", " ", " "}));
    EXPECT_FALSE(CatalogDirty());
}

TEST_F(FillCommandTest, EscDuringFillStopsItAndWhatWasFilledStays) {
    Catalogue("C:\\clients\\ACME\\PUMP\\p-101.dxf");
    Catalogue("C:\\clients\\notes.dxf");
    AnswerFill("C:\\clients", "");
    // No pause comes before this Esc, so it is already queued when the pass starts.
    Driver->Key(kbEsc);  // waiting when the pass looks at the keyboard first
    Driver->Pause();
    Driver->Key(kbEnter);
    FillFromTheDrawings();
    EXPECT_TRUE(ShownAnywhere("Stopped: what was filled stays.")) << ScreenText(Driver->Flushed());
    EXPECT_TRUE(ShownAnywhere("Drawings looked at: 1"));
    // notes.dxf sorts before p-101.dxf, so it is the one entry done before the pass stops.
    EXPECT_EQ(TextsOf(Find("notes.dxf")), (std::vector<std::string>{" ", " ", " ", "Notes"}));
    EXPECT_EQ(TextsOf(Find("p-101.dxf")), (std::vector<std::string>{" ", " ", " ", " "}));
}
