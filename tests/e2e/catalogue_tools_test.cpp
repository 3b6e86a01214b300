/*
 * Checks the commands that work on a whole catalogue: adding a directory tree, finding, exporting
 * to CSV and jumping to a name by typing, together with the separate export tool. The fixture
 * prepares two drawings and a text file and starts vesk on them; a test then drives the screen,
 * quits, and compares vesk.dat byte for byte with an earlier copy or with encoded records. The
 * tool runs as a process of its own on the same directory, so its output can be held against what
 * vesk wrote.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {

// A drawing file of size bytes, dated 5 March 1993 at noon local time.
void MakeDrawing(const std::filesystem::path& path, size_t size) {
    WriteFile(path, std::string(size, 'x'));
    // Years count from 1900 and months from 0, so 93 and 2 mean March 1993. An tm_isdst of -1 lets
    // mktime work out summer time itself. The times must be set after the write above, which would
    // otherwise leave today's date on the file.
    std::tm tm{};
    tm.tm_year = 93, tm.tm_mon = 2, tm.tm_mday = 5, tm.tm_hour = 12, tm.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct TToolRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The arguments go to the shell unquoted, so one string can carry an option and a path, as in
// "--json /dir"; a path with a space would be split. The output files go to scratch, apart from
// the catalogue's directory, and each run overwrites those of the run before.
TToolRun RunExport(const TTempDir& scratch, const std::string& arguments) {
    const auto out = scratch.Path() / "out", err = scratch.Path() / "err";
    const std::string command = std::string(VESK_EXPORT_BINARY) + " " + arguments + " >" +
                                out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
    // and WEXITSTATUS turns it back into 2.
    return {WEXITSTATUS(status), FileText(out), FileText(err)};
}

class CatalogueToolsEndToEnd : public ::testing::Test {
  protected:
    // A skip or a fatal failure in here keeps the test body from running, so the tests can use
    // vesk_ without checking it.
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
        MakeDrawing(dir_.Path() / "A.DWG", 100);
        MakeDrawing(dir_.Path() / "SUB" / "B.DWG", 200);
        WriteFile(dir_.Path() / "NOTES.TXT", "not a drawing");
        vesk_ = StartVesk(dir_);
        ASSERT_TRUE(vesk_->WaitForText("0 drawings")) << vesk_->Screen();
    }

    // Drawings > Add many drawings, from C:\ with its subdirectories.
    void AddMany() {
        // Returns as soon as Enter is sent, without waiting for the scan. The caller has to wait
        // for a line of the summary before it sends more keys or reads the catalogue.
        vesk_->SendKeys("M-d");
        ASSERT_TRUE(vesk_->WaitForText("Add many drawings")) << vesk_->Screen();
        vesk_->SendKeys("m");
        ASSERT_TRUE(vesk_->WaitForText("With its subdirectories")) << vesk_->Screen();
        vesk_->SendKeys("M-s");
        vesk_->SendKeys("Enter");
    }
    void Quit() {
        vesk_->SendKeys("M-x");
        ASSERT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();
    }
    std::filesystem::path Catalogue() const { return dir_.Path() / "vesk.dat"; }

    // Declared before vesk_ and therefore destroyed after it: the session object goes first, while
    // its directory still exists.
    TTempDir dir_;
    std::unique_ptr<TmuxSession> vesk_;
};

}  // namespace

// Three drawings are met and the counts add up to three: two added, one refused, none already
// known. SUB\A.DWG is refused for its name alone, although its directory and size differ from
// those of the A.DWG in C:. The text file appears in no count.
TEST_F(CatalogueToolsEndToEnd, AFolderTreeIsAddedInOnePassAndSavedAtOnce) {
    MakeDrawing(dir_.Path() / "SUB" / "A.DWG", 300);  // a name the catalogue holds from C:
    AddMany();
    ASSERT_TRUE(vesk_->WaitForText("Refused: 1")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("Added: 2")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("Already in the catalogue: 0")) << vesk_->Screen();
    // Autosave is on (every 5 changes): the batch is written before the summary shows.
    const std::string saved = FileText(Catalogue());
    vesk_->SendKeys("M-l");
    EXPECT_TRUE(vesk_->WaitForText("C:\\SUB\\A.DWG: the catalogue holds a drawing of that"))
        << vesk_->Screen();
    // Esc alone: a key sent at once after it would read as an Alt key.
    vesk_->SendKeys("Escape");
    std::string screen;
    ASSERT_TRUE(vesk_->WaitFor(
        [](const std::string& s) { return s.find(" Refused ") == std::string::npos; }, screen))
        << screen;
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    Quit();

    const std::string left = FileText(Catalogue());
    EXPECT_EQ(left, saved);  // nothing changed after the save
    ASSERT_GE(left.size(), 4u);
    // The length is given because the text holds null bytes, at which a plain literal would end.
    // 0x65 is 101, the type number, and 2 is the count.
    EXPECT_EQ(left.substr(0, 4), std::string("\x65\x00\x02\x00", 4));
    // Number 1, A.DWG in C:, 100 bytes, created and updated 05/03/93, no texts, a drawing.
    const std::string dates = std::string(1, 8) + "05/03/93" + std::string(1, 8) + "05/03/93";
    EXPECT_NE(left.find(StoredDrawingBytes({.Number = 1,
                                            .Name = "A.DWG",
                                            .Size = 100,
                                            .Created = "05/03/93",
                                            .Updated = "05/03/93"})
                            .Text()),
              std::string::npos);
    // Each string is stored behind a length byte, hence the 8 before each date in dates. Searching
    // for the record as one run also proves the order of its fields, with the dates directly after
    // the size.
    EXPECT_NE(
        left.find(Bytes().U16(100).U16(2).Str("B.DWG").Str("C:\\SUB").I32(200).Text() + dates),
        std::string::npos);
    EXPECT_EQ(left.find("NOTES.TXT"), std::string::npos);
}

TEST_F(CatalogueToolsEndToEnd, FindNarrowsEditsThroughTheStatusLineKeyAndDisplays) {
    AddMany();
    ASSERT_TRUE(vesk_->WaitForText("Added: 2")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Find drawings")) << vesk_->Screen();
    vesk_->SendKeys("f");
    ASSERT_TRUE(vesk_->WaitForText("2 of 2")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("F2 Edit")) << vesk_->Screen();
    // No file name contains this; B.DWG is left because its directory C:\SUB does, which also
    // shows that case is ignored.
    vesk_->SendText("sub");
    ASSERT_TRUE(vesk_->WaitForText("1 of 2")) << vesk_->Screen();
    vesk_->SendKeys("F2");
    ASSERT_TRUE(vesk_->WaitForText("Salesman")) << vesk_->Screen();
    vesk_->SendText("Café Nord");
    vesk_->SendKeys("M-o");
    ASSERT_TRUE(vesk_->WaitForText("C:\\SUB\\B.DWG                       Café Nord"))
        << vesk_->Screen();
    // Three deletions for the three letters of "sub": the search text is still there after the
    // edit dialog closes. The new text then has to match the client just entered, with É equal to
    // é.
    vesk_->SendKeys("BSpace");
    vesk_->SendKeys("BSpace");
    vesk_->SendKeys("BSpace");
    vesk_->SendText("CAFÉ");
    ASSERT_TRUE(vesk_->WaitForText("1 of 2")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("Client:    Café Nord")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    vesk_->SendKeys("Escape");
    // The menu hint shows that the list has closed. Quit sends an Alt key, so it must not follow
    // directly on Escape.
    ASSERT_TRUE(vesk_->WaitForText("F10 Menu")) << vesk_->Screen();
    Quit();

    const std::string left = FileText(Catalogue());
    EXPECT_NE(left.find(Bytes().Str("C:\\SUB").I32(200).Text()), std::string::npos);
    // In the file é is the single DOS code page byte 0x82, not the two bytes C3 A9 that UTF-8 uses
    // on the screen.
    EXPECT_NE(left.find(Bytes().Str("Caf\x82 Nord").Text()), std::string::npos);
}

TEST_F(CatalogueToolsEndToEnd, TheCsvFileAndTheToolShowTheSameCatalogue) {
    AddMany();
    ASSERT_TRUE(vesk_->WaitForText("Added: 2")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    const std::string saved = FileText(Catalogue());
    vesk_->SendKeys("M-r");
    ASSERT_TRUE(vesk_->WaitForText("Export to a CSV file")) << vesk_->Screen();
    vesk_->SendKeys("e");
    ASSERT_TRUE(vesk_->WaitForText("File name")) << vesk_->Screen();
    // The suggested name is accepted as it stands, which is why the file is called vesk.csv.
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("2 drawings written to vesk.csv.")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    Quit();
    EXPECT_EQ(FileText(Catalogue()), saved);

    // The four commas that end each row stand for empty Client, Product, Salesman and Comments
    // fields.
    const std::string csv =
        "Number,File name,Directory,Full path,Kind,Size,Created,Updated,Client,Product,Salesman,"
        "Comments\r\n"
        "1,A.DWG,C:,C:\\A.DWG,Drawing,100,05/03/93,05/03/93,,,,\r\n"
        "2,B.DWG,C:\\SUB,C:\\SUB\\B.DWG,Drawing,200,05/03/93,05/03/93,,,,\r\n";
    // The file written by vesk starts with the UTF-8 byte order mark; the tool's standard output,
    // compared below, has the same text without it.
    EXPECT_EQ(FileText(dir_.Path() / "vesk.csv"), "\xEF\xBB\xBF" + csv);

    TTempDir scratch;
    const TToolRun plain = RunExport(scratch, dir_.Path().string());
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    EXPECT_EQ(plain.Out, csv);
    EXPECT_EQ(plain.Err, "");
    const TToolRun json = RunExport(scratch, "--json " + dir_.Path().string());
    EXPECT_EQ(json.Status, 0) << json.Err;
    EXPECT_EQ(json.Out.substr(0, 4), "[\n  ");
    // Two levels of escaping: the four backslashes in this literal are two in the JSON text, which
    // stand for one in the directory C:\SUB.
    EXPECT_NE(
        json.Out.find("\"number\": 2, \"file_name\": \"B.DWG\", \"directory\": \"C:\\\\SUB\""),
        std::string::npos)
        << json.Out;
    EXPECT_EQ(FileText(Catalogue()), saved);
}

// Needs no tmux, as the tool is run without a screen. Exit status 1 means that the catalogue could
// not be read, 2 that the command line was wrong; in both cases standard output stays empty.
TEST(ExportToolEndToEnd, AMissingOrDamagedCatalogueIsToldWithNoOutput) {
    TTempDir dir, scratch;
    const TToolRun missing = RunExport(scratch, dir.Path().string());
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Out, "");
    EXPECT_NE(missing.Err.find("vesk.dat does not exist"), std::string::npos) << missing.Err;

    // One whole record, then the second cut short: nothing of it is written.
    std::string bytes = Bytes().U16(101).U16(2).U16(100).U16(100).Text();
    const std::string record = StoredDrawingBytes({}).Text();
    // The header promises two records, but only ten bytes of the second follow. The first is
    // whole, so empty output shows that the tool holds everything back until the reading has
    // succeeded.
    bytes += record + record.substr(0, 10);
    WriteFile(dir.Path() / "vesk.dat", bytes);
    // The space in the second option separates it from the path that is appended.
    for (const std::string options : {"", "--json "}) {
        const TToolRun damaged = RunExport(scratch, options + dir.Path().string());
        EXPECT_EQ(damaged.Status, 1) << options;
        EXPECT_EQ(damaged.Out, "") << options;
        EXPECT_NE(damaged.Err.find("vesk.dat is damaged"), std::string::npos) << damaged.Err;
    }
    EXPECT_EQ(FileText(dir.Path() / "vesk.dat"), bytes);  // read only: no copy, no change
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "vesk.dat.damaged"));

    const TToolRun wrong = RunExport(scratch, "--csv");
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_EQ(wrong.Out, "");
    EXPECT_NE(wrong.Err.find("usage: vesk-export"), std::string::npos);
}

TEST(TypeAheadEndToEnd, TypingInTheDrawingChooserJumpsToTheName) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    // BETA and BRAVO share their first letter, so "b" alone could not tell them apart; only the
    // second typed letter singles out BRAVO.
    for (const char* name : {"ALPHA.DWG", "BETA.DWG", "BRAVO.DWG", "CHARLIE.DWG"})
        MakeDrawing(dir.Path() / name, 10);
    {
        auto vesk = StartVesk(dir);
        ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Add many drawings")) << vesk->Screen();
        vesk->SendKeys("m");
        ASSERT_TRUE(vesk->WaitForText("This directory only")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("Added: 4")) << vesk->Screen();
        vesk->SendKeys("Enter");
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Edit a drawing")) << vesk->Screen();
        vesk->SendKeys("e");
        ASSERT_TRUE(vesk->WaitForText("Choose")) << vesk->Screen();
        vesk->SendText("br");
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("C:\\BRAVO.DWG")) << vesk->Screen();
        vesk->SendKeys("Escape");
        ASSERT_TRUE(vesk->WaitForText("F10 Menu")) << vesk->Screen();
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    const std::string left = FileText(dir.Path() / "vesk.dat");
    EXPECT_EQ(left.substr(0, 4), std::string("\x65\x00\x04\x00", 4));
    // BRAVO.DWG is third by name and carries number 3, so the batch was numbered in name order.
    EXPECT_NE(left.find(Bytes().U16(100).U16(3).Str("BRAVO.DWG").Text()), std::string::npos);
}
