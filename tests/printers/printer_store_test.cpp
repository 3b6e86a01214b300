/*
 * Tests loading and saving the printer list in kavelor.dat on a temporary directory that stands
 * for drive C:. A test usually points KAVELOR at a directory, lays a file there or adds
 * definitions, then calls InitPrinterUnit or LoadPrinters and checks the names in PrinterList, the
 * returned message and the bytes left on the host. An empty message means there is nothing to tell
 * the user. PrinterList and CurrentPrinter are globals shared by the tests, so the fixture resets
 * both when a test ends. Disk faults are switched on through io_.
 */
#include "printers/printer_store.h"
#include "printers/printer_unit.h"

#include <gtest/gtest.h>

#include "printer_fixture.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Three definitions, and where each ends in the file.
struct SampleFile {
    std::vector<uint8_t> bytes;
    // Offset just past each definition, so a file cut to n bytes holds definition i whole exactly
    // when ends[i] <= n. The values come to 18, 39 and 54; one closing flag byte follows, which
    // makes 55 bytes in all.
    std::vector<size_t> ends;
    // Must stay in the order the list sorts by, because the tests compare it directly with
    // PrinterNames.
    std::vector<std::string> names{"Ep", "Epson", "IBM"};

    SampleFile() {
        // The three differ on purpose: Ep has no control texts and a name that begins the next
        // one, and IBM has 255 lines per page.
        const std::vector<Bytes> definitions{DefinitionBytes("Ep", "", "", "", 60),
                                             DefinitionBytes("Epson", "1B40", "0F", "0C", 66),
                                             DefinitionBytes("IBM", "1B", "", "0C", 255)};
        bytes = PrinterFileBytes(definitions);
        // The list's head is four 16-bit words (type, count, limit, delta), so the first
        // definition starts at byte 8. Ep then takes 10 bytes: 2 for its type, 3 for the name with
        // its length, 1 for each of the three empty texts and 2 for the lines.
        size_t end = 8;
        for (const auto& d : definitions)
            ends.push_back(end += d.data.size());
    }
};

}  // namespace

TEST_F(PrinterTest, TheFileNameIsKavelorsValueAsItStands) {
    // An unset and an empty KAVELOR both give the root of the current drive. Otherwise a backslash
    // is put in between even if the value already ends in one. The last value has 73 characters
    // and would give 85, so the name is cut to 80 and ends in "\kavelo".
    struct Case {
        std::optional<std::string> kavelor;
        std::string fileName;
    } cases[] = {
        {std::nullopt, "\\kavelor.dat"},
        {"", "\\kavelor.dat"},
        {"C:\\PRN", "C:\\PRN\\kavelor.dat"},
        {"C:\\PRN\\", "C:\\PRN\\\\kavelor.dat"},
        {"d:", "d:\\kavelor.dat"},
        {"C:\\" + std::string(70, 'x'),
         ("C:\\" + std::string(70, 'x') + "\\kavelor.dat").substr(0, 80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kavelor.value_or("(unset)"));
        if (c.kavelor)
            setenv("KAVELOR", c.kavelor->c_str(), 1);
        else
            unsetenv("KAVELOR");
        EXPECT_EQ(MakePrinterFileName(), c.fileName);
        // None of these names leads to a file here, and a missing file is no error, so the message
        // stays empty even for the cut name.
        EXPECT_EQ(LoadPrinters(), "");
        EXPECT_EQ(PrinterFileName, c.fileName);
        EXPECT_LE(PrinterFileName.size(), 80u);
    }
}

TEST_F(PrinterTest, TheFileIsFoundWhereKavelorPoints) {
    const SampleFile sample;
    struct Case {
        std::optional<std::string> kavelor;
        std::string hostDir;
    } cases[] = {
        {std::nullopt, ""},  // the root of the current drive, wherever the current directory is
        {"C:\\PRN", "PRN"},
        {"C:\\PRN\\", "PRN"},  // the doubled backslash still names the file
        {"c:\\prn", "PRN"},
    };
    // The first change must fail because WORK does not exist yet. After the second, the current
    // directory is not the root, so a name looked up relative to it would miss the file in the
    // unset case.
    ASSERT_EQ(fs_->ChDir("C:\\WORK"), dos::Error::PathNotFound);
    std::filesystem::create_directories(HostPath("WORK"));
    ASSERT_EQ(fs_->ChDir("C:\\WORK"), dos::Error::None);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kavelor.value_or("(unset)"));
        if (c.kavelor)
            UseDirectory(*c.kavelor, c.hostDir);
        else
            unsetenv("KAVELOR");
        // An empty hostDir leaves just "kavelor.dat", which lies in the root of the temporary
        // drive.
        const std::string file = (std::filesystem::path(c.hostDir) / "kavelor.dat").string();
        WriteHostFile(file, sample.bytes);
        EXPECT_EQ(InitPrinterUnit(), "");
        EXPECT_EQ(PrinterNames(), sample.names);
        // Three cases share PRN, so a file left behind would let a later case pass without its
        // own.
        std::filesystem::remove(HostPath(file));
    }
}

