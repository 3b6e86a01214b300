/*
 * Tests taking entries out of the drawing catalogue, either by choosing one or by a weed pass that
 * compares entries with their files on a temporary drive. Keys are queued on Driver before
 * RemoveDrawing, UpdateWeed or WeedOne is called, because those calls run their dialogs to the end
 * and read the queue as they go. What stays in the queue afterwards tells which boxes never
 * opened. The outcome is then read from the state the calls share: the entries in Drawings, the
 * CatalogDirty flag, the commands counted by SentCount and the screens the driver kept.
 */
#include <filesystem>
#include <functional>

#include "catalog/weed.h"
#include "catalog_screen_fixture.h"
#include "program/commands.h"
#include "program/procedures.h"
#include "support/golden_screen.h"

namespace {

using Keys = std::function<void(THeadlessDriver&)>;

// The closure holds its own copy of the keys, so a case table can keep it after the argument has
// gone.
Keys Press(std::vector<uint16_t> keys) {
    return [keys](THeadlessDriver& d) {
        for (const uint16_t key : keys)
            d.Key(key);
    };
}

}  // namespace

class RemoveWeedTest : public CatalogScreenTest {
  protected:
    // Catalogued drawings whose files exist, in C:\DWG, from 1993.
    void CatalogueExisting(const std::vector<std::string>& names) {
        for (const auto& name : names) {
            // The file is made before it is catalogued, as the entry takes its size and date from
            // it; later tests count on the size of 100.
            MakeDrawingFile("DWG/" + name, 100);
            Catalogue("C:\\DWG\\" + name, "Acme");
        }
        // Cleared last, so that a dirty flag seen later comes from the removal or the weed and not
        // from this setup.
        CatalogDirty = false;
    }
    // Answers the weed dialog with yes, then each question with the keys given.
    void Weed(const std::vector<uint16_t>& answers) {
        // Alt-Y rather than Enter, because the weed dialog starts with the focus on No.
        Driver->Key(AltKey('y'));
        for (const uint16_t key : answers)
            Driver->Key(key);
        UpdateWeed();
    }
    std::filesystem::file_time_type StampOf(const std::string& name) const {
        return std::filesystem::last_write_time(HostPath(name));
    }
};

TEST_F(RemoveWeedTest, RemovingAfterYesShowsTheNoticeAndTakesTheEntryOut) {
    CatalogueExisting({"A.DWG", "B.DWG"});
    // The chooser lists entries in name order, so one step down from A.DWG is B.DWG.
    Driver->Key(kbDown);
    Driver->Key(kbEnter);  // the chooser: B.DWG
    Driver->Pause();
    Driver->Key(kbEnter);  // yes: the focus starts on Yes
    Driver->Pause();
    Driver->Key(kbEnter);  // the notice's OK
    // Nothing has run yet, as the keys are only queued; this is the stamp from before the removal.
    const auto before = StampOf("DWG/B.DWG");
    RemoveDrawing();

    EXPECT_EQ(Names(), std::vector<std::string>{"A.DWG"});
    EXPECT_TRUE(CatalogDirty);
    EXPECT_EQ(SentCount(cmCountChanged), 1);
    EXPECT_TRUE(ShownAnywhere("C:\\DWG\\B.DWG is now deleted"));
    // The file itself stays as it was.
    EXPECT_TRUE(HostFileExists("DWG/B.DWG"));
    EXPECT_EQ(StampOf("DWG/B.DWG"), before);
    EXPECT_EQ(ReadHostFile("DWG/B.DWG").size(), 100u);
}

// The path has 15 characters and the box 38 columns inside its frame, which leaves 23: 12 to the
// left and 11 to the right. The percent sign in the name must come through unchanged, as it would
// not if the path were used as a format.
TEST_F(RemoveWeedTest, TheConfirmationNamesThePathCentred) {
    CatalogueExisting({"100%.DWG"});
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEsc);
    RemoveDrawing();
    // 0x0303: Yes and No, at columns 9 and 21 of the box (screen columns 20 to 59).
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {20, 8, 60, 17}, R"(
        ╔═[■]══════════ Warning ═══════════════╗
        ║                                      ║
        ║     Do you really want to delete     ║
        ║            C:\DWG\100%.DWG           ║
        ║                                      ║
        ║                                      ║
        ║           Yes   ▄     No    ▄        ║
        ║         ▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀        ║
        ╚══════════════════════════════════════╝
        )"));
}

