#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/file_picker.h"
#include "limits_fixture.h"
#include "program/commands.h"
#include "settings_store/settings_file.h"

namespace {

const std::string kClient = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25
const std::string kProduct = "Product-of-twenty-five-ch";
const std::string kSalesman = "Salesman-twenty-five-char";
const std::string kComments = "Comments of exactly forty characters ok.";
const std::string kName = "ABCDEFGH.DWG";  // 12

// A directory of DOS names that makes the full path of kName exactly length long.
std::string DirForPathOf(size_t length) {
    std::string dir = "C:";
    const size_t dirLength = length - 1 - kName.size();
    char part = 'A';
    while (dirLength - dir.size() >= 11)
        dir += "\\" + std::string(8, part++);
    const size_t rest = dirLength - dir.size() - 1;  // 1 to 9 characters
    if (rest == 9)
        dir += "\\" + std::string(5, part) + "." + std::string(3, part);
    else
        dir += "\\" + std::string(rest, part);
    return dir;
}

TStoredDrawing Longest(const std::string& dir) {
    TStoredDrawing d;
    d.Number = 65535;
    d.Name = kName;
    d.Dir = dir;
    d.Size = INT32_MAX;
    d.Created = "31/12/99";
    d.Updated = "31/12/99";
    d.Client = kClient;
    d.Product = kProduct;
    d.Salesman = kSalesman;
    d.Comments = kComments;
    d.Kind = 1;
    return d;
}

class LengthsTest : public LimitsTest {
  protected:
    bool AnyShotHolding(const std::string& text) const { return AnyShotHolds(text); }
};

}  // namespace

TEST(LengthsHelpers, DirectoriesMakeTheFullPathAsLongAsAsked) {
    for (size_t length : {40u, 64u, 65u, 79u})
        EXPECT_EQ(DirForPathOf(length).size() + 1 + kName.size(), length) << length;
}

TEST_F(LengthsTest, TheInformationBoxShowsTheLongestTextsWhole) {
    const std::string dir = DirForPathOf(79);
    WriteHostFile("vesk.dat", CatalogueBytes({Longest(dir)}));
    Start();
    Driver->Key(kbEnter);  // the chooser's only drawing
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Key(kbEsc);
    Command(cmDisplayDrawing);
    const int box = LastShotHolding("Last updated:");
    ASSERT_GE(box, 0) << LastShot();
    const std::string shot = ShotDump(box);
    for (const std::string& text :
         {kClient, kProduct, kSalesman, kComments, std::string("65535"), std::string("Block")})
        EXPECT_NE(shot.find(text), std::string::npos) << text << "\n" << shot;
    EXPECT_NE(shot.find("2147483647"), std::string::npos) << shot;
    // The title is cut at the frame: the path's beginning is shown.
    EXPECT_NE(shot.find(dir.substr(0, 40)), std::string::npos) << shot;
}

TEST_F(LengthsTest, ReportLinesAndEntriesHoldTheLongestTextsWhole) {
    const std::string dir = DirForPathOf(79);
    WriteHostFile("vesk.dat", CatalogueBytes({Longest(dir)}));
    Start();
    // Show by client on the screen, then to a file.
    ReportToScreen(cmShowByClient);
    const int report = LastShotHolding("Show by client");
    ASSERT_GE(report, 0) << LastShot();
    const std::string line = "65535 " + kClient + std::string(17, ' ') + kName;
    EXPECT_NE(ShotDump(report).find(line), std::string::npos) << ShotDump(report);

    Driver->Key(kbDown);
    Driver->Key(kbDown);
    Driver->Key(kbEnter);
    Driver->Key(kbEnter);
    Driver->Type("long.txt");
    Driver->Key(kbEnter);
    Command(cmShowByProduct);
    EXPECT_EQ(HostText("long.txt"), "---------- " + dir + "\\" + kName +
                                        " ----------\r\n"
                                        "\r\n"
                                        "Number:  65535   Block   Size: 2147483647 bytes\r\n"
                                        "Created:  31/12/99   Last updated: 31/12/99\r\n"
                                        "Client:   " +
                                        kClient + "\r\nProduct:  " + kProduct + "\r\nSalesman: " +
                                        kSalesman + "\r\n" + kComments + "\r\n\r\n\r\n\f\r\n");
}