TEST_F(PrinterTest, KavelorAsAHostDirectoryIsSeenThroughItsDriveOrTold) {
    // C: is the temporary directory, D: its "shared" folder, where the definitions lie.
    const SampleFile sample;
    // Drives are indexed from A = 0. The directory of D: lies inside that of C:, so the host paths
    // below could be named through either; the expected names use D:, the closer one.
    dos::DriveMap drives;
    drives['C' - 'A'] = root_.string();
    drives['D' - 'A'] = (root_ / "shared").string();
    dos::FileSystem fs(drives, 'C');
    // Puts this file system in place of the fixture's until the test ends; fs is declared first
    // and so outlives the scope.
    const dos::InstanceScope scope(fs);
    WriteHostFile("shared/printers/kavelor.dat", sample.bytes);
    struct Case {
        std::string kavelor;
        std::string fileName;
        bool found;
        const char* told;
    } cases[] = {
        {(root_ / "shared/printers").string(), "D:\\printers\\kavelor.dat", true, ""},
        {(root_ / "shared/printers/").string(), "D:\\printers\\kavelor.dat", true, ""},
        {(root_ / "shared").string(), "D:\\kavelor.dat", false, ""},
        {"/nowhere-a-drive-shows", "/nowhere-a-drive-shows\\kavelor.dat", false,
         "KAVELOR names the directory /nowhere-a-drive-shows, which no drive shows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kavelor);
        setenv("KAVELOR", c.kavelor.c_str(), 1);
        EXPECT_EQ(MakePrinterFileName(), c.fileName);
        const std::string message = LoadPrinters();
        // Only the start of the message is compared. An empty told would match anything here, so
        // the next check also requires that message and told are empty together.
        EXPECT_EQ(message.substr(0, std::string(c.told).size()), c.told) << message;
        EXPECT_EQ(message.empty(), std::string(c.told).empty()) << message;
        EXPECT_EQ(PrinterNames(), c.found ? sample.names : std::vector<std::string>{});
    }
}

TEST_F(PrinterTest, NoFileGivesAnEmptyListAndTheStartPrinterWithoutAMessage) {
    UseDirectory("C:\\PRN", "PRN");
    // A leftover printer makes the reset visible: without it, the empty fields below could simply
    // be the ones the program started with.
    CurrentPrinter = PrinterData("Left over", "1B", "", "", 10);
    EXPECT_EQ(InitPrinterUnit(), "");
    ASSERT_NE(PrinterList, nullptr);
    EXPECT_EQ(PrinterList->Count(), 0);
    EXPECT_EQ(PrinterList->Limit(), 20);
    EXPECT_EQ(PrinterList->Delta(), 20);
    TPrinterData current;
    // Cleared first so that the 64 expected below can only come from GetCurrentPrinter.
    current.LinesPerPage.Set(0);
    GetCurrentPrinter(current);
    EXPECT_EQ(current.Name.Str(), "");
    EXPECT_EQ(current.Normal.Str(), "");
    EXPECT_EQ(current.Compressed.Str(), "");
    EXPECT_EQ(current.Eject.Str(), "");
    EXPECT_EQ(current.LinesPerPage.Get(), 64);
    // Loading must not create the file; that is left to a save.
    EXPECT_FALSE(HostFileExists("PRN/kavelor.dat"));
    setenv("KAVELOR", "C:\\NOWHERE", 1);  // a directory that does not exist is no file either
    EXPECT_EQ(LoadPrinters(), "");
    EXPECT_EQ(PrinterList->Count(), 0);
}

TEST_F(PrinterTest, OneEpsonInAnEmptyListIsStoredAsTheseBytes) {
    UseDirectory("C:\\PRN", "PRN");
    EXPECT_EQ(InitPrinterUnit(), "");
    ASSERT_EQ(PrinterList->Add(PrinterData("Epson", "1B40", "0F", "0C", 66)),
              PrinterEditResult::Ok);
    EXPECT_EQ(SavePrinters(), "");
    // Head: type 99 (0x63), 1 item, limit 20, delta 20. Then the item's type word, four texts each
    // led by a length byte, the lines as 0x42 = 66 in two bytes, and a zero flag at the end. The
    // control codes are stored as the typed hex digits, not as the bytes they stand for.
    const std::vector<uint8_t> expected{0x63, 0x00, 0x01, 0x00, 0x14, 0x00, 0x14, 0x00, 0x62, 0x5C,
                                        0x05, 'E',  'p',  's',  'o',  'n',  0x04, '1',  'B',  '4',
                                        '0',  0x02, '0',  'F',  0x02, '0',  'C',  0x42, 0x00, 0x00};
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat"), expected);
}

TEST_F(PrinterTest, DefinitionsComeBackFromTheFileInNameOrder) {
    UseDirectory("C:\\PRN", "PRN");
    EXPECT_EQ(InitPrinterUnit(), "");
    // Added out of order, and differing partly in case alone, which Add accepts as separate names.
    // The order is by character code: 'P' (0x50) sorts before 'p' (0x70), so EPSON precedes Ep,
    // and lower-case epson comes after Plain.
    for (const char* name : {"epson", "Epson", "EPSON", "Ep"})
        EXPECT_EQ(PrinterList->Add(PrinterData(name, "", "", "", 255)), PrinterEditResult::Ok);
    EXPECT_EQ(PrinterList->Add(PrinterData("Plain", "", "", "", 0)), PrinterEditResult::Ok);
    EXPECT_EQ(SavePrinters(), "");
    PrinterList.reset();
    EXPECT_EQ(InitPrinterUnit(), "");
    EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"EPSON", "Ep", "Epson", "Plain", "epson"}));
    for (int i = 0; i < PrinterList->Count(); ++i) {
        const TPrinterDef& def = *PrinterList->At(i);
        EXPECT_EQ(def.LinesPerPage(), def.Name() == "Plain" ? 0 : 255) << def.Name();
        EXPECT_EQ(def.Normal() + def.Compressed() + def.Eject(), "");
    }
}

