/*
 * Tests how the catalogue and the settings are read at start and written back, byte for byte, on a
 * temporary drive. A test builds file contents with CatalogueBytes, StoredDrawingBytes or
 * SettingsFileBytes, loads them with LoadAtStart, and checks the collection, the settings and the
 * messages in the report. Saving goes through SaveAndClose, or through Save on the catalogue where
 * the test wants the failure message. The catalogue outlasts a single load, so loops over several
 * files end each round with SaveCatalogueQuietly, which drops the changes before closing. Damage
 * is expected to cost only what cannot be read: whole records are kept and the file is copied
 * aside.
 */
#include "catalogue/catalogue_file.h"
#include "settings_store/settings_file.h"

#include "catalogue/catalogue_fixture.h"
#include "support/catalogue_start.h"

namespace {

// Data with nothing filled in; the name and directory of a drawing come from the path given beside
// it.
TDrawingData Empty() {
    return TDrawingData{};
}

}  // namespace

// A missing file is a normal first start and gives no message, unlike the empty file tried in the
// damage test below. As the defaults count as no change, closing creates neither file.
TEST_F(CatalogueTest, NoFilesGiveDefaultsAndWriteNothing) {
    const TLoadReport report = LoadAtStart();
    EXPECT_TRUE(report.Messages.empty());
    EXPECT_EQ(Drawings()->Count(), 0);
    EXPECT_EQ(Drawings()->Limit(), 100);
    EXPECT_EQ(Drawings()->Delta(), 100);
    EXPECT_EQ(SettingText(FileTypeSetting), "*.dwg");
    EXPECT_EQ(SettingText(ProgramSetting), "c:\\acad.bat");
    EXPECT_EQ(SettingText(PrinterSetting), "Epson");
    EXPECT_EQ(SettingText(AutoSaveSetting), "5");
    EXPECT_EQ(AutoSaveEvery, 5);
    EXPECT_EQ(SaveAndClose(), "");
    EXPECT_FALSE(HostFileExists("vesk.dat"));
    EXPECT_FALSE(HostFileExists("vesk.cfg"));
}

TEST_F(CatalogueTest, OneNewDrawingIsFramingPlusTheRecord) {
    LoadAtStart();
    Drawings()->Insert(std::make_unique<TDrawing>(Empty(), "C:\\DWG\\GONE.DWG"));
    EXPECT_EQ(SaveAndClose(), "");
    // The first drawing of a new catalogue gets number 1.
    const auto expected =
        CatalogueBytes({StoredDrawingBytes({.Number = 1, .Name = "GONE.DWG", .Dir = "C:\\DWG"})});
    EXPECT_EQ(ReadHostFile("vesk.dat"), expected);
    // The framing is 9 bytes: four 16-bit words in front (a type word, the count, the limit and
    // the delta) and one flag byte at the end.
    EXPECT_EQ(
        expected.size(),
        9u + StoredDrawingBytes({.Number = 1, .Name = "GONE.DWG", .Dir = "C:\\DWG"}).data.size());
}

// The numbers 7 and 3 stand against the name order on purpose: the last number must come from the
// highest record, not from the last one read. The limit of 7 and delta of 3 differ from the
// defaults of 100, so a save that wrote defaults would be noticed.
TEST_F(CatalogueTest, RecordsRoundTripInNameOrderWithTheirLimitAndDelta) {
    const auto file = CatalogueBytes({StoredDrawingBytes({.Number = 7,
                                                          .Name = "A1.DWG",
                                                          .Dir = "C:\\DWG",
                                                          .Size = 12345,
                                                          .Created = "05/03/93",
                                                          .Updated = "06/03/93",
                                                          .Client = "ACME"}),
                                      StoredDrawingBytes({.Number = 3,
                                                          .Name = "B.DWG",
                                                          .Size = 1,
                                                          .Created = "01/01/01",
                                                          .Updated = "02/01/01",
                                                          .Client = "Zed"})},
                                     7, 3);
    WriteHostFile("vesk.dat", file);
    EXPECT_TRUE(LoadAtStart().Messages.empty());
    ASSERT_EQ(Drawings()->Count(), 2);
    EXPECT_EQ(LastNumber(), 7);
    EXPECT_EQ(Clients()->Count(), 2);
    EXPECT_EQ(Drawings()->Limit(), 7);
    // A1, AA and B sort in that order, because a digit comes before a letter.
    Drawings()->Insert(std::make_unique<TDrawing>(Empty(), "C:\\AA.DWG"));  // sorts between
    EXPECT_EQ(Drawings()->At(1)->Name(), "AA.DWG");
    // One more than the highest number loaded, 7.
    EXPECT_EQ(Drawings()->At(1)->Number, 8);
    // With the extra drawing gone the save must give the first bytes again; the last number, now
    // 8, leaves no trace in the file.
    Drawings()->AtFree(1);
    EXPECT_EQ(SaveAndClose(), "");
    EXPECT_EQ(ReadHostFile("vesk.dat"), file);
}

