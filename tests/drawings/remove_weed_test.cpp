#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "catalogue/catalogue_screen_fixture.h"
#include "drawings/drawing_dialog.h"
#include "drawings/drawings_menu.h"
#include "drawings/weed.h"
#include "program/commands.h"
#include "support/golden_screen.h"

namespace {

using Keys = std::function<void(THeadlessDriver&)>;

Keys Press(std::vector<uint16_t> keys) {
    return [keys](THeadlessDriver& d) {
        for (const uint16_t key : keys)
            d.Key(key);
    };
}

// The disk as a user whom permissions bind sees it: as root, the effective user is nobody for
// the scope (the real and saved user stay root, so the test can take root back).
class TAsPlainUser {
  public:
    TAsPlainUser() : changed_(geteuid() == 0 && seteuid(65534) == 0) {}
    ~TAsPlainUser() {
        if (changed_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    TAsPlainUser(const TAsPlainUser&) = delete;
    TAsPlainUser& operator=(const TAsPlainUser&) = delete;

  private:
    bool changed_;
};

}  // namespace

class RemoveWeedTest : public CatalogueScreenTest {
  protected:
    // Catalogued drawings whose files exist, in C:\DWG, from 1993.
    void CatalogueExisting(const std::vector<std::string>& names) {
        for (const auto& name : names) {
            MakeDrawingFile("DWG/" + name, 100);
            Catalogue("C:\\DWG\\" + name, "Acme");
        }
        TheCatalogue().ForgetChanges();
    }
    // Answers the weed dialog with yes, then each question with the keys given, each typed
    // once the pass waits for it (a key typed while the pass runs may stop it).
    void Weed(const std::vector<uint16_t>& answers) {
        Driver->Key(AltKey('y'));
        for (const uint16_t key : answers) {
            Driver->Pause();
            Driver->Key(key);
        }
        UpdateWeed();
    }
    std::string ShownScreen() const {
        std::string text;
        for (int y = 0; y < 25; ++y)
            text += ShownRow(y) + "\n";
        return text;
    }
    std::filesystem::file_time_type StampOf(const std::string& name) const {
        return std::filesystem::last_write_time(HostPath(name));
    }
};

TEST_F(RemoveWeedTest, RemovingAfterYesShowsTheNoticeAndTakesTheEntryOut) {
    CatalogueExisting({"A.DWG", "B.DWG"});
    Driver->Key(kbDown);
    Driver->Key(kbEnter);  // the chooser: B.DWG
    Driver->Pause();
    Driver->Key(kbEnter);  // yes: the focus starts on Yes
    Driver->Pause();
    Driver->Key(kbEnter);  // the notice's OK
    const auto before = StampOf("DWG/B.DWG");
    RemoveDrawing();

    EXPECT_EQ(Names(), std::vector<std::string>{"A.DWG"});
    EXPECT_TRUE(CatalogDirty());
    EXPECT_EQ(Told(TTold::CountChanged), 1);
    EXPECT_TRUE(ShownAnywhere("C:\\DWG\\B.DWG is now deleted"));
    // The file itself stays as it was.
    EXPECT_TRUE(HostFileExists("DWG/B.DWG"));
    EXPECT_EQ(StampOf("DWG/B.DWG"), before);
    EXPECT_EQ(ReadHostFile("DWG/B.DWG").size(), 100u);
}

// With an autosave after every change, each removal and a weed that refreshed entries are
// written at once, each with its change in it; a weed that changed nothing writes nothing.
TEST_F(RemoveWeedTest, RemovalsAndWeedsThatChangedEntriesCountTowardsTheAutosave) {
    CatalogueExisting({"A.DWG", "B.DWG"});
    AutoSaveEvery = 1;
    TheCatalogue().SetChangesSinceAutoSave(0);
    Weed({});
    EXPECT_FALSE(HostFileExists("vesk.dat"));

    Driver->Key(kbDown);
    Driver->Key(kbEnter);  // the chooser: B.DWG
    Driver->Key(kbEnter);  // yes
    Driver->Key(kbEnter);  // the notice
    RemoveDrawing();
    ASSERT_TRUE(HostFileExists("vesk.dat"));
    auto saved = ReadHostFile("vesk.dat");
    EXPECT_EQ(std::string(saved.begin(), saved.end()).find("B.DWG"), std::string::npos);
    EXPECT_EQ(ChangeCount(), 0);

    MakeDrawingFile("DWG/A.DWG", 150);
    Weed({});
    saved = ReadHostFile("vesk.dat");
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(std::string("\x96\x00\x00\x00", 4)),
              std::string::npos)
        << "the new size, 150";
    EXPECT_EQ(ChangeCount(), 0);
}

// A removal's automatic save finds that another session saved a drawing meanwhile, and puts the
// merged catalogue in place: the weed goes on after the entry it took out, as if nothing had
// moved, and never asks about the other's drawing, which it had passed.
TEST_F(RemoveWeedTest, AWeedWhoseSaveMergedGoesOnWithTheNextEntry) {
    CatalogueExisting({"A.DWG", "C.DWG", "E.DWG"});
    Catalogue("C:\\DWG\\B.DWG");
    Catalogue("C:\\DWG\\D.DWG");
    Restart();
    {
        TCatalogue other;
        const TCatalogueScope scope(other);
        EXPECT_TRUE(other.Load().Messages.empty());
        other.Drawings()->Insert(std::make_unique<TDrawing>(TDrawingData{}, "C:\\DWG\\AA.DWG"));
        EXPECT_EQ(other.Save(), "");
    }
    AutoSaveEvery = 1;
    Weed({AltKey('y'), kbEnter, AltKey('y')});  // B: yes, the merge's notice, D: yes
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "AA.DWG", "C.DWG", "E.DWG"}));
    EXPECT_EQ(Told(TTold::Replaced), 1);
    EXPECT_FALSE(CatalogDirty());
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "AA.DWG", "C.DWG", "E.DWG"}));
}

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
             d.Click({20 + 2, 8});
         }},
    };
    for (const auto& c : cases) {
        Driver->Key(kbEnter);
        c.answer(*Driver);
        Driver->Key(kbF10);  // left in the script: no notice box took it
        RemoveDrawing();
        EXPECT_EQ(Driver->Remaining(), 1u) << c.name;
        Driver->Key(kbEsc);
        RemoveDrawing();  // the F10 and Esc close a chooser
        EXPECT_FALSE(ShownAnywhere("is now deleted")) << c.name;
        EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "B.DWG"})) << c.name;
        EXPECT_FALSE(CatalogDirty()) << c.name;
        EXPECT_EQ(Told(TTold::CountChanged), 0) << c.name;
    }
}