TEST_F(PrinterTest, TheChosenPrinterHoldsBytesWhileTheDefinitionKeepsTheTypedText) {
    UseDirectory("C:\\PRN", "PRN");
    const SampleFile sample;
    WriteHostFile("PRN/kavelor.dat", sample.bytes);
    EXPECT_EQ(InitPrinterUnit(), "");
    const TPrinterDef* epson = PrinterList->FindByName("Epson");  // owned by PrinterList
    ASSERT_NE(epson, nullptr);
    // DecodeControls works on the copy in CurrentPrinter, turning "1B40" into the two bytes 0x1B
    // 0x40. The definition in the list must keep its text, or the save below would write different
    // bytes.
    epson->GetData(CurrentPrinter);
    DecodeControls(CurrentPrinter);
    TPrinterData chosen;
    GetCurrentPrinter(chosen);
    EXPECT_EQ(chosen.Name.Str(), "Epson");
    EXPECT_EQ(chosen.Normal.Str(), "\x1B\x40");
    EXPECT_EQ(chosen.Compressed.Str(), "\x0F");
    EXPECT_EQ(chosen.Eject.Str(), "\x0C");
    EXPECT_EQ(chosen.LinesPerPage.Get(), 66);
    EXPECT_EQ(epson->Normal(), "1B40");
    EXPECT_EQ(SavePrinters(), "");
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat"), sample.bytes);
}