TEST_F(CatalogueTest, RecordsReadTogetherKeepTheirTextsWhateverBecomesOfTheOthers) {
    // Loaded records share blocks of memory for their texts: a record taken out, edited or
    // outliving the catalogue and a second load must keep its own.
    std::vector<Bytes> records;
    // Numbers from 10000 have the same width, so the records sort in the order they are made and
    // index i holds D(10000 + i).
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(10000 + i);
        records.push_back(StoredDrawingBytes({.Number = static_cast<uint16_t>(i + 1),
                                              .Name = "D" + n + ".DWG",
                                              .Dir = "C:\\PROJECTS\\" + n,
                                              .Size = i,
                                              .Created = "05/03/93",
                                              .Client = "CLIENT " + n}));
    }
    WriteHostFile("vesk.dat", CatalogueBytes(records, 3000, 100));
    ASSERT_TRUE(LoadAtStart().Messages.empty());
    ASSERT_EQ(Drawings()->Count(), 3000);
    // AtDelete hands the drawing over to the caller, while the later ones move down by one: index
    // 1499 is still D11499, but 1501 is now D11502.
    std::unique_ptr<TDrawing> kept = Drawings()->AtDelete(1500);
    Drawings()->At(1499)->SetComments("EDITED");
    // A text far longer than the one loaded must find room without running over its neighbours.
    Drawings()->At(1501)->SetClient(std::string(255, 'Q'));
    // A copy by value, which must not depend on the drawing it was made from; the last of the 2999
    // left is D12999.
    TDrawing copy = *Drawings()->At(Drawings()->Count() - 1);
    // Drops the collection and its records, so that kept and copy are all that remains of the
    // first load.
    TheCatalogue().SetDrawings(nullptr);
    // The second load reads the unchanged file and may reuse the memory just given back, which
    // would show in kept or copy if they still pointed there.
    ASSERT_TRUE(LoadAtStart().Messages.empty());
    TheCatalogue().SetDrawings(nullptr);

    EXPECT_EQ(kept->Name(), "D11500.DWG");
    EXPECT_EQ(kept->Dir(), "C:\\PROJECTS\\11500");
    EXPECT_EQ(kept->Client(), "CLIENT 11500");
    EXPECT_EQ(kept->Created.Str(), "05/03/93");
    EXPECT_EQ(kept->Updated.Str(), "");
    EXPECT_EQ(copy.Name(), "D12999.DWG");
    EXPECT_EQ(copy.Client(), "CLIENT 12999");
    // No comments were given for this record, and they read back as a single blank, not as an
    // empty text.
    EXPECT_EQ(copy.Comments(), " ");
}

