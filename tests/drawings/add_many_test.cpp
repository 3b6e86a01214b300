/*
 * Checks the adding of a whole folder of drawings at two levels. AddManyTest calls
 * AddFolderDrawings directly and reads the result it returns, with its counts, refusals and stop
 * flag, next to the catalogue it filled. AddManyCommandTest runs the command over the same tree,
 * with the keys for its dialog, summary and list of refusals queued beforehand. In both, files are
 * looked at before subdirectories, and a name already held from another directory is refused and
 * not replaced.
 */
#include "catalogue/add_many.h"

#include <string>
#include <vector>

#include "catalogue/catalogue_screen_fixture.h"
#include "drawings/drawings_menu.h"
#include "program/commands.h"

namespace {

// Null gives a marker text, so a missing entry fails the comparison instead of being dereferenced.
std::string DirOf(const TDrawing* d) {
    return d != nullptr ? std::string(d->Dir()) : "<none>";
}

// Keeps the order in which the pass met the refusals, so comparing the whole list also checks the
// order of the walk.
std::vector<std::string> RefusedPaths(const TAddManyResult& result) {
    std::vector<std::string> paths;
    for (const TRefusal& r : result.Refused)
        paths.push_back(r.Path);
    return paths;
}

}  // namespace

class AddManyTest : public CatalogueScreenTest {
  protected:
    // Five files of this tree count for *.DWG with subdirectories: A.DWG and b.dwg at the top,
    // A.DWG and C.DWG in OLD, D.DWG in DEEP. The counts in the tests add up to these five, so a
    // file added here changes many of them.
    AddManyTest() {
        MakeDrawingFile("DWG/A.DWG", 1234, 1993, 3, 5);
        MakeDrawingFile("DWG/b.dwg", 99, 2001, 1, 7);
        MakeDrawingFile("DWG/NOTES.TXT", 5);
        // Ends in .DWG and is still passed over: the test of one directory expects LookedAt to be
        // 2.
        MakeDrawingFile("DWG/.HIDDEN.DWG", 5);
        MakeDrawingFile("DWG/OLD/C.DWG", 10, 1990, 12, 24);
        MakeDrawingFile("DWG/OLD/A.DWG", 11);
        MakeDrawingFile("DWG/OLD/DEEP/D.DWG", 12);
    }
    TDrawing* Find(const std::string& name) const {
        return Drawings()->FirstThat([&](const TDrawing& d) { return d.Name() == name; });
    }
    // Without a progress function the pass runs to its end, as nobody can ask it to stop.
    static TAddManyResult Add(const std::string& dir, bool subdirs,
                              const TAddManyProgress& progress = {}) {
        return AddFolderDrawings(dir, "*.DWG", subdirs, progress);
    }
};

TEST_F(AddManyTest, OneDirectoryGivesDrawingsWithTheirFileFactsAndNoTexts) {
    const TAddManyResult result = Add("c:\\dwg", false);

    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "b.dwg"}));
    EXPECT_EQ(result.Added, 2);
    EXPECT_EQ(result.LookedAt, 2);
    EXPECT_TRUE(result.Refused.empty());
    EXPECT_FALSE(result.Stopped);
    const TDrawing* a = Find("A.DWG");
    ASSERT_NE(a, nullptr);
    // The directory as the file system spells it, as Add would store it.
    EXPECT_EQ(a->FullPath(), "C:\\DWG\\A.DWG");
    EXPECT_EQ(a->Size, 1234);
    EXPECT_EQ(a->Created.Str(), "05/03/93");
    EXPECT_EQ(a->Updated.Str(), "05/03/93");
    // Nobody chooses a kind in a folder pass, so entries get the default, and their empty texts
    // become the usual single space.
    EXPECT_EQ(a->Kind, TDrawing::KindDrawing);
    for (const std::string_view text : {a->Client(), a->Product(), a->Salesman(), a->Comments()})
        EXPECT_EQ(text, " ");
    EXPECT_EQ(Find("b.dwg")->Updated.Str(), "07/01/01");
    EXPECT_EQ(LastNumber(), 2);
    EXPECT_TRUE(CatalogDirty());
    EXPECT_TRUE(Texts(*Clients()).empty());
}