TEST_F(RemoveWeedTest, ARemovedNumberIsNotGivenAgainInTheRun) {
    CatalogueExisting({"A.DWG", "B.DWG"});
    ASSERT_EQ(Drawings()->At(1)->Number, 2);
    Driver->Key(kbEnd);
    Driver->Key(kbEnter);
    Driver->Key(kbEnter);
    Driver->Key(kbEnter);
    RemoveDrawing();
    ASSERT_EQ(Names(), std::vector<std::string>{"A.DWG"});
    EXPECT_EQ(Catalogue("C:\\DWG\\C.DWG")->Number, 3);
}

TEST_F(RemoveWeedTest, AnEmptyCatalogueOrNoChoiceEndsTheRemoval) {
    Driver->Key(kbEnter);
    RemoveDrawing();
    EXPECT_EQ(Driver->Remaining(), 1u);
}

TEST_F(RemoveWeedTest, TheWeedDialogAsksFirstAndNoEscOrEnterDoNothing) {
    CatalogueExisting({"A.DWG"});
    Catalogue("C:\\GONE\\B.DWG");
    TheCatalogue().ForgetChanges();
    MakeDrawingFile("DWG/A.DWG", 200);  // a refresh the weed would make
    for (const uint16_t key : {kbEnter, kbEsc, AltKey('n')}) {
        Driver->Pause();
        Driver->Key(key);
        Driver->Key(kbF10);  // left in the script: no question box took it
        UpdateWeed();
        EXPECT_EQ(Driver->Remaining(), 1u) << key;
        Driver->Key(kbEsc);
        UpdateWeed();
        EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "B.DWG"})) << key;
        EXPECT_EQ(Drawings()->At(0)->Size, 100) << key;
        EXPECT_FALSE(CatalogDirty()) << key;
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
    MakeDrawingFile("DWG/BIGGER.DWG", 150);
    Weed({});
    const auto at = [&](const std::string& name) {
        return Drawings()->FirstThat([&](const TDrawing& d) { return d.Name() == name; });
    };
    EXPECT_EQ(at("SAME.DWG")->Updated.Str(), "05/03/93");
    EXPECT_EQ(at("NEWER.DWG")->Updated.Str(), "01/02/95");
    EXPECT_EQ(at("NEWER.DWG")->Size, 100);
    EXPECT_EQ(at("BIGGER.DWG")->Size, 150);
    EXPECT_EQ(at("BIGGER.DWG")->Updated.Str(), "05/03/93");
    for (const char* name : {"SAME.DWG", "NEWER.DWG", "BIGGER.DWG"})
        EXPECT_EQ(at(name)->Created.Str(), "05/03/93") << name;
    EXPECT_TRUE(CatalogDirty());
    EXPECT_EQ(Told(TTold::CountChanged), 0);
}

