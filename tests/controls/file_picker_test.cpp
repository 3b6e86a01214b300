#include <stdlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/file_picker.h"
#include "controls_fixture.h"
#include "platform/dos/file_system.h"
#include "platform/tv/collection.h"
#include "support/golden_screen.h"
#include "support/temp_dir.h"

namespace {

// A headless program with two temporary directories as drives C: and D:, starting in C:\.
class FilePickerTest : public ControlsTest {
  protected:
    FilePickerTest() {
        dos::DriveMap drives;
        drives['C' - 'A'] = c_.string();
        drives['D' - 'A'] = d_.string();
        fs_ = std::make_unique<dos::FileSystem>(drives, 'C');
        scope_ = std::make_unique<dos::InstanceScope>(*fs_);
    }
    ~FilePickerTest() override { scope_.reset(); }

    // Host files and directories (a name ending with / is a directory) below a drive's root.
    void Make(const std::filesystem::path& root, const std::vector<std::string>& names) const {
        for (const auto& name : names) {
            if (name.back() == '/') {
                std::filesystem::create_directories(root / name);
            } else {
                std::filesystem::create_directories((root / name).parent_path());
                std::ofstream(root / name) << "x";
            }
        }
    }
    void MakeC(const std::vector<std::string>& names) const { Make(c_, names); }

    // Picks with the keys given (Enter when none), reading the list while it is open.
    std::string Pick(const std::string& pattern, const std::string& suggestion = "",
                     std::vector<uint16_t> keys = {kbEnter}) {
        Driver->Pause();
        for (const uint16_t key : keys)
            Driver->Key(key);
        return PickFile(pattern, suggestion);
    }
    std::string Dir() const { return fs_->CurrentDir(); }

    const TTempDir cDir_{"vesk-pick-c"};
    const TTempDir dDir_{"vesk-pick-d"};
    const std::filesystem::path c_ = cDir_.Path();
    const std::filesystem::path d_ = dDir_.Path();
    std::unique_ptr<dos::FileSystem> fs_;
    std::unique_ptr<dos::InstanceScope> scope_;
};

constexpr char kFrameTopLeft = '\xC9';
constexpr char kFrameTopRight = '\xBB';

}  // namespace

TEST_F(FilePickerTest, PatternWithoutDirectoryListsTheCurrentOneSorted) {
    MakeC({"WORK/FOO.DWG", "WORK/BAR.DWG", "WORK/NOTES.TXT"});
    ASSERT_EQ(fs_->ChDir("C:\\WORK"), dos::Error::None);
    EXPECT_EQ(Pick("*.dwg"), "C:\\WORK\\BAR.DWG");
    // An untitled dialog 20 columns wide from column 2, the names in byte order.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {2, 2, 22, 6}, R"(
        ╔═[■]══════════════╗
        ║ BAR.DWG         ▲║
        ║ FOO.DWG         ■║
        ╚══════════════════╝
        )"));
    EXPECT_EQ(Dir(), "C:\\WORK");
}

TEST_F(FilePickerTest, ResultsForPatternsWithAndWithoutADirectory) {
    MakeC({"X.DWG", "dwg/FOO.DWG", "dwg/BAR.DWG", "WORK/"});
    struct Case {
        const char* start;  // the current directory
        const char* pattern;
        std::string result;
        std::string title;  // on the dialog's top row
    } cases[] = {
        {"C:\\", "*.dwg", "C:\\X.DWG", ""},
        {"C:\\WORK", "c:\\*.dwg", "c:\\X.DWG", "c:"},
        {"C:\\WORK", "c:*.dwg", "C:\\WORK\\", ""},  // nothing matches in C:\WORK
        {"C:\\", "c:\\dwg\\*.dwg", "c:\\dwg\\BAR.DWG", "c:\\dwg"},
        {"C:\\", "dwg\\*.dwg", "dwg\\BAR.DWG", "dwg"},
        {"C:\\WORK", "..\\*.dwg", "..\\X.DWG", ".."},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(fs_->ChDir(c.start), dos::Error::None);
        const std::string result = Pick(c.pattern);
        if (c.result.back() == '\\') {
            EXPECT_EQ(result, "") << c.pattern;
        } else {
            EXPECT_EQ(result, c.result) << c.pattern;
            if (!c.title.empty()) {
                EXPECT_NE(Shown(2, 2, 20).find(" " + c.title + " "), std::string::npos)
                    << c.pattern << ShownRow(2);
            }
        }
        EXPECT_EQ(Dir(), c.start) << c.pattern;
    }
}

