/*
 * Builds small drawing collections in memory and checks the reports made from them. The line tests
 * look at the text of one line, the range check and the sort order. The file tests pass drawings
 * through CollectReportLines into a TReportCollection, hand lines and drawings to
 * WriteReportEntries, then read the output back as text. An empty string from the writer means
 * success, and other text is the message for the user.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "export/export_file.h"
#include "platform/dos/file_system.h"
#include "reports/report_lines.h"
#include "reports/report_writer.h"
#include "support/catalogue_access.h"
#include "support/drawing_data.h"
#include "support/temp_drive.h"

namespace {

// Number and Size are set after construction because the constructor takes only the record data
// and the path. The three texts left empty are why product, salesman and the like print blank in
// the entry test.
std::unique_ptr<TDrawing> MakeDrawing(uint16_t number, const std::string& path,
                                      const std::string& client, uint16_t kind = 0,
                                      int32_t size = 0) {
    auto d = std::make_unique<TDrawing>(DrawingData(client, "", "", "", kind), path);
    d->Number = number;
    d->Size = size;
    return d;
}

class ReportTest : public ::testing::Test, protected TTempDrive {
  protected:
    ReportTest() : TTempDrive(nullptr, "vesk-rep") {
        drawings_ = std::make_unique<TDrawingCollection>(100, 100);
    }
    // Ownership moves to the collection, so a test names a drawing afterwards by its number.
    void Add(std::unique_ptr<TDrawing> d) { drawings_->Insert(std::move(d)); }

    std::unique_ptr<TDrawingCollection> drawings_;
};

}  // namespace

TEST_F(ReportTest, LineLayouts) {
    const auto acme = MakeDrawing(7, "C:\\DWG\\A1.DWG", "ACME");
    // The number is right-aligned in columns 0 to 4, the client starts at 6 and the file name at
    // 48. A1.DWG ends at 54, so 20 blanks pad the line to 74.
    const std::string line = ReportLine(*acme, ReportKind::Client);
    ASSERT_EQ(line.size(), 74u);
    EXPECT_EQ(line.substr(0, 10), "    7 ACME");
    EXPECT_EQ(line.substr(48, 6), "A1.DWG");
    EXPECT_EQ(line.substr(54), std::string(20, ' '));

    // A five-digit number fills its field with no leading blank. The 25 letters end at column 31,
    // and 17 blanks carry the line to the file name at 48.
    const auto long_client = MakeDrawing(12345, "C:\\B.DWG", std::string(25, 'L'));
    const std::string full = ReportLine(*long_client, ReportKind::Client);
    EXPECT_EQ(full.substr(6, 25), std::string(25, 'L'));
    EXPECT_EQ(full.substr(31, 17), std::string(17, ' '));
    EXPECT_EQ(full.substr(48, 5), "B.DWG");

    // A directory line shows the full path and has no padding after it.
    EXPECT_EQ(ReportLine(*acme, ReportKind::Directory), "    7 C:\\DWG\\A1.DWG");
    EXPECT_EQ(ReportLineNumber(line), 7);
    // The number is read back from the front of the line; text there that is no number gives
    // nullopt instead of a wrong drawing.
    EXPECT_EQ(ReportLineNumber("abcde rest"), std::nullopt);
}

// Both ends belong to the range and comparison follows character codes. "Baker" is past "B"
// because it is longer, "Acme" lies before "a", a blank sorts before "A", and a range from "Z" to
// "A" holds nothing. The long upper ends are 26 characters, so one of them also takes in
// "...\NAMES", while the short "Baker" does not take in "Bakery".
TEST_F(ReportTest, RangeIsWholeFieldAndCaseSensitive) {
    struct Case {
        const char* field;
        const char* from;
        const char* to;
        bool in;
    } cases[] = {
        {"B", "A", "B", true},
        {"Baker", "A", "B", false},
        {"Acme", "a", "z", false},
        {"acme", "a", "z", true},
        {" ", "A", "Z", false},
        {"A", "A", "A", true},
        {"M", "Z", "A", false},
        // An upper end that fills the range line stands for the longer names it begins.
        {"C:\\PROJECTS\\CLIENTS\\LONG\\NAMES", "A", "C:\\PROJECTS\\CLIENTS\\LONG\\N", true},
        {"C:\\PROJECTS\\CLIENTS\\LONG\\NAMES", "A", "C:\\PROJECTS\\CLIENTS\\LONG\\M", false},
        {"C:\\PROJECTS\\CLIENTS\\LONG\\O", "A", "C:\\PROJECTS\\CLIENTS\\LONG\\N", false},
        {"C:\\PROJECTS\\CLIENTS\\LONG\\N", "A", "C:\\PROJECTS\\CLIENTS\\LONG\\N", true},
        {"Bakery", "A", "Baker", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InRange(c.field, c.from, c.to), c.in)
            << c.field << " in " << c.from << ".." << c.to;
    }
}

TEST_F(ReportTest, LinesOrderByFieldThenNameAndNoDrawingIsLost) {
    Add(MakeDrawing(1, "C:\\Z\\ZED.DWG", "ACME"));
    Add(MakeDrawing(2, "C:\\A\\ALPHA.DWG", "ACME"));
    Add(MakeDrawing(3, "C:\\M\\MID.DWG", "BETA"));
    TReportCollection lines;
    CollectReportLines(*drawings_, ReportKind::Client, "A", "Z", lines);
    ASSERT_EQ(lines.Count(), 3);
    // ALPHA.DWG comes before ZED.DWG within ACME although its number is higher: the number does
    // not decide while client or file name differ.
    EXPECT_EQ(ReportLineNumber(lines.At(0)), 2);
    EXPECT_EQ(ReportLineNumber(lines.At(1)), 1);
    EXPECT_EQ(ReportLineNumber(lines.At(2)), 3);

    // The same client and file name from two directories: both listed, by number.
    TReportCollection twins;
    // A client line holds no directory, so these two differ only in their number. A collection
    // that dropped equal client and name would lose one; 9 goes in first and 4 must still come out
    // first.
    twins.Insert(ReportLine(*MakeDrawing(9, "C:\\TWO\\SAME.DWG", "ACME"), ReportKind::Client));
    twins.Insert(ReportLine(*MakeDrawing(4, "C:\\ONE\\SAME.DWG", "ACME"), ReportKind::Client));
    ASSERT_EQ(twins.Count(), 2);
    EXPECT_EQ(ReportLineNumber(twins.At(0)), 4);
}

// Three drawings lie in two directories, so C:\DWG must appear once. It is added after C:\DWG\OLD
// but listed before it, and neither entry ends in a backslash.
TEST_F(ReportTest, DirectoryListHoldsEachDirectoryOnce) {
    Add(MakeDrawing(1, "C:\\DWG\\OLD\\A.DWG", "x"));
    Add(MakeDrawing(2, "C:\\DWG\\B.DWG", "x"));
    Add(MakeDrawing(3, "C:\\DWG\\C.DWG", "x"));
    const auto dirs = BuildDirectoryList(*drawings_);
    ASSERT_EQ(dirs->Count(), 2);
    EXPECT_EQ(dirs->At(0), "C:\\DWG");
    EXPECT_EQ(dirs->At(1), "C:\\DWG\\OLD");
    EXPECT_EQ(dirs->Limit(), 20);
}

TEST_F(ReportTest, EntriesAndPageBreaks) {
    // Kind 0 prints as "Drawing" and kind 1 as "Block", padded to the same width so that "Size:"
    // stays in its column.
    Add(MakeDrawing(7, "C:\\DWG\\A1.DWG", "ACME", 0, 12345));
    Add(MakeDrawing(8, "C:\\DWG\\B1.DWG", "ACME", 1, 10));
    TReportCollection lines;
    CollectReportLines(*drawings_, ReportKind::Client, "A", "Z", lines);
    ASSERT_EQ(WriteReportEntries("out.txt", lines, *drawings_, 64), "");
    const std::string text = HostText("out.txt");
    const std::string first =
        "---------- C:\\DWG\\A1.DWG ----------\r\n"
        "\r\n"
        "Number:      7   Drawing Size: 12345 bytes\r\n"
        "Created:     Last updated: \r\n"
        "Client:   ACME\r\n"
        "Product:   \r\n"
        "Salesman:  \r\n"
        " \r\n"
        "\r\n"
        "\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_NE(text.find("Number:      8   Block   Size: 10 bytes\r\n"), std::string::npos);
    // Two entries come nowhere near 64 lines, yet the file still ends with a form feed: the last
    // page is closed too.
    EXPECT_EQ(text.substr(text.size() - 3), "\f\r\n");
}

// The expected breaks fit a count of 11 lines an entry, with a feed once the count reaches the
// page length. At 64 six entries make 66; at 11 each entry fills a page; at 12 it takes two. The
// last entry is followed by a feed in any case, but by one only, as 6 entries at 64 show. Length 0
// breaks after each entry, and no entries give no feed.
TEST_F(ReportTest, FormFeedsFollowFullPages) {
    struct Case {
        int entries;
        int pageLength;
        std::vector<int> feedsAfter;  // entry numbers (from 1) followed by a form feed
    } cases[] = {
        {13, 64, {6, 12, 13}}, {6, 64, {6}},    {3, 0, {1, 2, 3}},
        {3, 11, {1, 2, 3}},    {3, 12, {2, 3}}, {0, 64, {}},
    };
    for (const auto& c : cases) {
        // A new collection for each case, or the drawings of the case before would be counted
        // again.
        drawings_ = std::make_unique<TDrawingCollection>(100, 100);
        for (int i = 1; i <= c.entries; ++i) {
            // Adding 100 keeps the names at three digits, so text order equals number order. With
            // plain numbers D10 would sort before D2.
            Add(MakeDrawing(static_cast<uint16_t>(i), "C:\\D" + std::to_string(100 + i), "X"));
        }
        TReportCollection lines;
        CollectReportLines(*drawings_, ReportKind::Client, "A", "Z", lines);
        ASSERT_EQ(WriteReportEntries("r.txt", lines, *drawings_, c.pageLength), "");
        const std::string text = HostText("r.txt");
        std::vector<int> feeds;
        int entry = 0;
        for (size_t pos = 0; pos < text.size();) {
            const size_t end = text.find("\r\n", pos);
            const std::string line = text.substr(pos, end - pos);
            // Only an entry's heading starts like this, so the count tells which entry a later
            // form feed belongs to.
            if (line.rfind("---------- ", 0) == 0)
                ++entry;
            if (line == "\f")
                feeds.push_back(entry);
            pos = end + 2;
        }
        EXPECT_EQ(feeds, c.feedsAfter) << c.entries << " entries, page " << c.pageLength;
    }
}

TEST_F(ReportTest, AFileThatCannotBeCreatedIsReported) {
    Add(MakeDrawing(1, "C:\\A.DWG", "X"));
    TReportCollection lines;
    CollectReportLines(*drawings_, ReportKind::Client, "A", "Z", lines);
    const std::string message =
        WriteReportEntries("C:\\NO\\SUCH\\DIR\\r.txt", lines, *drawings_, 64);
    EXPECT_NE(message.find("C:\\NO\\SUCH\\DIR\\r.txt"), std::string::npos);
}

// Why a file could not be made, in words: never what closing a file that never opened says.
TEST_F(ReportTest, AFileThatCannotBeMadeSaysWhyInWords) {
    Add(MakeDrawing(1, "C:\\A.DWG", "X"));
    // Gives the third case an existing directory whose name is then used as a file name.
    dir_.MakeDir("DIR");
    TReportCollection lines;
    CollectReportLines(*drawings_, ReportKind::Client, "A", "Z", lines);
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {
        {"C:\\NO\\r.txt", "(the directory does not exist)."},
        {"Q:\\r.txt", "(invalid drive)."},
        {"C:\\DIR", "(access denied: it is a directory)."},
    };
    for (const Case& c : cases) {
        // Both writers get the same names, so the report and the CSV export must explain a failure
        // in the same words.
        for (const std::string& message : {WriteReportEntries(c.name, lines, *drawings_, 64),
                                           WriteCatalogueCsv(c.name, *drawings_)}) {
            EXPECT_NE(message.find(c.why), std::string::npos) << c.name << ": " << message;
            EXPECT_EQ(message.find("not open"), std::string::npos) << c.name << ": " << message;
        }
    }
}