// The default range ends at the last directory cut to the range's 25 characters, and takes in
// the longer directory it begins; so does a "To" typed past it.
TEST_F(LengthsTest, ALongDirectoryIsReportedWithTheDefaultRangeOrOneTypedPastIt) {
    const std::string dir = DirForPathOf(79);
    WriteHostFile("vesk.dat", CatalogueBytes({Longest(dir)}));
    Start();
    ReportToScreen(cmShowByDirectory);
    const int byDefault = LastShotHolding("Show by directory");
    ASSERT_GE(byDefault, 0) << LastShot();
    EXPECT_NE(ShotDump(byDefault).find("65535 " + dir.substr(0, 60)), std::string::npos)
        << ShotDump(byDefault);

    std::string past = dir.substr(0, 25);
    past.back() = static_cast<char>(past.back() + 1);
    Driver->Key(kbEnter);
    Driver->Key(kbTab);
    Driver->Key(kbEnd);
    Driver->Key(kbBack);
    Driver->Type(past.substr(24));
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEsc);
    Driver->Key(kbEsc);
    Command(cmShowByDirectory);
    const int report = LastShotHolding("Show by directory");
    ASSERT_GE(report, 0) << LastShot();
    EXPECT_NE(ShotDump(report).find("65535 " + dir.substr(0, 60)), std::string::npos)
        << ShotDump(report);
    // Enter on the line shows its drawing over the report.
    EXPECT_NE(ShotDump(LastShotHolding("Last updated:")).find(kComments), std::string::npos)
        << LastShot();
}

namespace {

// The host directory under drive C: for a DOS directory "C:\...".
std::string HostDirOf(const std::string& dosDir) {
    std::string host = dosDir.substr(3);
    for (char& c : host)
        if (c == '\\')
            c = '/';
    return host;
}

}  // namespace

// A directory of 71 characters: the list dialog (its width plus five columns) would be wider
// than the screen, and a chosen name can take the full path past 79 characters.
TEST_F(LengthsTest, TheFilePickerFitsAWideDirectoryOnTheScreenAndRefusesAPathOver79) {
    const std::string dir = DirForPathOf(84);
    ASSERT_EQ(dir.size(), 71u);
    WriteHostFile(HostDirOf(dir) + "/A.DWG", "a");
    WriteHostFile(HostDirOf(dir) + "/" + kName, "b");
    Start();
    Driver->Pause();
    Driver->Key(kbEnter);
    EXPECT_EQ(PickFile(dir + "\\*.DWG", ""), dir + "\\A.DWG");
    const int list = LastShotHolding("A.DWG");
    ASSERT_GE(list, 0) << LastShot();
    const std::string shot = ShotDump(list);
    EXPECT_NE(shot.find(kName), std::string::npos) << shot;
    EXPECT_NE(shot.find(dir.substr(0, 60)), std::string::npos) << shot;
    EXPECT_EQ(fs_->CurrentDir(), "C:\\");
    // The list dialog is made as wide as the screen, no wider.
    const std::string top = Driver->Shots[static_cast<size_t>(list)][2];
    EXPECT_EQ(top.front(), '\xC9') << shot;
    EXPECT_EQ(top.back(), '\xBB') << shot;

    // Cut to 79 characters the path would name another file: it is refused, and the user told.
    Driver->Key(kbDown);
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEnter);
    EXPECT_EQ(PickFile(dir + "\\*.DWG", ""), "");
    EXPECT_FALSE(Driver->RanDry());
    EXPECT_TRUE(AnyShotHolds("at most 79 characters")) << LastShot();
    EXPECT_EQ(fs_->CurrentDir(), "C:\\");
}