TEST_F(FilePickerTest, AnotherDrivesPatternLeavesTheCurrentDriveAndDirectory) {
    MakeC({"WORK/"});
    Make(d_, {"dwg/PLAN.DWG"});
    ASSERT_EQ(fs_->ChDir("C:\\WORK"), dos::Error::None);
    EXPECT_EQ(Pick("d:\\dwg\\*.dwg"), "d:\\dwg\\PLAN.DWG");
    EXPECT_EQ(fs_->CurrentDrive(), 'C');
    EXPECT_EQ(Dir(), "C:\\WORK");
    // Only the current drive's directory is put back; D:'s own stays where the pattern led.
    std::string dDir;
    ASSERT_EQ(fs_->GetDir('D', dDir), dos::Error::None);
    EXPECT_EQ(dDir, "D:\\dwg");
}

TEST_F(FilePickerTest, ADriveLetterBeforeTheMaskListsThatDrivesCurrentDirectory) {
    Make(d_, {"dwg/PLAN.DWG"});
    ASSERT_EQ(fs_->ChDir("D:\\dwg"), dos::Error::None);
    ASSERT_EQ(fs_->ChDir("C:\\"), dos::Error::None);
    EXPECT_EQ(Pick("d:*.dwg"), "D:\\dwg\\PLAN.DWG");
    EXPECT_EQ(Dir(), "C:\\");
}