TEST_F(AddManyTest, SubdirectoriesAreWalkedAndANameHeldElsewhereIsRefused) {
    const TAddManyResult result = Add("C:\\DWG", true);

    // Names sort by character code, capitals before small letters, which puts b.dwg last.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "C.DWG", "D.DWG", "b.dwg"}));
    EXPECT_EQ(DirOf(Find("C.DWG")), "C:\\DWG\\OLD");
    EXPECT_EQ(DirOf(Find("D.DWG")), "C:\\DWG\\OLD\\DEEP");
    EXPECT_EQ(result.Added, 4);
    // Four added and one refused: a refused file counts as looked at.
    EXPECT_EQ(result.LookedAt, 5);
    ASSERT_EQ(result.Refused.size(), 1u);
    EXPECT_EQ(result.Refused[0].Kind, TRefusal::SameName);
    EXPECT_EQ(result.Refused[0].Path, "C:\\DWG\\OLD\\A.DWG");
    EXPECT_NE(result.Refused[0].Reason.find("from C:\\DWG"), std::string::npos);
    // The files of a directory come before its subdirectories, so the A.DWG of the top keeps the
    // name and the one in OLD is refused.
    EXPECT_EQ(DirOf(Find("A.DWG")), "C:\\DWG");
}

TEST_F(AddManyTest, FilesAlreadyCataloguedAreCountedAndKeptAsTheyWere) {
    Catalogue("C:\\DWG\\A.DWG", "Acme");
    Catalogue("C:\\ELSE\\c.dwg", "Other");  // one name with C.DWG, whatever the case
    const uint16_t numberOfA = Find("A.DWG")->Number;

    const TAddManyResult second = Add("C:\\DWG", true);
    // The five files split into one already there, two added and two refused. OLD\A.DWG clashes
    // with the entry from DWG, and OLD\C.DWG with c.dwg from ELSE.
    EXPECT_EQ(second.AlreadyThere, 1);
    EXPECT_EQ(second.Added, 2);  // b.dwg, D.DWG
    EXPECT_EQ(RefusedPaths(second),
              (std::vector<std::string>{"C:\\DWG\\OLD\\A.DWG", "C:\\DWG\\OLD\\C.DWG"}));
    EXPECT_EQ(Find("A.DWG")->Client(), "Acme");
    EXPECT_EQ(Find("A.DWG")->Number, numberOfA);

    // A second pass over the same tree adds nothing.
    const TAddManyResult again = Add("C:\\DWG", true);
    EXPECT_EQ(again.Added, 0);
    // A.DWG, b.dwg and D.DWG are now known by their own paths. The two clashes are refused again,
    // since a refusal leaves no trace in the catalogue.
    EXPECT_EQ(again.AlreadyThere, 3);
    EXPECT_EQ(again.Refused.size(), 2u);
}

TEST_F(AddManyTest, AStopAfterAFileKeepsWhatWasAdded) {
    int calls = 0;
    const TAddManyResult result = Add("C:\\DWG", true, [&](const TAddManyResult& sofar) {
        ++calls;
        // The function is asked after a file has been dealt with, so the fourth, OLD\C.DWG, is
        // still added before the stop. That gives A.DWG, b.dwg and C.DWG.
        return sofar.LookedAt < 4;  // the third, C:\DWG\OLD\A.DWG, is refused
    });
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(calls, 5);  // four files, and once on the way down into OLD
    EXPECT_EQ(result.Added, 3);
    EXPECT_EQ(Drawings()->Count(), 3);

    // A tree without a single matching file still asks, on its way down, and stops.
    const TAddManyResult none =
        AddFolderDrawings("C:\\DWG", "*.XYZ", true, [](const TAddManyResult& sofar) {
            EXPECT_EQ(sofar.LookedAt, 0);
            return false;
        });
    EXPECT_TRUE(none.Stopped);
    // Only DWG itself was entered: the question comes before the step down into OLD.
    EXPECT_EQ(none.Directories, 1);
}

