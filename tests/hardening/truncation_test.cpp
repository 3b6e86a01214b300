/*
 * Cuts a saved catalogue and a saved settings file at each possible length and loads what is left.
 * The fixture writes a catalogue of four records and keeps the bytes of each one; the tests then
 * work out from the item sizes how many items lie whole before a cut, and expect exactly those
 * back. Both loops reset the program and clear the drive before laying the shortened file, so no
 * cut sees what the one before it left. A catalogue that lost records must also save and load
 * again without a message.
 */
#include <algorithm>

#include "catalogue/drawing.h"
#include "hardening_drive.h"
#include "support/catalogue_start.h"
#include "support/drawing_data.h"

namespace {

constexpr size_t kHeaderSize = 8;  // type number, Count, Limit, Delta

// The last text is as long as the client's name, so the records differ in length: 25 letters bring
// 25 dashes, and an empty client leaves both that text and the one before it empty.
TDrawingData DataOf(const std::string& client, const std::string& product, uint16_t kind) {
    return DrawingData(client, product, client.empty() ? "" : "Jones",
                       std::string(client.size(), '-'), kind);
}

class Truncation : public HardeningDrive {
  protected:
    // A catalogue as the program writes it, with files found and files gone, texts long and
    // empty, in a root and below; each record's bytes in file order.
    std::vector<uint8_t> WrittenCatalogue(std::vector<std::vector<uint8_t>>& records) {
        Lay("ROOT.DWG", std::vector<uint8_t>(300, 'r'));
        std::filesystem::create_directories(root_ / "DWG");
        Lay("DWG/PLAN.DWG", std::vector<uint8_t>(5000, 'p'));
        LoadAtStart();
        Drawings()->Insert(std::make_unique<TDrawing>(DataOf("ACME", "Pump", 0), "C:\\ROOT.DWG"));
        Drawings()->Insert(std::make_unique<TDrawing>(DataOf("", "", 1), "C:\\DWG\\PLAN.DWG"));
        Drawings()->Insert(std::make_unique<TDrawing>(DataOf(std::string(25, 'Z'), "Valve", 0),
                                                      "C:\\DWG\\GONE.DWG"));
        Drawings()->Insert(std::make_unique<TDrawing>(DataOf("Zed", "\xB0\xB1", 1), "C:\\A.DWG"));
        EXPECT_EQ(TheCatalogue().Save(), "");
        // Taken by position in the collection, not by order of insertion, because the test
        // compares by position after loading.
        for (int i = 0; i < Drawings()->Count(); ++i)
            records.push_back(StoredBytes(Drawings()->At(i)));
        const std::vector<uint8_t> file = Read(CatalogueFileName).value();
        ResetProgram();
        ClearDrive();
        return file;
    }

    // The size must not be past the end of the bytes; nothing checks it here.
    static std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
        return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
    }
};

// How many items lie whole in the first cut bytes of a file of items of these sizes.
int WholeItems(size_t cut, const std::vector<size_t>& sizes) {
    if (cut < kHeaderSize)
        return 0;
    size_t end = kHeaderSize;
    int whole = 0;
    for (size_t size : sizes) {
        end += size;
        // An item that ends exactly at the cut is whole. With sizes 6, 17, 1 and 3 the ends are
        // 14, 31, 32 and 35, so a cut at 31 gives 2 and a cut at 30 gives 1.
        if (end > cut)
            break;
        ++whole;
    }
    return whole;
}

TEST_F(Truncation, ACatalogueCutAnywhereLoadsTheRecordsBeforeTheCut) {
    std::vector<std::vector<uint8_t>> records;
    const std::vector<uint8_t> file = WrittenCatalogue(records);
    ASSERT_EQ(records.size(), 4u);
    std::vector<size_t> sizes;
    for (const auto& r : records)
        sizes.push_back(r.size());
    // Runs from the empty file to the uncut one, which is the only length that must load without a
    // message. A cut that falls between two records is still reported.
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(file.size()));
        ResetProgram();
        ClearDrive();
        Lay(CatalogueFileName, Cut(file, cut));
        const TLoadReport report = LoadAtStart();
        const int whole = WholeItems(cut, sizes);
        ASSERT_NE(Drawings(), nullptr);
        ASSERT_EQ(Drawings()->Count(), whole);
        // Stays 0 when no record is kept, and the last number given out is then expected to be 0
        // too.
        uint16_t highest = 0;
        for (int i = 0; i < whole; ++i) {
            ASSERT_NE(Drawings()->At(i), nullptr);
            EXPECT_EQ(StoredBytes(Drawings()->At(i)), records[static_cast<size_t>(i)]);
            highest = std::max(highest, Drawings()->At(i)->Number);
        }
        EXPECT_EQ(LastNumber(), highest);
        EXPECT_EQ(report.Messages.size(), cut < file.size() ? 1u : 0u);
        // What was kept is saved whole, and loads again without complaint.
        TheCatalogue().NoteChange();
        ASSERT_EQ(SaveAndClose(), "");
        Settings.reset();
        Renew();
        InitSettingsStore();
        EXPECT_TRUE(LoadAtStart().Messages.empty());
        EXPECT_EQ(Drawings()->Count(), whole);
    }
}

TEST_F(Truncation, SettingsCutAnywhereKeepTheTextsBeforeTheCut) {
    LoadAtStart();
    const std::vector<std::string> texts = {"*.DXF", "d:\\cad\\start.bat", "", "17"};
    for (int i = 0; i < SettingCount; ++i)
        Settings->AtPut(i, texts[static_cast<size_t>(i)]);
    ASSERT_EQ(SaveSettings(), "");
    const std::vector<uint8_t> file = Read(SettingsFileName).value();
    std::vector<size_t> sizes;
    // A text takes one byte more than its characters, so the empty one still takes 1 and can be
    // cut off.
    for (const auto& text : texts)
        sizes.push_back(1 + text.size());
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(file.size()));
        ResetProgram();
        ClearDrive();
        Lay(SettingsFileName, Cut(file, cut));
        const TLoadReport report = LoadAtStart();
        const int whole = WholeItems(cut, sizes);
        ASSERT_NE(Settings, nullptr);
        ASSERT_EQ(Settings->Count(), SettingCount);
        for (int i = 0; i < SettingCount; ++i) {
            EXPECT_EQ(Settings->At(i),
                      i < whole ? texts[static_cast<size_t>(i)] : std::string(DefaultSetting(i)))
                << "setting " << i;
        }
        // Part of a text is not used: with only the "1" of "17" left, the interval is the default
        // 5, not 1.
        EXPECT_EQ(AutoSaveEvery, whole == SettingCount ? 17 : 5);
        EXPECT_EQ(report.Messages.size(), cut < file.size() ? 1u : 0u);
    }
}

}  // namespace
