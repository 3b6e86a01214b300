/*
 * Checks which number a drawing gets when it joins the catalogue: the one after the last until
 * 65535 is in use, and the lowest free one from then on. Each test writes a vesk.dat with chosen
 * numbers before Start, so that the program loads them. It then inserts drawings directly or
 * through the add command and reads the numbers from the collection or from a report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "limits_fixture.h"
#include "program/commands.h"

namespace {

// Keeps the order of the numbers and names the records A.DWG, B.DWG and so on: {65534, 1} makes
// A.DWG number 65534 and B.DWG number 1.
std::vector<TStoredDrawing> Numbered(const std::vector<uint16_t>& numbers) {
    std::vector<TStoredDrawing> records;
    char name = 'A';
    for (uint16_t n : numbers) {
        TStoredDrawing r;
        r.Number = n;
        r.Name = std::string(1, name++) + ".DWG";
        records.push_back(r);
    }
    return records;
}

class NumberingTest : public LimitsTest {
  protected:
    // A record as the add command makes it, for a file in C:\.
    TDrawing& Add(const std::string& name) {
        auto drawing = std::make_unique<TDrawing>(TDrawingData{}, "C:\\" + name);
        // Taken before the move, which empties the pointer. The collection owns the drawing
        // afterwards, so the reference is good only while the drawing stays in it.
        TDrawing& added = *drawing;
        Drawings()->Insert(std::move(drawing));
        return added;
    }
};

}  // namespace

TEST_F(NumberingTest, PastTheLastNumberNewDrawingsTakeTheLowestFreeOnes) {
    WriteHostFile("vesk.dat", CatalogueBytes(Numbered({1, 2, 65535, 4})));
    Start();
    EXPECT_EQ(LastNumber(), 65535);
    // 1, 2 and 4 are in use, so the free numbers from the bottom are 3, 5 and 6.
    EXPECT_EQ(Add("X.DWG").Number, 3);
    EXPECT_EQ(Add("Y.DWG").Number, 5);
    EXPECT_EQ(Add("Z.DWG").Number, 6);
    Stop();

    Renew();
    InitSettingsStore();
    Start();
    std::vector<uint16_t> numbers;
    Drawings()->ForEach([&](const TDrawing& d) { numbers.push_back(d.Number); });
    // The records come back in the order they were added, not sorted by number. With 1 to 6 in use
    // the next is 7.
    EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 2, 65535, 4, 3, 5, 6}));
    EXPECT_EQ(Add("W.DWG").Number, 7);
}

TEST_F(NumberingTest, ANumberRemovedBelowTheLimitIsGivenAgainOnlyAfterTheLimit) {
    WriteHostFile("vesk.dat", CatalogueBytes(Numbered({65534, 1})));
    Start();
    EXPECT_EQ(Add("X.DWG").Number, 65535);
    Drawings()->DeleteAt(0);  // A.DWG, number 65534
    // 65534 is free again, but 65535 is still in use, so the search runs from the bottom: 1
    // belongs to B.DWG and 2 is the lowest free.
    EXPECT_EQ(Add("Y.DWG").Number, 2);
    EXPECT_EQ(Add("Z.DWG").Number, 3);
}

// The report and the entry writer find a drawing by the number that begins its line: the
// highest number fills all five columns.
TEST_F(NumberingTest, TheHighestNumberFillsTheReportsNumberColumns) {
    std::vector<TStoredDrawing> records = Numbered({65535, 9});
    records[0].Client = "ACME";
    records[1].Client = "BETA";
    WriteHostFile("vesk.dat", CatalogueBytes(records));
    Start();
    // Two Downs and Enter choose the file as output, the next Enter takes the range as it stands,
    // and then the file's name is typed.
    Driver->Key(kbDown), Driver->Key(kbDown), Driver->Key(kbEnter);
    Driver->Key(kbEnter);
    Driver->Type("n.txt");
    Driver->Key(kbEnter);
    Command(cmShowByClient);
    const std::string text = HostText("n.txt");
    EXPECT_NE(text.find("---------- C:\\A.DWG ----------\r\n\r\nNumber:  65535   Drawing"),
              std::string::npos)
        << text;
    // The number is set to the right of its five columns, so 9 has four more blanks before it than
    // 65535.
    EXPECT_NE(text.find("Number:      9   Drawing"), std::string::npos) << text;
}

TEST_F(NumberingTest, TheAddCommandGivesTheLowestFreeNumberPastTheLimit) {
    WriteHostFile("vesk.dat", CatalogueBytes(Numbered({1, 2, 65535, 4})));
    WriteHostFile("X.DWG", "x");
    Start();
    Driver->Key(kbEnter);  // the picker lists X.DWG alone: the catalogue's files are not there
    Driver->Key(AltKey('O'));
    Command(cmAddDrawing);
    EXPECT_FALSE(Driver->RanDry());
    ASSERT_EQ(Drawings()->Count(), 5);
    EXPECT_EQ(Drawings()->At(4)->FullPath(), "C:\\X.DWG");
    EXPECT_EQ(Drawings()->At(4)->Number, 3);
    EXPECT_NE(Row(0).find("5 drawings"), std::string::npos) << Row(0);
}