TEST_F(PrinterTest, ACutFileKeepsTheWholeDefinitionsTellsTheUserAndIsCopiedAside) {
    UseDirectory("C:\\PRN", "PRN");
    const SampleFile sample;
    // Starts at 0, so an empty file counts as damaged, unlike a missing one.
    for (size_t cut = 0; cut < sample.bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::vector<uint8_t> cutBytes(sample.bytes.begin(), sample.bytes.begin() + cut);
        WriteHostFile("PRN/kavelor.dat", cutBytes);
        // The previous cut's copy is removed so that this one gets the plain name again, without a
        // number.
        std::filesystem::remove(HostPath("PRN/kavelor.dat.damaged"));
        const std::string message = InitPrinterUnit();
        size_t whole = 0;
        // For a cut at 40 the ends 18 and 39 fit and 54 does not, so two definitions are expected.
        while (whole < sample.ends.size() && sample.ends[whole] <= cut)
            ++whole;
        EXPECT_EQ(PrinterNames(),
                  std::vector<std::string>(sample.names.begin(), sample.names.begin() + whole));
        EXPECT_TRUE(Contains(message, "C:\\PRN\\kavelor.dat is damaged")) << message;
        EXPECT_TRUE(Contains(message, std::to_string(whole) + " printer definition")) << message;
        EXPECT_TRUE(Contains(message, "kept as C:\\PRN\\kavelor.dat.damaged")) << message;
        EXPECT_EQ(ReadHostFile("PRN/kavelor.dat.damaged"), cutBytes);
    }
    // Saving is allowed although the file was damaged, because its copy already lies aside.
    EXPECT_EQ(SavePrinters(), "");
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat"), sample.bytes);  // the last cut lacked only the flag
}

TEST_F(PrinterTest, DamagedContentsKeepWhatWasReadWhole) {
    UseDirectory("C:\\PRN", "PRN");
    const Bytes epson = DefinitionBytes("Epson", "1B40", "0F", "0C", 66);
    struct Case {
        const char* what;
        // The words after type 99 are count, limit and delta. "More definitions than room" has
        // count 5 against limit 2, and 0xFFFF is -1 as a signed count. In the last two cases a
        // good Epson comes before the bad item and must survive it.
        std::vector<uint8_t> bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"a null object", Bytes().U16(0).data, {}},
        {"another stored type", Bytes().U16(52).U16(0).U16(4).U16(0).U8(0).data, {}},
        {"more definitions than room", Bytes().U16(99).U16(5).U16(2).U16(20).data, {}},
        {"a negative count", Bytes().U16(99).U16(0xFFFF).U16(20).U16(20).data, {}},
        {"an undeclared item type",
         Bytes().U16(99).U16(2).U16(20).U16(20).Append(epson).U16(0x1234).Str("x").U8(0).data,
         {"Epson"}},
        {"a null item",
         Bytes().U16(99).U16(2).U16(20).U16(20).Append(epson).U16(0).U8(0).data,
         {"Epson"}},
    };
    int copies = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHostFile("PRN/kavelor.dat", c.bytes);
        const std::string message = LoadPrinters();
        EXPECT_TRUE(Contains(message, "is damaged")) << message;
        ASSERT_NE(PrinterList, nullptr);
        EXPECT_EQ(PrinterNames(), c.names);
        // Each damaged file gets a copy of its own; none overwrites an earlier one.
        const std::string aside =
            "PRN/kavelor.dat.damaged" + (copies == 0 ? std::string() : std::to_string(copies));
        EXPECT_TRUE(Contains(message, "C:\\PRN\\kavelor.dat.damaged")) << message;
        // The first copy has no number, the next ends in 1, and so on up to 5 for the sixth case.
        EXPECT_EQ(ReadHostFile(aside), c.bytes);
        ++copies;
    }
}

TEST_F(PrinterTest, AFailedSaveNamesTheFileAndLeavesTheOldFileAndTheList) {
    UseDirectory("C:\\PRN", "PRN");
    const SampleFile sample;
    WriteHostFile("PRN/kavelor.dat", sample.bytes);
    EXPECT_EQ(InitPrinterUnit(), "");
    EXPECT_EQ(PrinterList->Add(PrinterData("New")), PrinterEditResult::Ok);
    io_.DiskFull = true;
    const std::string message = SavePrinters();
    io_.DiskFull = false;
    EXPECT_TRUE(Contains(message, "C:\\PRN\\kavelor.dat could not be written (")) << message;
    EXPECT_TRUE(Contains(message, "disk full") || Contains(message, "space")) << message;
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat"), sample.bytes);
    EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"Ep", "Epson", "IBM", "New"}));
    // Counts the entries in PRN: just kavelor.dat itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(HostPath("PRN")),
                            std::filesystem::directory_iterator()),
              1);  // no partial file left beside it

    EXPECT_EQ(SavePrinters(), "");  // the next save writes the list again
    EXPECT_EQ(InitPrinterUnit(), "");
    EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"Ep", "Epson", "IBM", "New"}));
}