TEST_F(AddManyTest, PathsTooLongForTheCatalogueAreRefusedNotCut) {
    const std::string longDir = "DWG/" + std::string(60, 'L');
    MakeDrawingFile(longDir + "/SHORT.DWG", 1);
    // With this name the path has 7 + 60 + 1 + 15 = 83 characters, more than the 79 an entry may
    // have.
    MakeDrawingFile(longDir + "/ALONGERNAME.DWG", 1);
    // Here the directory alone has 7 + 60 + 1 + 12 = 80 characters, so it is refused as a whole,
    // under a kind of its own.
    MakeDrawingFile(longDir + "/" + std::string(12, 'M') + "/X.DWG", 1);
    const TAddManyResult result = Add("C:\\DWG", true);

    EXPECT_NE(Find("SHORT.DWG"), nullptr);  // C:\DWG\LLL...\SHORT.DWG is 76 characters
    EXPECT_EQ(Find("ALONGERNAME.DWG"), nullptr);
    EXPECT_EQ(Find("X.DWG"), nullptr);
    std::vector<TRefusal::Kinds> kinds;
    for (const TRefusal& r : result.Refused)
        kinds.push_back(r.Kind);
    // The order follows the walk: the long directory's file, then the directory below it, and last
    // the A.DWG in OLD.
    EXPECT_EQ(kinds, (std::vector<TRefusal::Kinds>{TRefusal::PathTooLong, TRefusal::TooDeep,
                                                   TRefusal::SameName}));
    Drawings()->ForEach([](const TDrawing& d) { EXPECT_LE(d.FullPath().size(), 79u); });
}

TEST_F(AddManyTest, ACatalogueThatCannotGrowTakesWhatFitsAndRefusesTheRest) {
    TheCatalogue().SetDrawings(
        std::make_unique<TDrawingCollection>(1, 0));  // room for one, never more
    const TAddManyResult result = Add("C:\\DWG", false);
    EXPECT_EQ(result.Added, 1);
    ASSERT_EQ(result.Refused.size(), 1u);
    // b.dwg finds no place after A.DWG and is reported; the entry already added stays.
    EXPECT_EQ(result.Refused[0].Kind, TRefusal::Full);
    EXPECT_EQ(Names(), std::vector<std::string>{"A.DWG"});
}

TEST_F(AddManyTest, ADirectoryThatCannotBeEnteredChangesNothing) {
    // Among these are a directory that does not exist and a path that names a file. The dirty flag
    // is checked once after the loop, which covers every round.
    for (const char* dir : {"C:\\NOWHERE", "C:\\DWG\\A.DWG", ""}) {
        const TAddManyResult result = Add(dir, true);
        EXPECT_FALSE(result.Failure.empty()) << dir;
        EXPECT_EQ(Drawings()->Count(), 0) << dir;
    }
    EXPECT_FALSE(CatalogDirty());
}

// The command as the user meets it: the dialog, the pass, the summary and the save.
class AddManyCommandTest : public AddManyTest {
  protected:
    // The threshold of 5 is more than one command reaches by counting, so a file written after a
    // single batch shows that a batch does not wait for it.
    void SetUp() override {
        SetPattern("*.DWG");
        AutoSaveEvery = 5;
    }
    // The dialog answered with a directory and the depth (Alt-S: with subdirectories).
    void AnswerDialog(const std::string& dir, bool subdirs) {
        // The typed directory replaces the one the dialog offers. Enter confirms this dialog from
        // its lines, unlike the dialog for a single drawing, where Enter does nothing of the kind.
        Driver->Type(dir);
        if (subdirs)
            Driver->Key(AltKey('s'));
        Driver->Key(kbEnter);
    }
};