// Each case ends with the catalogue as it began, so the cases can share one setup and their order
// does not matter.
TEST_F(RemoveWeedTest, AnythingButYesToTheConfirmationChangesNothing) {
    CatalogueExisting({"A.DWG", "B.DWG"});
    struct Case {
        const char* name;
        Keys answer;
    } cases[] = {
        {"No", Press({kbTab, kbEnter})},
        {"Alt-N", Press({AltKey('n')})},
        {"Esc", Press({kbEsc})},
        {"close box",
         [](THeadlessDriver& d) {
             // The box starts at column 20 of row 8, and its close mark begins two columns further
             // on.
             d.Click({20 + 2, 8});
         }},
    };
    for (const auto& c : cases) {
        Driver->Key(kbEnter);
        c.answer(*Driver);
        Driver->Key(kbF10);  // left in the script: no notice box took it
        RemoveDrawing();
        // One key left means RemoveDrawing returned straight after the answer, without opening the
        // notice.
        EXPECT_EQ(Driver->Remaining(), 1u) << c.name;
        // The second call reads the waiting F10 and then this Esc, which leaves the queue empty
        // for the next case.
        Driver->Key(kbEsc);
        RemoveDrawing();  // the F10 and Esc close a chooser
        EXPECT_FALSE(ShownAnywhere("is now deleted")) << c.name;
        EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "B.DWG"})) << c.name;
        EXPECT_FALSE(CatalogDirty) << c.name;
        EXPECT_EQ(SentCount(cmCountChanged), 0) << c.name;
    }
}

// Numbers go on from the highest one given, not from the entries that are left: with 2 removed and
// only 1 in the catalogue, the next is 3.
TEST_F(RemoveWeedTest, ARemovedNumberIsNotGivenAgainInTheRun) {
    CatalogueExisting({"A.DWG", "B.DWG"});
    // B.DWG must hold the highest number, or its removal would prove nothing about reuse.
    ASSERT_EQ(Drawings->At(1)->Number, 2);
    Driver->Key(kbEnd);
    Driver->Key(kbEnter);
    Driver->Key(kbEnter);
    Driver->Key(kbEnter);
    RemoveDrawing();
    ASSERT_EQ(Names(), std::vector<std::string>{"A.DWG"});
    EXPECT_EQ(Catalogue("C:\\DWG\\C.DWG")->Number, 3);
}

TEST_F(RemoveWeedTest, AnEmptyCatalogueOrNoChoiceEndsTheRemoval) {
    // With nothing catalogued no chooser opens to read this key, so it is still in the queue
    // afterwards.
    Driver->Key(kbEnter);
    RemoveDrawing();
    EXPECT_EQ(Driver->Remaining(), 1u);
}

TEST_F(RemoveWeedTest, TheWeedDialogAsksFirstAndNoEscOrEnterDoNothing) {
    CatalogueExisting({"A.DWG"});
    // An entry without a file, about which a pass would ask; with the changed size of A.DWG below,
    // any pass that ran would show.
    Catalogue("C:\\GONE\\B.DWG");
    CatalogDirty = false;
    MakeDrawingFile("DWG/A.DWG", 200);  // a refresh the weed would make
    // Enter belongs with the refusals because the focus starts on No.
    for (const uint16_t key : {kbEnter, kbEsc, AltKey('n')}) {
        Driver->Pause();
        Driver->Key(key);
        Driver->Key(kbF10);  // left in the script: no question box took it
        UpdateWeed();
        EXPECT_EQ(Driver->Remaining(), 1u) << key;
        // Ends the second dialog, which first reads the F10 left over, and so empties the queue
        // for the next key.
        Driver->Key(kbEsc);
        UpdateWeed();
        EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "B.DWG"})) << key;
        EXPECT_EQ(Drawings->At(0)->Size, 100) << key;
        EXPECT_FALSE(CatalogDirty) << key;
    }
    // The dialog at (20,4) of the desktop: its text, and No before Yes.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {20, 5, 60, 16}, R"(
        ╔═[■]══════ Update database ═══════════╗
        ║                                      ║
        ║  This option will update all the     ║
        ║  drawings in the database file, and  ║
        ║  delete those for which there is no  ║
        ║  corresponding file. Is this what    ║
        ║  you want?                           ║
        ║                                      ║
        ║       No    ▄             Yes   ▄    ║
        ║     ▀▀▀▀▀▀▀▀▀           ▀▀▀▀▀▀▀▀▀    ║
        ╚══════════════════════════════════════╝
        )"));
}