TEST_F(RemoveWeedTest, AWeedThatChangesNothingLeavesNoFileToWrite) {
    CatalogueExisting({"A.DWG", "B.DWG"});
    const auto before = StampOf("DWG/A.DWG");
    Weed({});
    EXPECT_FALSE(CatalogDirty());
    EXPECT_EQ(TheCatalogue().Save(), "");
    EXPECT_FALSE(HostFileExists("vesk.dat"));
    EXPECT_EQ(StampOf("DWG/A.DWG"), before);
    EXPECT_EQ(Told(TTold::WorkStep), 2);  // one per entry looked at
}

TEST_F(RemoveWeedTest, EachMissingFileIsAskedAboutOnceInCatalogueOrder) {
    // A and D exist; B and C have gone, and E's whole directory.
    CatalogueExisting({"A.DWG", "D.DWG"});
    MakeDrawingFile("DWG/B.DWG", 1);
    MakeDrawingFile("DWG/C.DWG", 1);
    MakeDrawingFile("GONE/E.DWG", 1);
    Catalogue("C:\\DWG\\B.DWG");
    Catalogue("C:\\DWG\\C.DWG");
    Catalogue("C:\\GONE\\E.DWG");
    std::filesystem::remove(HostPath("DWG/B.DWG"));
    std::filesystem::remove(HostPath("DWG/C.DWG"));
    std::filesystem::remove_all(HostPath("GONE"));
    TheCatalogue().ForgetChanges();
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
    for (const auto& c : cases) {
        Driver->Pause();
        Weed(c.answers);
        EXPECT_EQ(Driver->Remaining(), 0u) << c.name;
        EXPECT_EQ(Names(), c.left) << c.name;
        removed += 5 - static_cast<int>(c.left.size()) - removed;
        EXPECT_EQ(Told(TTold::CountChanged), removed) << c.name;
        EXPECT_EQ(CatalogDirty(), removed > 0) << c.name;
    }
    // The question as the user saw it (the pass's progress window is shown after it).
    Driver->Pause();
    Driver->Key(kbEsc);
    EXPECT_FALSE(WeedOne(*Catalogue("C:\\GONE\\E.DWG")));
    EXPECT_TRUE(ShownAnywhere("C:\\GONE\\E.DWG no longer exists!"));
    EXPECT_TRUE(ShownAnywhere("you want to delete it from the"));
    EXPECT_TRUE(ShownAnywhere("database?"));
}

TEST_F(RemoveWeedTest, TheQuestionShowsTheWholeOfALongPath) {
    const std::string dir = "LONG-DIRECTORY-NAME/SECOND-LONG-DIRECTORY-NAME/THIRD";
    MakeDrawingFile(dir + "/PLAN.DWG", 1);
    std::string path = "C:\\" + dir + "\\PLAN.DWG";
    std::replace(path.begin(), path.end(), '/', '\\');
    ASSERT_LE(path.size(), 79u);
    Catalogue(path);
    std::filesystem::remove(HostPath(dir + "/PLAN.DWG"));
    Driver->Pause();
    Driver->Key(kbEsc);
    EXPECT_FALSE(WeedOne(*Drawings()->At(0)));
    EXPECT_TRUE(ShownAnywhere(path)) << path;
    EXPECT_TRUE(ShownAnywhere("database?"));
}