// The drawing dialog: the longest texts shown whole, and no more taken than each line holds.
TEST_F(LengthsTest, TheDrawingDialogShowsTheLongestTextsAndTakesNoMore) {
    const std::string dir = DirForPathOf(79);
    WriteHostFile("vesk.dat", CatalogueBytes({Longest(dir)}));
    Start();
    Driver->Pause();
    Driver->Key(kbEnter);  // the chooser's only drawing
    Driver->Pause();
    Driver->Key(kbEnd);
    Driver->Type("Z");  // past the client's 25 characters
    Driver->Key(kbTab), Driver->Key(kbTab), Driver->Key(kbTab);
    Driver->Key(kbEnd);
    Driver->Type("!");  // past the comments' 40
    Driver->Key(AltKey('O'));
    Command(cmEditDrawing);
    EXPECT_FALSE(Driver->RanDry());
    const int dialog = LastShotHolding("Comments");
    ASSERT_GE(dialog, 0) << LastShot();
    const std::string shot = ShotDump(dialog);
    for (const std::string& text : {kClient, kProduct, kSalesman, kComments})
        EXPECT_NE(shot.find(text), std::string::npos) << text << "\n" << shot;
    EXPECT_NE(shot.find(dir.substr(0, 40)), std::string::npos) << shot;
    // The chooser's 15 columns hold the longest DOS name.
    const int chooser = LastShotHolding("Choose");
    EXPECT_NE(ShotDump(chooser).find(kName), std::string::npos) << ShotDump(chooser);
    const TDrawing* d = Drawings()->At(0);
    EXPECT_EQ(d->Client(), kClient);
    EXPECT_EQ(d->Comments(), kComments);
    EXPECT_EQ(d->FullPath(), dir + "\\" + kName);
}

// A hand-off file may suggest a path longer than any kept: it is cut to 79 characters and only
// chooses which entry the picker focuses.
TEST_F(LengthsTest, AHandOffSuggestionPastTheLimitOnlyFocusesTheList) {
    const std::string dir = DirForPathOf(60);
    WriteHostFile(HostDirOf(dir) + "/A.DWG", "a");
    WriteHostFile(HostDirOf(dir) + "/B.DWG", "b");
    WriteHostFile("vesk.$$$", dir + "\\B.DWG" + std::string(100, 'X') + "\r\nsecond line\r\n");
    Start();
    Settings->AtPut(FileTypeSetting, dir + "\\*.DWG");
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Key(AltKey('O'));
    Command(cmAddDrawing);
    EXPECT_FALSE(Driver->RanDry());
    // B.DWGXXX... sorts after B.DWG and is not in the list: the last entry is focused.
    ASSERT_EQ(Drawings()->Count(), 1);
    EXPECT_EQ(Drawings()->At(0)->FullPath(), dir + "\\B.DWG");
}

TEST_F(LengthsTest, TheConfigurationDialogShowsTheLongestSettingsWhole) {
    const std::string fileType = "C:\\DRAWINGS\\CLIENTS\\ACMELTD\\ISSUE2\\*.DWG";  // 40
    const std::string program = "C:\\PROGRAMS\\ACAD\\ACAD.BAT /NOLOGO /SAFE1";     // 40
    const std::string printer = "LaserJet 4 Plus Dept";                            // 20
    ASSERT_EQ(fileType.size(), 40u);
    ASSERT_EQ(program.size(), 40u);
    WriteHostFile("vesk.cfg", SettingsFileBytes({fileType, program, printer, "65535"}));
    Start();
    Driver->Pause();
    Driver->Key(kbEnter);
    Command(cmConfigure);
    const int dialog = LastShotHolding("Set configuration");
    ASSERT_GE(dialog, 0) << LastShot();
    const std::string shot = ShotDump(dialog);
    for (const std::string& text : {fileType, program, printer, std::string("65535")})
        EXPECT_NE(shot.find(text), std::string::npos) << text << "\n" << shot;
    EXPECT_EQ(AutoSaveEvery, 65535);
    EXPECT_EQ(Settings->At(FileTypeSetting), fileType);
}