TEST_F(RemoveWeedTest, TheWeedRefreshesSizesAndDatesThatChanged) {
    CatalogueExisting({"SAME.DWG", "NEWER.DWG", "BIGGER.DWG"});
    Stamp("DWG/NEWER.DWG", 1995, 2, 1);
    // Making the file again also gives it the default date, so only its size differs from the
    // entry.
    MakeDrawingFile("DWG/BIGGER.DWG", 150);
    // No answers are needed, since every catalogued file exists and no question comes up.
    Weed({});
    const auto at = [&](const std::string& name) {
        return Drawings->FirstThat([&](const TDrawing& d) { return d.Name() == name; });
    };
    EXPECT_EQ(at("SAME.DWG")->Updated.Str(), "05/03/93");
    // Dates are shown day first: 1 February 1995 gives 01/02/95.
    EXPECT_EQ(at("NEWER.DWG")->Updated.Str(), "01/02/95");
    EXPECT_EQ(at("NEWER.DWG")->Size, 100);
    EXPECT_EQ(at("BIGGER.DWG")->Size, 150);
    EXPECT_EQ(at("BIGGER.DWG")->Updated.Str(), "05/03/93");
    for (const char* name : {"SAME.DWG", "NEWER.DWG", "BIGGER.DWG"})
        EXPECT_EQ(at(name)->Created.Str(), "05/03/93") << name;
    EXPECT_TRUE(CatalogDirty);
    // Refreshed entries make the catalogue dirty, but their number is the same, so no count change
    // is sent.
    EXPECT_EQ(SentCount(cmCountChanged), 0);
}

TEST_F(RemoveWeedTest, AWeedThatChangesNothingLeavesNoFileToWrite) {
    CatalogueExisting({"A.DWG", "B.DWG"});
    const auto before = StampOf("DWG/A.DWG");
    Weed({});
    EXPECT_FALSE(CatalogDirty);
    // With nothing dirty the save succeeds without creating the file.
    EXPECT_EQ(SaveCatalogue(false), "");
    EXPECT_FALSE(HostFileExists("vesk.dat"));
    EXPECT_EQ(StampOf("DWG/A.DWG"), before);
    EXPECT_EQ(SentCount(cmIdleRefresh), 2);  // one per entry looked at
}

TEST_F(RemoveWeedTest, EachMissingFileIsAskedAboutOnceInCatalogueOrder) {
    // A and D exist; B and C have gone, and E's whole directory.
    CatalogueExisting({"A.DWG", "D.DWG"});
    // These files exist while they are catalogued and are deleted afterwards, which leaves entries
    // without files.
    MakeDrawingFile("DWG/B.DWG", 1);
    MakeDrawingFile("DWG/C.DWG", 1);
    MakeDrawingFile("GONE/E.DWG", 1);
    Catalogue("C:\\DWG\\B.DWG");
    Catalogue("C:\\DWG\\C.DWG");
    Catalogue("C:\\GONE\\E.DWG");
    std::filesystem::remove(HostPath("DWG/B.DWG"));
    std::filesystem::remove(HostPath("DWG/C.DWG"));
    std::filesystem::remove_all(HostPath("GONE"));
    CatalogDirty = false;
    struct Case {
        const char* name;
        std::vector<uint16_t> answers;  // for B, C and E
        std::vector<std::string> left;
    } cases[] = {
        {"no, Esc, no",
         {kbTab, kbEnter, kbEsc, AltKey('n')},
         {"A.DWG", "B.DWG", "C.DWG", "D.DWG", "E.DWG"}},
        {"yes twice in a row, then no", {kbEnter, kbEnter, kbEsc}, {"A.DWG", "D.DWG", "E.DWG"}},
        {"yes to the missing directory", {kbEnter}, {"A.DWG", "D.DWG"}},
    };
    int removed = 0;
    // The cases work on one catalogue in turn, so their order matters: the second takes out B and
    // C, and the third is asked about E alone.
    for (const auto& c : cases) {
        Driver->Pause();
        Weed(c.answers);
        EXPECT_EQ(Driver->Remaining(), 0u) << c.name;
        EXPECT_EQ(Names(), c.left) << c.name;
        // Comes to 5 less the entries left: 0, then 2, then 3. It is a running total because
        // SentCount is never reset between cases, and one command is sent for each entry removed.
        removed += 5 - static_cast<int>(c.left.size()) - removed;
        EXPECT_EQ(SentCount(cmCountChanged), removed) << c.name;
        EXPECT_EQ(CatalogDirty, removed > 0) << c.name;
    }
    // The question as the user saw it (the pass's progress window is shown after it).
    Driver->Pause();
    Driver->Key(kbEsc);
    // E was removed by the last case, so it is catalogued again; false means that Esc kept it.
    EXPECT_FALSE(WeedOne(*Catalogue("C:\\GONE\\E.DWG")));
    EXPECT_TRUE(ShownAnywhere("C:\\GONE\\E.DWG no longer exists!"));
    EXPECT_TRUE(ShownAnywhere("you want to delete it from the"));
    EXPECT_TRUE(ShownAnywhere("database?"));
}