TEST_F(RemoveWeedTest, ALongPassShowsHowFarItHasGot) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i)
        names.push_back("F" + std::to_string(1000 + i) + ".DWG");
    CatalogueExisting(names);
    // A missing file halfway: the question comes over the progress window.
    Catalogue("C:\\DWG\\F1250X.DWG");
    TheCatalogue().ForgetChanges();
    const int flushes = Driver->Flushes();
    Driver->Key(AltKey('y'));
    Driver->Pause();
    Driver->Key(kbEnter);
    UpdateWeed();
    EXPECT_EQ(Drawings()->Count(), 500);
    // The progress window was shown on the way and last showed the whole count.
    EXPECT_GE(Driver->Flushes() - flushes, 50);
    EXPECT_LE(Driver->Flushes() - flushes, 150);
    EXPECT_TRUE(ShownAnywhere("Checked 501 of 501")) << ShownScreen();
    // It is gone from the screen when the pass ends.
    for (int y = 0; y < 25; ++y)
        EXPECT_EQ(Row(y).find("Checked"), std::string::npos) << Row(y);
}

TEST_F(RemoveWeedTest, WeedOneRefreshesOrAsksForOneEntry) {
    CatalogueExisting({"A.DWG"});
    MakeDrawingFile("DWG/A.DWG", 300);
    EXPECT_FALSE(WeedOne(*Drawings()->At(0)));
    EXPECT_EQ(Drawings()->At(0)->Size, 300);
    std::filesystem::remove(HostPath("DWG/A.DWG"));
    Driver->Key(kbEnter);
    EXPECT_TRUE(WeedOne(*Drawings()->At(0)));
    EXPECT_EQ(Drawings()->Count(), 0);
}

TEST_F(RemoveWeedTest, FilesThatCannotBeLookedAtAreKeptAndToldOnce) {
    // A exists; B has gone; the two in SECRET are there but may not be looked at.
    CatalogueExisting({"A.DWG"});
    Catalogue("C:\\DWG\\B.DWG");
    for (const char* name : {"S1.DWG", "S2.DWG"}) {
        MakeDrawingFile(std::string("SECRET/") + name, 10);
        Catalogue(std::string("C:\\SECRET\\") + name);
    }
    TheCatalogue().ForgetChanges();
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(HostPath("SECRET").c_str(), 0), 0);
    {
        const TAsPlainUser plain;
        Weed({AltKey('n')});  // B only: the question is not asked about S1 and S2
    }
    chmod(HostPath("SECRET").c_str(), 0755);
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "B.DWG", "S1.DWG", "S2.DWG"}));
    EXPECT_FALSE(CatalogDirty());
    EXPECT_TRUE(ShownAnywhere("2 drawings could not be checked")) << ShownScreen();
    EXPECT_TRUE(ShownAnywhere("are kept: C:\\SECRET (access")) << ShownScreen();
}

TEST_F(RemoveWeedTest, ADriveThatIsNotThereIsToldOnceAndNothingOnItIsRemoved) {
    // D: is mapped to a directory that has gone, E: to an empty one (a disk not mounted), F:
    // to nothing at all; C:\DWG\GONE.DWG has really gone.
    const std::string other = root_.string() + "-other";
    dos::DriveMap drives;
    drives['C' - 'A'] = root_.string();
    drives['D' - 'A'] = other + "/d";
    drives['E' - 'A'] = other + "/e";
    drives['F' - 'A'] = other + "/f";
    for (const char* dir : {"/d/PLANS", "/e/PLANS", "/f"})
        std::filesystem::create_directories(other + dir);
    dos::FileSystem fs(drives, 'C');
    const dos::InstanceScope scope(fs);
    CatalogueExisting({"A.DWG"});
    Catalogue("C:\\DWG\\GONE.DWG");
    for (const char* path : {"D:\\PLANS\\P1.DWG", "D:\\PLANS\\P2.DWG", "D:\\P3.DWG",
                             "E:\\PLANS\\P4.DWG", "F:\\P5.DWG"})
        Catalogue(path);
    std::filesystem::remove_all(other + "/d");
    std::filesystem::remove_all(other + "/e/PLANS");
    std::filesystem::remove_all(other + "/f");
    TheCatalogue().ForgetChanges();
    Weed({kbEnter});  // yes to GONE.DWG, the old question's answer
    std::filesystem::remove_all(other);
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "P1.DWG", "P2.DWG", "P3.DWG", "P4.DWG",
                                                 "P5.DWG"}));
    EXPECT_TRUE(ShownAnywhere("5 drawings could not be checked")) << ShownScreen();
    EXPECT_TRUE(ShownAnywhere("kept: D: (the drive is not there); E:")) << ShownScreen();
    EXPECT_TRUE(ShownAnywhere("(the drive is empty: is it mounted?);")) << ShownScreen();
    EXPECT_TRUE(ShownAnywhere("F: (the drive is not there).")) << ShownScreen();
}

