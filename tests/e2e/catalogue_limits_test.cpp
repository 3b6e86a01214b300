/*
 * Starts vesk on list files whose header words are at or past their limits, then reads those words
 * back from what it saved. A list file begins with four 16-bit words, low byte first: a type
 * number, the count at offset 2, the Limit at 4 and the Delta at 6. The tests build such a file,
 * change its header, act through the screen and wait for the program to end before they read the
 * file again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {

// Both at and at + 1 must lie inside bytes, which is why callers first assert a size of at least
// 8: the highest word read starts at 6. For example, the bytes FB 3F give 0x3FFB, which is 16379.
int Stored16(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

// Records D00000.DWG, ... in C:\ whose files were never found, under a count that may say
// otherwise.
std::vector<uint8_t> ManyRecords(int records, int count) {
    std::vector<TStoredDrawing> drawings;
    for (int i = 0; i < records; ++i) {
        // Sixteen bytes hold even the widest int: D, ten digits, .DWG and the closing null.
        char name[16];
        std::snprintf(name, sizeof name, "D%05d.DWG", i);
        drawings.push_back({.Number = static_cast<uint16_t>(i + 1), .Name = name});
    }
    std::vector<uint8_t> bytes = CatalogueBytes(drawings);
    // Only the count is overwritten, low byte first, so the records stay whole while the header
    // may disagree with them: 32000 is 0x7D00 and is stored as 00 7D. A count above 65535 would
    // not fit in the two bytes.
    bytes[2] = static_cast<uint8_t>(count & 0xFF);
    bytes[3] = static_cast<uint8_t>(count >> 8);
    return bytes;
}

}  // namespace

// Of the 16400 records 16380 are read, which leaves the 20 that the message names. Both runs use
// the same file, so the second one relies on the first having left it unchanged.
TEST(LimitsEndToEnd, ACatalogueOverTheLimitIsReadAsFarAsItFitsAndOpensReadOnly) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    const std::vector<uint8_t> file = ManyRecords(16400, 16400);
    dir.Write("vesk.dat", file);
    WriteFile(dir.Path() / "NEW.DWG", "new");
    {
        auto vesk = StartVesk(dir);
        ASSERT_TRUE(vesk->WaitForText("Catalogue too large")) << vesk->Screen();
        EXPECT_TRUE(vesk->WaitForText("holds 16400 drawings")) << vesk->Screen();
        EXPECT_TRUE(vesk->WaitForText("20 drawings beyond")) << vesk->Screen();
        vesk->SendKeys("Enter");  // Read only, the default
        ASSERT_TRUE(vesk->WaitForText("open read-only")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("16380 drawings")) << vesk->Screen();
        EXPECT_TRUE(vesk->WaitForText("Read only")) << vesk->Screen();
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Add a drawing")) << vesk->Screen();
        vesk->SendKeys("a");
        // In read-only mode the add command is answered with the reason instead of the file
        // picker, so NEW.DWG is never offered.
        ASSERT_TRUE(vesk->WaitForText("more drawings than a catalogue")) << vesk->Screen();
        vesk->SendKeys("Enter");
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    EXPECT_EQ(FileBytes(dir.Path() / "vesk.dat"), file) << "nothing was dropped";

    // Told what would be lost, the user may go on: a save then writes what was read, and the
    // whole file is kept aside first.
    {
        auto vesk = StartVesk(dir);
        ASSERT_TRUE(vesk->WaitForText("Catalogue too large")) << vesk->Screen();
        // Enter would take the read-only default again; this key takes the choice that keeps the
        // catalogue open for changes.
        vesk->SendKeys("M-g");
        ASSERT_TRUE(vesk->WaitForText("16380 drawings")) << vesk->Screen();
        ASSERT_NO_FATAL_FAILURE(RemoveFirstDrawing(*vesk, "16379 drawings"));
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk.dat.damaged")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    EXPECT_EQ(FileBytes(dir.Path() / "vesk.dat.damaged"), file);
    const std::vector<uint8_t> saved = FileBytes(dir.Path() / "vesk.dat");
    ASSERT_GE(saved.size(), 8u);
    // 16380 read less the one removed. The 20 beyond the limit now exist only in the copy compared
    // above.
    EXPECT_EQ(Stored16(saved, 2), 16379);
}

// The promised 32000 is past the limit of 16380 but the 16000 records present are not, so the
// damage message is expected here and not the one about size.
TEST(LimitsEndToEnd, ACountThatPromisesMoreThanTheFileHoldsGivesEveryRecordInIt) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    dir.Write("vesk.dat", ManyRecords(16000, 32000));
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("vesk.dat is damaged: 16000 drawings")) << vesk->Screen();
    vesk->SendKeys("Enter");
    ASSERT_TRUE(vesk->WaitForText("16000 drawings")) << vesk->Screen();
    vesk->SendKeys("M-x");
    ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
}

TEST(LimitsEndToEnd, AFullListWithDeltaZeroTakesTheNextDrawingAndIsSavedWithADelta) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    std::vector<uint8_t> file = CatalogueBytes({{.Number = 1, .Name = "A.DWG"},
                                                {.Number = 2, .Name = "B.DWG"},
                                                {.Number = 3, .Name = "C.DWG"}});
    // Limit equals the count of 3, so the next drawing needs the list to grow. Only the low bytes
    // of the two words are set.
    file[4] = 3;  // Limit 3: full
    file[6] = 0;  // Delta 0: it could never grow
    dir.Write("vesk.dat", file);
    WriteFile(dir.Path() / "NEW.DWG", "new");
    {
        auto vesk = StartVesk(dir);
        ASSERT_TRUE(vesk->WaitForText("3 drawings")) << vesk->Screen();
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Add a drawing")) << vesk->Screen();
        vesk->SendKeys("a");
        ASSERT_TRUE(vesk->WaitForText("NEW.DWG")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("C:\\NEW.DWG")) << vesk->Screen();
        vesk->SendKeys("M-o");
        ASSERT_TRUE(vesk->WaitForText("4 drawings")) << vesk->Screen();
        EXPECT_EQ(vesk->Screen().find("is full"), std::string::npos) << vesk->Screen();
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    const std::vector<uint8_t> saved = FileBytes(dir.Path() / "vesk.dat");
    ASSERT_GE(saved.size(), 8u);
    EXPECT_EQ(Stored16(saved, 2), 4);
    // The Limit may be anything that covers the count; the Delta below must be exactly 100.
    EXPECT_GE(Stored16(saved, 4), 4);
    EXPECT_EQ(Stored16(saved, 6), 100);
}

// The same case as for drawings, in the printer list, whose file has type number 99 and is found
// through the KAVELOR setting. C:\PRINTERS there is the PRINTERS directory under the temporary
// one.
TEST(LimitsEndToEnd, AFullPrinterListWithDeltaZeroTakesANewPrinter) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    // kavelor.dat: one definition, Limit 1, Delta 0.
    Bytes printers;
    printers.U16(99).U16(1).U16(1).U16(0);
    printers.U16(23650).Str("Epson").Str("").Str("").Str("").U16(66);
    printers.U8(0);
    dir.Write("PRINTERS/kavelor.dat", printers.data);
    auto vesk = StartVesk(dir, {"KAVELOR=C:\\PRINTERS"});
    ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
    vesk->SendKeys("M-g");
    ASSERT_TRUE(vesk->WaitForText("Show totals")) << vesk->Screen();
    vesk->SendKeys("c");
    ASSERT_TRUE(vesk->WaitForText("Set configuration")) << vesk->Screen();
    vesk->SendKeys("Tab");
    vesk->SendKeys("Tab");
    vesk->SendKeys("F1");
    ASSERT_TRUE(vesk->WaitForText("Choose a printer")) << vesk->Screen();
    // F1 means something else here: in the configuration dialog it opened the printer list, and in
    // that list it opens the form for a new printer.
    vesk->SendKeys("F1");
    ASSERT_TRUE(vesk->WaitForText("Add a printer")) << vesk->Screen();
    vesk->SendText("Laser");
    // The name is typed where the form opens, so a Tab comes before each further field.
    for (const char* field : {"1B40", "0F", "0C", "11"}) {
        vesk->SendKeys("Tab");
        vesk->SendText(field);
    }
    vesk->SendKeys("Tab");
    vesk->SendKeys("Space");
    std::string last;
    // Waits for text to disappear, and keeps the screen that was seen in last, so that the check
    // for a "full" message looks at that same screen.
    ASSERT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return s.find("Choose a printer") == std::string::npos; }, last))
        << last;
    EXPECT_EQ(last.find("full"), std::string::npos) << last;
    ASSERT_TRUE(vesk->WaitForText("Laser")) << vesk->Screen();
    vesk->SendKeys("Enter");
    vesk->SendKeys("M-x");
    ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    const std::vector<uint8_t> saved = FileBytes(dir.Path() / "PRINTERS" / "kavelor.dat");
    ASSERT_GE(saved.size(), 8u);
    EXPECT_EQ(Stored16(saved, 2), 2) << "both printers";
    EXPECT_EQ(Stored16(saved, 6), 20) << "a Delta that grows the list";
}