TEST_F(PrinterTest, AReadOnlyFileIsReadButNeverReplaced) {
    UseDirectory("C:\\PRN", "PRN");
    const SampleFile sample;
    WriteHostFile("PRN/kavelor.dat", sample.bytes);
    io_.ReadOnlyName = "/kavelor.dat";
    EXPECT_EQ(InitPrinterUnit(), "");
    EXPECT_EQ(PrinterNames(), sample.names);
    EXPECT_EQ(PrinterList->Add(PrinterData("New")), PrinterEditResult::Ok);
    const std::string message = SavePrinters();
    EXPECT_TRUE(Contains(message, "C:\\PRN\\kavelor.dat could not be written (access denied"))
        << message;
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat"), sample.bytes);
    // The three loaded definitions and New stay in memory, so a refused save loses no edits.
    EXPECT_EQ(PrinterList->Count(), 4);
}

TEST_F(PrinterTest, AFileThatCannotBeOpenedIsNeverReplacedByAnEmptyList) {
    UseDirectory("C:\\PRN", "PRN");
    const SampleFile sample;
    WriteHostFile("PRN/kavelor.dat", sample.bytes);
    io_.UnreadableName = "/kavelor.dat";
    const std::string told = InitPrinterUnit();
    EXPECT_TRUE(Contains(told, "C:\\PRN\\kavelor.dat could not be read")) << told;
    // The list is empty because reading failed, not because there were no definitions. Saving it
    // now would wipe out three printers, so SavePrinters must refuse until a copy can be made.
    EXPECT_EQ(PrinterList->Count(), 0);
    EXPECT_EQ(PrinterList->Add(PrinterData("New")), PrinterEditResult::Ok);
    const std::string message = SavePrinters();
    EXPECT_TRUE(Contains(message, "C:\\PRN\\kavelor.dat was not written")) << message;
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat"), sample.bytes);
    EXPECT_EQ(PrinterNames(), std::vector<std::string>{"New"});

    io_.UnreadableName.clear();  // once a copy can be kept, the list is written
    // This save first copies the old file aside and then writes the list. The old definitions are
    // not merged in: they live on only in the copy.
    const std::string notice = SavePrinters();
    EXPECT_TRUE(Contains(notice, "kept as C:\\PRN\\kavelor.dat.damaged")) << notice;
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat.damaged"), sample.bytes);
    EXPECT_EQ(InitPrinterUnit(), "");
    EXPECT_EQ(PrinterNames(), std::vector<std::string>{"New"});
}

TEST_F(PrinterTest, ADamagedFileThatCannotBeCopiedAsideIsNotReplacedUntilItIs) {
    UseDirectory("C:\\PRN", "PRN");
    const SampleFile sample;
    // Thirty bytes hold Ep (ends at 18) but only part of Epson (ends at 39).
    const std::vector<uint8_t> cut(sample.bytes.begin(), sample.bytes.begin() + 30);
    WriteHostFile("PRN/kavelor.dat", cut);
    // The full disk stops the copy aside but not the reading, so Ep is still loaded.
    io_.DiskFull = true;
    const std::string message = InitPrinterUnit();
    EXPECT_TRUE(Contains(message, "could not be copied aside")) << message;
    EXPECT_EQ(PrinterNames(), std::vector<std::string>{"Ep"});
    // The cut file is still the only trace of the broken Epson, so it must stay until it has been
    // copied.
    const std::string refused = SavePrinters();
    EXPECT_TRUE(Contains(refused, "was not written")) << refused;
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat"), cut);

    io_.DiskFull = false;
    const std::string notice = SavePrinters();
    EXPECT_TRUE(Contains(notice, "kept as C:\\PRN\\kavelor.dat.damaged")) << notice;
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat.damaged"), cut);
    EXPECT_EQ(ReadHostFile("PRN/kavelor.dat"),
              PrinterFileBytes({DefinitionBytes("Ep", "", "", "", 60)}));
}