TEST_F(RemoveWeedTest, TheQuestionShowsTheWholeOfALongPath) {
    const std::string dir = "LONG-DIRECTORY-NAME/SECOND-LONG-DIRECTORY-NAME/THIRD";
    MakeDrawingFile(dir + "/PLAN.DWG", 1);
    std::string path = "C:\\" + dir + "\\PLAN.DWG";
    // Host paths are written with slashes and catalogued ones with backslashes, so the same
    // directory is needed in both forms.
    std::replace(path.begin(), path.end(), '/', '\\');
    // The path has 3 + 52 + 9 = 64 characters, more than the 38 columns inside the boxes drawn
    // above, so it must be wrapped or given a wider box.
    ASSERT_LE(path.size(), 79u);
    Catalogue(path);
    std::filesystem::remove(HostPath(dir + "/PLAN.DWG"));
    Driver->Pause();
    Driver->Key(kbEsc);
    EXPECT_FALSE(WeedOne(*Drawings->At(0)));
    EXPECT_TRUE(ShownAnywhere(path)) << path;
    EXPECT_TRUE(ShownAnywhere("database?"));
}

TEST_F(RemoveWeedTest, ALongPassShowsHowFarItHasGot) {
    std::vector<std::string> names;
    // Starting at 1000 keeps the numbers at four digits, so name order is number order and F1250X
    // comes 252nd of 501.
    for (int i = 0; i < 500; ++i)
        names.push_back("F" + std::to_string(1000 + i) + ".DWG");
    CatalogueExisting(names);
    // A missing file halfway: the question comes over the progress window.
    Catalogue("C:\\DWG\\F1250X.DWG");
    CatalogDirty = false;
    // Setup may have flushed the screen already, so only the difference from here on is judged.
    const int flushes = Driver->Flushes();
    Driver->Key(AltKey('y'));
    Driver->Pause();
    Driver->Key(kbEnter);
    UpdateWeed();
    EXPECT_EQ(Drawings->Count(), 500);
    // The progress window was shown on the way and last showed the whole count.
    EXPECT_GE(Driver->Flushes() - flushes, 50);
    EXPECT_LE(Driver->Flushes() - flushes, 150);
    // The total is the one from the start of the pass: it still says 501 although the removal has
    // left 500.
    EXPECT_TRUE(ShownAnywhere("Checked 501 of 501")) << ShownRow(10);
    // It is gone from the screen when the pass ends.
    for (int y = 0; y < 25; ++y)
        EXPECT_EQ(Row(y).find("Checked"), std::string::npos) << Row(y);
}

TEST_F(RemoveWeedTest, WeedOneRefreshesOrAsksForOneEntry) {
    CatalogueExisting({"A.DWG"});
    MakeDrawingFile("DWG/A.DWG", 300);
    // The result tells whether the entry was removed, so a refresh gives false even though the
    // size has changed.
    EXPECT_FALSE(WeedOne(*Drawings->At(0)));
    EXPECT_EQ(Drawings->At(0)->Size, 300);
    std::filesystem::remove(HostPath("DWG/A.DWG"));
    // In this question the focus starts on Yes, unlike in the weed dialog.
    Driver->Key(kbEnter);
    EXPECT_TRUE(WeedOne(*Drawings->At(0)));
    EXPECT_EQ(Drawings->Count(), 0);
}