TEST_F(RemoveWeedTest, ADirectoryGoneAsAWholeIsAskedAboutOnceAndEnterKeepsIt) {
    CatalogueExisting({"A.DWG"});
    for (const char* path : {"C:\\OLD\\O1.DWG", "C:\\OLD\\O2.DWG", "C:\\old\\SUB\\O3.DWG"})
        Catalogue(path);
    TheCatalogue().ForgetChanges();
    // The question as the user sees it, asked for the first of them; Enter answers no.
    Driver->Pause();
    Driver->Key(kbEnter);
    EXPECT_FALSE(WeedOne(*Drawings()->At(1)));
    EXPECT_EQ(Drawings()->Count(), 4);
    EXPECT_TRUE(ShownAnywhere("C:\\OLD no longer exists! Do you")) << ShownScreen();
    EXPECT_TRUE(ShownAnywhere("want to delete its 3 drawings from")) << ShownScreen();
    struct Case {
        const char* what;
        uint16_t answer;
        std::vector<std::string> left;
    } cases[] = {
        {"Enter answers no", kbEnter, {"A.DWG", "O1.DWG", "O2.DWG", "O3.DWG"}},
        {"Esc answers no", kbEsc, {"A.DWG", "O1.DWG", "O2.DWG", "O3.DWG"}},
        {"yes takes out all three", AltKey('y'), {"A.DWG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Weed({c.answer});
        EXPECT_EQ(Driver->Remaining(), 0u);
        EXPECT_EQ(Names(), c.left);
    }
    EXPECT_EQ(Told(TTold::CountChanged), 3);
    // One entry's step asks the same, and yes takes out the directory's others with it.
    for (const char* path : {"C:\\OLD\\O1.DWG", "C:\\OLD\\O2.DWG", "C:\\old\\SUB\\O3.DWG"})
        Catalogue(path);
    Driver->Key(AltKey('y'));
    EXPECT_TRUE(WeedOne(*Drawings()->At(2)));
    EXPECT_EQ(Names(), std::vector<std::string>{"A.DWG"});
}

TEST_F(RemoveWeedTest, EscDuringThePassStopsItAndKeepsWhatWasDone) {
    // A and C grew; B and D have gone.
    CatalogueExisting({"A.DWG", "C.DWG"});
    Catalogue("C:\\DWG\\B.DWG");
    Catalogue("C:\\DWG\\D.DWG");
    MakeDrawingFile("DWG/A.DWG", 200);
    MakeDrawingFile("DWG/C.DWG", 300);
    TheCatalogue().ForgetChanges();
    Driver->Key(AltKey('y'));
    Driver->Pause();
    Driver->Key(AltKey('y'));  // B: yes
    Driver->Key(kbEsc);        // typed while the pass goes on
    UpdateWeed();
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.DWG", "C.DWG", "D.DWG"}));
    const auto at = [&](const std::string& name) {
        return Drawings()->FirstThat([&](const TDrawing& d) { return d.Name() == name; });
    };
    EXPECT_EQ(at("A.DWG")->Size, 200);
    EXPECT_EQ(at("C.DWG")->Size, 100);  // not reached
    EXPECT_TRUE(CatalogDirty());
    EXPECT_TRUE(ShownAnywhere("stopped after 2 of 4")) << ShownScreen();
}

TEST_F(RemoveWeedTest, EntriesInDosCapitalsFindTheirLowerCaseFiles) {
    MakeDrawingFile("plans/house.dwg", 10);
    MakeDrawingFile("Drawings/Sub/Roof.Dwg", 20);
    Catalogue("C:\\PLANS\\HOUSE.DWG");
    Catalogue("C:\\DRAWINGS\\SUB\\ROOF.DWG");
    MakeDrawingFile("plans/house.dwg", 11);
    MakeDrawingFile("Drawings/Sub/Roof.Dwg", 21);
    Weed({});
    EXPECT_EQ(Driver->Remaining(), 0u);
    ASSERT_EQ(Names(), (std::vector<std::string>{"HOUSE.DWG", "ROOF.DWG"}));
    EXPECT_EQ(Drawings()->At(0)->Size, 11);
    EXPECT_EQ(Drawings()->At(1)->Size, 21);
    EXPECT_EQ(Drawings()->At(1)->Dir(), "C:\\DRAWINGS\\SUB");
}

// A share mounted below a drive's root and not mounted now leaves its directory there, empty:
// its drawings are asked about once, as a directory that has gone, and Enter keeps them.
TEST_F(RemoveWeedTest, ADirectoryThatHoldsNoneOfItsDrawingsIsAskedAboutAsAWhole) {
    struct Case {
        const char* what;
        uint16_t answer;
        std::vector<std::string> left;
    } cases[] = {
        {"Enter answers no", kbEnter, {"A.DWG", "B0.DWG", "P1.DWG", "P2.DWG"}},
        {"Esc answers no", kbEsc, {"A.DWG", "B0.DWG", "P1.DWG", "P2.DWG"}},
        {"yes takes out all three", AltKey('y'), {"A.DWG"}},
    };
    const TShotDriver& shots = RecordScreens();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawings()->FreeAll();
        CatalogueExisting({"A.DWG"});
        // B0's directory has gone with the share; P1 and P2 should be in the share's own.
        for (const char* path :
             {"C:\\SHARE\\JOBS\\B0.DWG", "C:\\SHARE\\P1.DWG", "C:\\SHARE\\P2.DWG"})
            Catalogue(path);
        std::filesystem::create_directories(HostPath("SHARE"));
        TheCatalogue().ForgetChanges();
        Weed({c.answer});
        EXPECT_EQ(Driver->Remaining(), 0u) << "one question only";
        EXPECT_EQ(Names(), c.left);
        EXPECT_TRUE(shots.EverShown("C:\\SHARE holds none of its 3"));
        EXPECT_TRUE(shots.EverShown("not mounted?"));
    }
    // A directory that still holds one of its drawings is not hollow: the others are asked about
    // one by one, as ever.
    Drawings()->FreeAll();
    MakeDrawingFile("SHARE/P1.DWG", 5);
    for (const char* path : {"C:\\SHARE\\P1.DWG", "C:\\SHARE\\P2.DWG", "C:\\SHARE\\P3.DWG"})
        Catalogue(path);
    Weed({AltKey('n'), AltKey('n')});
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_TRUE(shots.EverShown("C:\\SHARE\\P3.DWG no longer exists!"));
}

TEST_F(RemoveWeedTest, AWeedThatFindsNothingToChangeSaysSo) {
    TShotDriver& shots = RecordScreens();
    Weed({});
    EXPECT_TRUE(shots.EverShown("The catalogue holds no drawings"));
    CatalogueExisting({"A.DWG", "B.DWG"});
    Weed({});
    EXPECT_FALSE(CatalogDirty());
    EXPECT_TRUE(shots.EverShown("All 2 drawings were checked")) << ScreenText(shots.Shots.back());
    EXPECT_TRUE(shots.EverShown("nothing was changed."));
    // A pass that changed something, or asked, says nothing more.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "refreshed" : "asked");
        if (i == 0)
            MakeDrawingFile("DWG/A.DWG", 150);
        else
            std::filesystem::remove(HostPath("DWG/B.DWG"));
        shots.Shots.clear();
        Weed(i == 0 ? std::vector<uint16_t>{} : std::vector<uint16_t>{AltKey('n')});
        EXPECT_FALSE(shots.EverShown("were checked"));
    }
}