TEST_F(AddManyCommandTest, TheSummaryTellsWhatHappenedAndOneSaveFollows) {
    AnswerDialog("C:\\DWG", true);
    Driver->Pause();
    Driver->Key(AltKey('l'));  // the refused ones
    Driver->Pause();
    // Esc closes only the list and returns to the summary, which needs the Enter that follows.
    Driver->Key(kbEsc);
    Driver->Pause();
    Driver->Key(kbEnter);
    // Checked before the command runs, so that the file found afterwards must be its work.
    EXPECT_FALSE(HostFileExists("vesk.dat"));
    AddManyDrawings();

    EXPECT_EQ(Drawings()->Count(), 4);
    // Told once for the whole batch, not once for each of the four drawings.
    EXPECT_EQ(Told(TTold::CountChanged), 1);
    EXPECT_TRUE(ShownAnywhere("Added: 4")) << ShownRow(6);
    EXPECT_TRUE(ShownAnywhere("Already in the catalogue: 0"));
    EXPECT_TRUE(ShownAnywhere("Refused: 1"));
    EXPECT_TRUE(ShownAnywhere("1: a name the catalogue holds from another directory"));
    // Autosave is on: the batch was written at once, and counts as one change.
    EXPECT_TRUE(HostFileExists("vesk.dat"));
    EXPECT_EQ(ChangeCount(), 0);
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "C.DWG", "D.DWG", "b.dwg"}));
}

TEST_F(AddManyCommandTest, TheRefusedOnesAreListedWithTheirReasons) {
    // The recording has to start before the command runs: the check searches all the screens kept,
    // not just the last one.
    const TShotDriver& shots = RecordScreens();
    AnswerDialog("C:\\DWG", true);
    Driver->Pause();
    Driver->Key(AltKey('l'));
    Driver->Pause();
    AddManyDrawings();
    const std::string line =
        "C:\\DWG\\OLD\\A.DWG: the catalogue holds a drawing of that name from C:\\DWG";
    EXPECT_TRUE(shots.EverShown(line));
}

TEST_F(AddManyCommandTest, WithAutosaveOffNothingIsWrittenUntilTheEnd) {
    // Overrides the 5 from SetUp. The entries then stay in memory only, and the dirty flag is what
    // still tells of them.
    AutoSaveEvery = 0;
    AnswerDialog("C:\\DWG", false);
    Driver->Pause();
    Driver->Key(kbEnter);
    AddManyDrawings();
    EXPECT_EQ(Drawings()->Count(), 2);
    EXPECT_FALSE(HostFileExists("vesk.dat"));
    EXPECT_TRUE(CatalogDirty());
}

TEST_F(AddManyCommandTest, TheDialogOffersTheCurrentDirectoryAndTheConfiguredFiles) {
    // The file line takes only the part after the last backslash, *.DWG; the directory has a line
    // of its own.
    SetPattern("C:\\DWG\\*.DWG");
    ASSERT_EQ(fs_->ChDir("C:\\DWG"), dos::Error::None);
    Driver->Pause();
    Driver->Key(kbEsc);
    AddManyDrawings();
    EXPECT_EQ(Shown(24, 8, 6), "C:\\DWG") << ShownRow(8);
    EXPECT_EQ(Shown(24, 10, 5), "*.DWG") << ShownRow(10);
    EXPECT_TRUE(ShownAnywhere("This directory only"));
    EXPECT_EQ(Drawings()->Count(), 0);
    EXPECT_FALSE(CatalogDirty());
}

TEST_F(AddManyCommandTest, EscDuringThePassStopsItAndTheSummarySaysSo) {
    AnswerDialog("C:\\DWG", true);
    Driver->Key(kbEsc);  // waiting when the pass looks at the keyboard first
    Driver->Pause();
    Driver->Key(kbEnter);
    AddManyDrawings();
    // The keyboard is looked at after a file has been added, so A.DWG is in before the Esc takes
    // effect.
    EXPECT_EQ(Drawings()->Count(), 1);
    EXPECT_TRUE(ShownAnywhere("Stopped: what was added stays."));
    EXPECT_TRUE(ShownAnywhere("Added: 1"));
}