TEST_F(FilePickerTest, SuggestionFocusesItsFileWhateverItsLetterCase) {
    MakeC({"DWG/AAA.DWG", "DWG/FOO.DWG", "DWG/ZZZ.DWG"});
    struct Case {
        const char* suggestion;
        std::string result;
    } cases[] = {
        {"C:\\DWG\\FOO.DWG", "c:\\dwg\\FOO.DWG"},
        {"c:\\dwg\\foo.dwg", "c:\\dwg\\FOO.DWG"},    // another letter case: the same file
        {"C:\\DWG\\BBB.DWG", "c:\\dwg\\FOO.DWG"},    // absent: the first that sorts after it
        {"C:\\DWG\\ZZZZ.DWG", "c:\\dwg\\ZZZ.DWG"},   // after them all: the last
        {"C:\\OTHER\\FOO.DWG", "c:\\dwg\\AAA.DWG"},  // another directory
        {"FOO.DWG", "c:\\dwg\\AAA.DWG"},             // no directory
        {"", "c:\\dwg\\AAA.DWG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pick("c:\\dwg\\*.dwg", c.suggestion), c.result) << c.suggestion;
}

TEST_F(FilePickerTest, SuggestionInADrivesRootFocusesItsFile) {
    // The root is "C:\\" as the current directory but "C:" before the name of a path in it.
    MakeC({"AAA.DWG", "FOO.DWG", "ZZZ.DWG"});
    EXPECT_EQ(Pick("c:\\*.dwg", "C:\\FOO.DWG"), "c:\\FOO.DWG");
    EXPECT_EQ(Pick("*.dwg", "c:\\zzz.dwg"), "C:\\ZZZ.DWG");
}

TEST_F(FilePickerTest, SuggestionInDosCapitalsFindsTheFileTheHostSpellsInLowerCase) {
    // An old catalogue's hand-off path in capitals; the host spells directory and file in
    // lower case, and the system reports the directory that way (C:\dwg).
    MakeC({"dwg/aaa.dwg", "dwg/foo.dwg", "dwg/Zed.dwg"});
    struct Case {
        const char* suggestion;
        std::string result;
    } cases[] = {
        {"C:\\DWG\\FOO.DWG", "c:\\dwg\\foo.dwg"},
        {"C:\\dwg\\FOO.DWG", "c:\\dwg\\foo.dwg"},
        {"C:\\DWG\\ZED.DWG", "c:\\dwg\\Zed.dwg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pick("c:\\dwg\\*.dwg", c.suggestion), c.result) << c.suggestion;
}

TEST_F(FilePickerTest, MoreMatchesThanAListHoldsAreToldAndTheFirstByNameListed) {
    const std::filesystem::path dir = c_ / "HUGE";
    std::filesystem::create_directories(dir);
    const int files = MaxCollectionSize + 3;
    for (int i = 0; i < files; ++i) {
        const int fd = open((dir / ("F" + std::to_string(100000 + i) + ".DWG")).c_str(),
                            O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    Driver->Pause();
    Driver->Key(kbEnter);  // the notice
    Driver->Pause();
    Driver->Key(kbEnd);
    Driver->Key(kbEnter);
    EXPECT_EQ(PickFile("c:\\huge\\*.dwg", ""),
              "c:\\huge\\F" + std::to_string(100000 + MaxCollectionSize - 1) + ".DWG");
    EXPECT_EQ(Driver->Remaining(), 0u);
    // The notice as it was shown: the list's Esc follows at once, so the screen is not shown
    // again after it.
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Key(kbEsc);
    EXPECT_EQ(PickFile("c:\\huge\\*.dwg", ""), "");
    EXPECT_TRUE(ScreenContains(Driver->Flushed(), "16383 entries match c:\\huge\\*.dwg;"))
        << ShownRow(10);
    EXPECT_TRUE(ScreenContains(Driver->Flushed(), "the list can show the first 16380"))
        << ShownRow(11);
}

TEST_F(FilePickerTest, ListsSubdirectoriesAndReadOnlyFilesButNeverDotEntries) {
    MakeC({"SUB/OLD.DWG/", "SUB/RO.DWG", "SUB/.HIDDEN.DWG", "SUB/A.DWG"});
    std::filesystem::permissions(c_ / "SUB/RO.DWG", std::filesystem::perms::owner_read);
    ASSERT_EQ(fs_->ChDir("C:\\SUB"), dos::Error::None);
    EXPECT_EQ(Pick("*.*", "", {kbEsc}), "");
    EXPECT_EQ(Shown(4, 3, 5), "A.DWG");
    EXPECT_EQ(Shown(4, 4, 7), "OLD.DWG");
    EXPECT_EQ(Shown(4, 5, 6), "RO.DWG");
    // Three entries: a dialog four rows high; ".", ".." and the dot file are not listed.
    EXPECT_EQ(Shown(2, 6, 1), "\xC8") << ShownRow(6);
    for (int y = 2; y < 8; ++y)
        EXPECT_EQ(ShownRow(y).find(" ."), ShownRow(y).find(" ..  ")) << ShownRow(y);
    EXPECT_EQ(Pick("*.*", "", {kbEnd, kbEnter}), "C:\\SUB\\RO.DWG");
}

TEST_F(FilePickerTest, ListsEveryOneOfManyEntries) {
    std::vector<std::string> names;
    for (int i = 0; i < 75; ++i)
        names.push_back("MANY/F" + std::to_string(100 + i) + ".DWG");
    MakeC(names);
    EXPECT_EQ(Pick("c:\\many\\*.dwg", "", {kbEnd, kbEnter}), "c:\\many\\F174.DWG");
}

TEST_F(FilePickerTest, NothingMatchingIsToldAndCancellingGivesNothing) {
    MakeC({"EMPTY/", "ONE/A.DWG"});
    // No list: a box names the directory looked in and the pattern, and takes one key.
    struct Case {
        const char* pattern;
        const char* told;
    } cases[] = {
        {"c:\\empty\\*.dwg", "No file in C:\\EMPTY matches *.dwg."},
        {"*.XYZ", "No file in C:\\ matches *.XYZ."},
    };
    for (const Case& c : cases) {
        Driver->Pause();
        Driver->Key(kbEsc);
        EXPECT_EQ(PickFile(c.pattern, ""), "") << c.pattern;
        const std::string box = BoxWords(Driver->Flushed());
        EXPECT_NE(box.find(c.told), std::string::npos) << c.pattern << "\n" << box;
        EXPECT_NE(box.find("Add many drawings"), std::string::npos) << box;
        EXPECT_EQ(Driver->Remaining(), 0u) << c.pattern;
        EXPECT_FALSE(Driver->RanDry()) << c.pattern << ": a list or a second box asked for more";
        EXPECT_EQ(Dir(), "C:\\");
    }
    Driver->Key(kbDown);
    Driver->Key(kbEsc);
    // The same keys in a list: Esc cancels.
    EXPECT_EQ(PickFile("c:\\one\\*.dwg", ""), "");
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_EQ(Dir(), "C:\\");
    // The close box, at the third column of the dialog's frame.
    Driver->Click({2 + 2, 2});
    Driver->Key(kbEnter);  // would choose, had the click not closed the list
    EXPECT_EQ(PickFile("c:\\one\\*.dwg", ""), "");
    EXPECT_EQ(Driver->Remaining(), 1u);
}

TEST_F(FilePickerTest, ADirectoryThatCannotBeEnteredIsToldAndChangesNothing) {
    MakeC({"WORK/", "A.DWG"});
    ASSERT_EQ(fs_->ChDir("C:\\WORK"), dos::Error::None);
    for (const char* pattern : {"c:\\missing\\*.dwg", "q:\\*.dwg", "\\*.dwg", "c:\\a.dwg\\*.*"}) {
        Driver->Pause();
        Driver->Key(kbEnter);  // closes the message box
        EXPECT_EQ(PickFile(pattern, ""), "") << pattern;
        EXPECT_TRUE(ShownAnywhere("Warning")) << pattern;
        EXPECT_TRUE(ShownAnywhere("Cannot list the directory of")) << pattern;
        EXPECT_EQ(Driver->Remaining(), 0u) << pattern;
        EXPECT_EQ(fs_->CurrentDrive(), 'C') << pattern;
        EXPECT_EQ(Dir(), "C:\\WORK") << pattern;
    }
}

TEST_F(FilePickerTest, AListWiderThanTheDesktopIsFittedToIt) {
    const std::string deep = "DIRECTORY-WITH-A-LONG-NAME/ANOTHER-ONE-JUST-AS-LONG/AND-A-THIRD-ONE";
    MakeC({deep + "/PLAN.DWG"});
    std::string dir = "c:\\" + deep;
    std::replace(dir.begin(), dir.end(), '/', '\\');
    ASSERT_GT(dir.size(), 68u);
    EXPECT_EQ(Pick(dir + "\\*.dwg"), dir + "\\PLAN.DWG");
    EXPECT_EQ(Shown(0, 2, 1), std::string(1, kFrameTopLeft)) << ShownRow(2);
    EXPECT_EQ(Shown(79, 2, 1), std::string(1, kFrameTopRight)) << ShownRow(2);
    EXPECT_EQ(Shown(2, 3, 8), "PLAN.DWG");
}

TEST_F(FilePickerTest, APathTooLongToKeepIsRefusedAndADeepDirectoryIsCurrentAgain) {
    const std::string deep =
        "A-DIRECTORY-NAME-OF-SOME-LENGTH/ANOTHER-ONE-OF-THE-SAME-LENGTH/"
        "AND-A-THIRD-ONE-FOR-GOOD-MEASURE";
    MakeC({deep + "/A-LONG-DRAWING-NAME.DWG"});
    std::string dir = "C:\\" + deep;
    std::replace(dir.begin(), dir.end(), '/', '\\');
    ASSERT_GT(dir.size(), 79u);
    ASSERT_EQ(fs_->ChDir(dir), dos::Error::None);
    Driver->Key(kbEnter);  // the list
    Driver->Pause();
    Driver->Key(kbEnter);  // the message
    EXPECT_EQ(PickFile("*.dwg", ""), "");
    EXPECT_TRUE(ShownAnywhere("A-LONG-DRAWING-NAME.DWG cannot be taken")) << ShownRow(10);
    EXPECT_TRUE(ShownAnywhere("79 characters")) << ShownRow(11);
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_EQ(Dir(), dir);
}