TEST_F(RemoveWeedTest, NamesThatDifferOnlyInCaseAreEachTheirOwnFile) {
    // Two files in one folder, spelt apart by case; each entry refreshes from its own.
    MakeDrawingFile("DWG/A.DWG", 100);
    MakeDrawingFile("DWG/a.dwg", 200);
    Catalogue("C:\\DWG\\A.DWG");
    Catalogue("C:\\DWG\\a.dwg");
    MakeDrawingFile("DWG/A.DWG", 101);
    MakeDrawingFile("DWG/a.dwg", 201);
    Weed({});
    ASSERT_EQ(Names(), (std::vector<std::string>{"A.DWG", "a.dwg"}));
    EXPECT_EQ(Drawings()->At(0)->Size, 101);
    EXPECT_EQ(Drawings()->At(1)->Size, 201);
    // A.DWG gone: a.dwg is not taken for it.
    std::filesystem::remove(HostPath("DWG/A.DWG"));
    const TShotDriver& shots = RecordScreens();
    Weed({AltKey('y')});
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_TRUE(shots.EverShown("C:\\DWG\\A.DWG no longer exists!"));
    ASSERT_EQ(Names(), std::vector<std::string>{"a.dwg"});
    EXPECT_EQ(Drawings()->At(0)->Size, 201);
}