TEST_F(AddManyCommandTest, ADirectoryThatCannotBeEnteredIsTold) {
    AnswerDialog("C:\\NOWHERE", false);
    Driver->Pause();
    Driver->Key(kbEnter);
    AddManyDrawings();
    EXPECT_TRUE(ShownAnywhere("The directory C:\\NOWHERE cannot be"))
        << ScreenText(Driver->Flushed());
    // The failure is told in a box and the catalogue stays empty.
    EXPECT_EQ(Drawings()->Count(), 0);
}

TEST_F(AddManyTest, NamesThatDifferOnlyInCaseInOneDirectoryAreEachAdded) {
    // a.dwg beside A.DWG is a file of its own; B.DWG catalogued in capitals is b.dwg itself.
    MakeDrawingFile("DWG/a.dwg", 77);
    Catalogue("C:\\DWG\\A.DWG", "Acme");
    Catalogue("C:\\DWG\\B.DWG", "Beta");
    const TAddManyResult result = Add("C:\\DWG", false);
    // Of the three files only a.dwg is new: A.DWG has its entry, and b.dwg has no other spelling
    // beside it, so it counts as the entry B.DWG, which keeps its capitals.
    EXPECT_EQ(result.Added, 1);
    EXPECT_EQ(result.AlreadyThere, 2);
    EXPECT_TRUE(result.Refused.empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "B.DWG", "a.dwg"}));
    ASSERT_NE(Find("a.dwg"), nullptr);
    EXPECT_EQ(Find("a.dwg")->Size, 77);
    EXPECT_EQ(Find("A.DWG")->Client(), "Acme");
    // Again: nothing more.
    const TAddManyResult again = Add("C:\\DWG", false);
    EXPECT_EQ(again.Added, 0);
    // Now a.dwg has an entry of its own, so all three are found.
    EXPECT_EQ(again.AlreadyThere, 3);
}

TEST_F(AddManyTest, EachNewEntryIsGivenToTheHookWithItsDirectoriesBelowTheOneAdded) {
    Catalogue("C:\\DWG\\A.DWG", "Acme");  // already there: no new entry, not told
    std::vector<std::string> told;
    const TAddManyResult result = AddFolderDrawings(
        "c:\\dwg", "*.DWG", true, {}, [&](TDrawing& entry, std::string_view below) {
            told.push_back(std::string(entry.Name()) + " in '" + std::string(below) + "'");
            // The hook may change the entry, and what it sets is kept. For OLD\DEEP the first
            // three characters give OLD, so C.DWG and D.DWG share that client.
            entry.SetClient(below.empty() ? "TOP" : std::string(below.substr(0, 3)));
        });
    // OLD\A.DWG is missing here as well: a refused file makes no entry and is not given to the
    // hook.
    EXPECT_EQ(told,
              (std::vector<std::string>{"b.dwg in ''", "C.DWG in 'OLD'", "D.DWG in 'OLD\\DEEP'"}));
    EXPECT_EQ(result.Added, 3);
    EXPECT_EQ(Find("D.DWG")->Client(), "OLD");
    // The texts it gave joined the name lists.
    EXPECT_EQ(Texts(*Clients()), (std::vector<std::string>{"Acme", "OLD", "TOP"}));

    // Added from the root, the directories below it are named from there.
    told.clear();
    MakeDrawingFile("TOP.DWG", 3);
    MakeDrawingFile("OTHER/E.DWG", 3);
    // The result is dropped on purpose, since only the calls of the hook matter here. The entries
    // of the first pass exist already, so just the two new files are told, with no backslash in
    // front of OTHER.
    static_cast<void>(
        AddFolderDrawings("C:", "*.DWG", true, {}, [&](TDrawing& entry, std::string_view below) {
            told.push_back(std::string(entry.Name()) + " in '" + std::string(below) + "'");
        }));
    EXPECT_EQ(told, (std::vector<std::string>{"TOP.DWG in ''", "E.DWG in 'OTHER'"}));
}