// Tries every shorter length of a two-record file, from nothing at all to the whole file without
// its end flag. Each is damage and gives exactly one message.
TEST_F(CatalogueTest, DamagedCataloguesKeepWhatTheyHeldAndAreCopiedAside) {
    const auto file = CatalogueBytes(
        {StoredDrawingBytes({.Number = 1, .Name = "A.DWG", .Size = 1, .Client = "x"}),
         StoredDrawingBytes({.Number = 2, .Name = "B.DWG", .Size = 2, .Client = "y"})});
    // One size serves both records, since their texts have the same lengths.
    const size_t recordSize =
        StoredDrawingBytes({.Number = 1, .Name = "A.DWG", .Size = 1, .Client = "x"}).data.size();
    for (size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // Starts from an empty drive, so that the copy found below was made in this round.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        WriteHostFile("vesk.dat", std::vector<uint8_t>(file.begin(), file.begin() + cut));
        // The last number would otherwise stay from the round before and hide a wrong one from
        // this load.
        TheCatalogue().SetLastNumber(0);
        const TLoadReport report = LoadAtStart();
        ASSERT_EQ(report.Messages.size(), 1u);
        // The first 8 bytes are the header, and only records complete after it count. A cut at 8 +
        // recordSize gives 1, one byte less gives 0, and a cut just before the flag gives 2.
        const int whole =
            cut < 8 ? 0 : static_cast<int>(std::min<size_t>((cut - 8) / recordSize, 2));
        EXPECT_EQ(Drawings()->Count(), whole);
        EXPECT_NE(report.Messages[0].find(std::to_string(whole) + " drawings could be read"),
                  std::string::npos);
        EXPECT_NE(report.Messages[0].find("vesk.dat.damaged"), std::string::npos);
        EXPECT_EQ(ReadHostFile("vesk.dat.damaged"), ReadHostFile("vesk.dat"));
        for (int i = 0; i < Drawings()->Count(); ++i)
            EXPECT_NE(Drawings()->At(i), nullptr);
        // A record cut short gives no name and no number.
        EXPECT_EQ(Clients()->Count(), whole);
        // The records are numbered 1 and 2, so the highest number read equals how many were read.
        EXPECT_EQ(LastNumber(), whole);
        SaveCatalogueQuietly();
    }
}

TEST_F(CatalogueTest, UndeclaredTypesAndImpossibleCountsAreDamage) {
    // The words are the type, the count, the limit and the delta. In the second case 777 stands
    // where a record's type should be; in the third, five records are promised and the file ends;
    // in the last, 0xFFFF is -1 as a signed 16-bit number.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a settings list in place of the catalogue", SettingsFileBytes({"a", "b", "c", "d"})},
        {"an undeclared record type", Bytes().U16(101).U16(1).U16(100).U16(100).U16(777).data},
        {"a count of records that are not there", Bytes().U16(101).U16(5).U16(2).U16(100).data},
        {"a negative count", Bytes().U16(101).U16(0xFFFF).U16(100).U16(100).data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHostFile("vesk.dat", c.bytes);
        const TLoadReport report = LoadAtStart();
        ASSERT_EQ(report.Messages.size(), 1u);
        EXPECT_EQ(Drawings()->Count(), 0);
        SaveCatalogueQuietly();
    }
}

// Changes the framing around three sound records. A wrong count, a wrong end flag or extra bytes
// are damage, while an unusable limit or delta is quietly replaced, because no record depends on
// it.
TEST_F(CatalogueTest, OnlyTheFramingASaveWritesIsTakenAsWhole) {
    const auto file = CatalogueBytes(
        {StoredDrawingBytes({.Number = 1, .Name = "A.DWG", .Size = 1, .Client = "x"}),
         StoredDrawingBytes({.Number = 2, .Name = "B.DWG", .Size = 2, .Client = "y"}),
         StoredDrawingBytes({.Number = 3, .Name = "C.DWG", .Size = 3, .Client = "z"})});
    // Lays bytes over a copy of the file at an offset, lengthening it when they reach past the
    // end. Words are stored low byte first, so with(2, {2}) turns the count of 3 into 2.
    const auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        auto changed = file;
        changed.resize(std::max(changed.size(), at + bytes.size()));
        std::copy(bytes.begin(), bytes.end(), changed.begin() + static_cast<long>(at));
        return changed;
    };
    // The end flag is the last byte, so flag + 1 is the first place after the file.
    const size_t flag = file.size() - 1;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Whether a message and a copy aside are expected; the three numbers below it are checked
        // either way.
        bool damaged;
        int records;
        // A limit is kept when it has room for the records and is not too large: 3 and 101 stay,
        // while 1, 0x4064 and the negative 0x8064 become 100. The count of 0x4003 is 16387, and
        // there the limit ends at 16380 although three records were read.
        int limit;
        // Zero and negative values become 100; the large 0x4064 is positive and stays.
        int delta;
    } cases[] = {
        {"count lowered: the flag would be read from a record", with(2, {2}), true, 2, 100, 100},
        {"count lowered to none", with(2, {0}), true, 0, 100, 100},
        {"count raised", with(2, {4}), true, 3, 100, 100},
        {"count's high byte set", with(3, {0x40}), true, 3, 16380, 100},
        {"end flag 2", with(flag, {2}), true, 3, 100, 100},
        {"end flag 0x80", with(flag, {0x80}), true, 3, 100, 100},
        {"a byte after the end flag", with(flag + 1, {0}), true, 3, 100, 100},
        {"a record after the end flag",
         with(flag + 1,
              StoredDrawingBytes({.Number = 4, .Name = "D.DWG", .Size = 4, .Client = "w"}).data),
         true, 3, 100, 100},
        {"end flag 1", with(flag, {1}), false, 3, 100, 100},
        {"limit negative", with(4, {0x64, 0x80}), false, 3, 100, 100},
        {"limit below the count", with(4, {0x01, 0x00}), false, 3, 100, 100},
        {"limit above any collection", with(4, {0x64, 0x40}), false, 3, 100, 100},
        {"limit a little higher", with(4, {0x65, 0x00}), false, 3, 101, 100},
        {"delta negative", with(6, {0x64, 0x80}), false, 3, 100, 100},
        {"delta 0", with(6, {0x00, 0x00}), false, 3, 100, 100},
        {"delta 0 and the limit the count", with(4, {0x03, 0x00, 0x00, 0x00}), false, 3, 3, 100},
        {"delta flipped high", with(6, {0x64, 0x40}), false, 3, 100, 0x4064},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a copy from an earlier damaged case would still be there and fail the check
        // that a whole file leaves none.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        WriteHostFile("vesk.dat", c.bytes);
        const TLoadReport report = LoadAtStart();
        ASSERT_EQ(Drawings()->Count(), c.records);
        EXPECT_EQ(Drawings()->Limit(), c.limit);
        EXPECT_EQ(Drawings()->Delta(), c.delta);
        // Holds for a file with end flag 1 too: the stored flag is accepted but does not switch
        // duplicates on.
        EXPECT_FALSE(Drawings()->Duplicates());
        if (c.damaged) {
            ASSERT_EQ(report.Messages.size(), 1u);
            EXPECT_NE(report.Messages[0].find("vesk.dat is damaged: " + std::to_string(c.records) +
                                              " drawings could be read"),
                      std::string::npos);
            EXPECT_EQ(ReadHostFile("vesk.dat.damaged"), c.bytes);
        } else {
            EXPECT_TRUE(report.Messages.empty());
            EXPECT_FALSE(HostFileExists("vesk.dat.damaged"));
        }
        // Whatever the flag said, a second drawing of a name already held is refused.
        EXPECT_EQ(Drawings()->Insert(std::make_unique<TDrawing>(Empty(), "C:\\A.DWG")),
                  c.records > 0 ? CollectionResult::Duplicate : CollectionResult::Ok);
        // The drawing just inserted is a change in the case without records; it is forgotten here
        // so that closing does not write it.
        SaveCatalogueQuietly();
    }
}

TEST_F(CatalogueTest, SettingsWithBytesAfterTheirEndAreDamage) {
    auto file = SettingsFileBytes({"*.DXF", "c:\\cad.bat", "Epson", "7"});
    // A single zero byte after the last string is enough, and the four settings before it are
    // still used.
    file.push_back(0);
    WriteHostFile("vesk.cfg", file);
    const TLoadReport report = LoadAtStart();
    ASSERT_EQ(report.Messages.size(), 1u);
    EXPECT_NE(report.Messages[0].find("vesk.cfg is damaged"), std::string::npos);
    EXPECT_EQ(SettingText(FileTypeSetting), "*.DXF");
    EXPECT_EQ(SettingText(AutoSaveSetting), "7");
    EXPECT_TRUE(HostFileExists("vesk.cfg.damaged"));
}

// Too few strings count as damage, with a message and a copy. Those that are there keep their
// places, and the missing ones take the defaults, here Epson and 5.
TEST_F(CatalogueTest, SettingsOfOtherThanFourStringsAreCompleted) {
    WriteHostFile("vesk.cfg", SettingsFileBytes({"*.DXF", "c:\\cad.bat"}));
    const TLoadReport report = LoadAtStart();
    ASSERT_EQ(report.Messages.size(), 1u);
    EXPECT_NE(report.Messages[0].find("vesk.cfg"), std::string::npos);
    ASSERT_EQ(Settings->Count(), 4);
    EXPECT_EQ(SettingText(FileTypeSetting), "*.DXF");
    EXPECT_EQ(SettingText(ProgramSetting), "c:\\cad.bat");
    EXPECT_EQ(SettingText(PrinterSetting), "Epson");
    EXPECT_EQ(SettingText(AutoSaveSetting), "5");
    EXPECT_TRUE(HostFileExists("vesk.cfg.damaged"));
}

// The number is worked out from the text, which itself stays as written. Text that is no number,
// an empty one and a negative one give 0, a value too large stops at 65535, and a dollar sign
// marks hexadecimal, so $10 is 16.
TEST_F(CatalogueTest, AutoSaveComesFromTheSettingReadAtStart) {
    struct Case {
        std::string text;
        uint16_t every;
    } cases[] = {{"3", 3}, {"0", 0}, {"", 0}, {"abc", 0}, {"-4", 0}, {"99999", 65535}, {"$10", 16}};
    for (const auto& c : cases) {
        WriteHostFile("vesk.cfg", SettingsFileBytes({"*.dwg", "p", "Epson", c.text}));
        LoadAtStart();
        EXPECT_EQ(AutoSaveEvery, c.every) << "autosave text \"" << c.text << '"';
        EXPECT_EQ(SettingText(AutoSaveSetting), c.text);
        SaveCatalogueQuietly();
    }
}

TEST_F(CatalogueTest, AReadOnlyCatalogueIsShownButNeverReplaced) {
    const auto file = CatalogueBytes(
        {StoredDrawingBytes({.Number = 1, .Name = "A.DWG", .Size = 1, .Client = "x"})});
    WriteHostFile("vesk.dat", file);
    // Set before the load, because the load itself must notice and report that the file cannot be
    // written.
    io_.ReadOnlyName = "/vesk.dat";
    const TLoadReport report = LoadAtStart();
    EXPECT_TRUE(report.ReadOnly);
    ASSERT_EQ(report.Messages.size(), 1u);
    EXPECT_EQ(Drawings()->Count(), 1);
    // Gives the catalogue a change to save; without one Save would have nothing to write and no
    // failure to report.
    Drawings()->DeleteAt(0);
    const std::string message = TheCatalogue().Save();
    EXPECT_NE(message.find("vesk.dat could not be written"), std::string::npos);
    EXPECT_EQ(ReadHostFile("vesk.dat"), file);
}

TEST_F(CatalogueTest, AFailedSaveLeavesTheOldFileAndTheCatalogue) {
    const auto file = CatalogueBytes(
        {StoredDrawingBytes({.Number = 1, .Name = "A.DWG", .Size = 1, .Client = "x"})});
    WriteHostFile("vesk.dat", file);
    LoadAtStart();
    Drawings()->Insert(std::make_unique<TDrawing>(Empty(), "C:\\B.DWG"));
    // Set after the load and the insert and cleared right after Save, so that this one save is all
    // that meets the full disk.
    io_.DiskFull = true;
    const std::string message = TheCatalogue().Save();
    io_.DiskFull = false;
    EXPECT_NE(message.find("vesk.dat could not be written"), std::string::npos);
    EXPECT_EQ(ReadHostFile("vesk.dat"), file);
    // The old record and the new one are both still in memory, so the change is not lost with the
    // failed save.
    EXPECT_EQ(Drawings()->Count(), 2);
}

TEST_F(CatalogueTest, ACatalogueOrSettingsThatArePipesAreToldAndNotRead) {
    // Reading a pipe that nobody writes would wait for ever.
    ASSERT_EQ(mkfifo(HostPath("vesk.dat").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(HostPath("vesk.cfg").c_str(), 0644), 0);
    const TLoadReport report = LoadAtStart();
    // One message for each file, the catalogue's first. Both then fall back to what a start
    // without files gives: no drawings and the default settings.
    ASSERT_EQ(report.Messages.size(), 2u);
    EXPECT_NE(report.Messages[0].find("it is a pipe or a device, not a file"), std::string::npos)
        << report.Messages[0];
    EXPECT_NE(report.Messages[1].find("vesk.cfg could not be read"), std::string::npos);
    EXPECT_EQ(Drawings()->Count(), 0);
    EXPECT_EQ(SettingText(FileTypeSetting), "*.dwg");
}
