#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "limits_fixture.h"
#include "platform/dos/free_memory.h"
#include "program/commands.h"
#include "settings_store/settings_file.h"

namespace {

constexpr int kDrawings = 16000;

std::string NameOf(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%05d.DWG", i);
    return name;
}

// 16,000 drawings in 16 directories of C:\DWG, a hundred clients, ten products and salesmen;
// drawing i has number i + 1.
std::vector<TStoredDrawing> BigCatalogue() {
    std::vector<TStoredDrawing> records(kDrawings);
    for (int i = 0; i < kDrawings; ++i) {
        TStoredDrawing& r = records[static_cast<size_t>(i)];
        r.Number = static_cast<uint16_t>(i + 1);
        r.Name = NameOf(i);
        r.Dir = "C:\\DWG\\P" + std::to_string(i % 16);
        r.Size = 1000 + i;
        r.Created = "01/02/93";
        r.Updated = "24/12/95";
        r.Client = "Client " + std::to_string(i % 100);
        r.Product = "Product " + std::to_string(i % 10);
        r.Salesman = "Salesman " + std::to_string(i % 10);
        r.Comments = "Comment " + std::to_string(i);
        r.Kind = static_cast<uint16_t>(i % 2);
    }
    return records;
}

uint64_t AMegabyte() {
    return 1 << 20;
}

class BigCatalogueTest : public LimitsTest {
  protected:
    void SetUp() override {
        WriteHostFile("vesk.dat", CatalogueBytes(BigCatalogue()));
        Start();
    }
    // How many entries a written report holds.
    static int EntryCount(const std::string& text) {
        int n = 0;
        for (size_t pos = text.find("---------- "); pos != std::string::npos;
             pos = text.find("---------- ", pos + 1))
            ++n;
        return n;
    }
};

}  // namespace

TEST_F(BigCatalogueTest, LoadsWholeAndCountsEveryDrawing) {
    ASSERT_EQ(Drawings()->Count(), kDrawings);
    EXPECT_NE(Row(0).find("16000 drawings"), std::string::npos) << Row(0);
    EXPECT_EQ(LastNumber(), kDrawings);
    EXPECT_EQ(Clients()->Count(), 100);
    EXPECT_EQ(Products()->Count(), 10);
    EXPECT_EQ(Salesmen()->Count(), 10);
    EXPECT_EQ(Drawings()->At(kDrawings - 1)->Name(), NameOf(kDrawings - 1));
}

TEST_F(BigCatalogueTest, TheChooserReachesTheLastDrawingAndItsInformationBoxOpens) {
    Driver->Pause();
    Driver->Key(kbEnd);
    Driver->Pause();
    Driver->Key(kbEnter);  // the last drawing's information box
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEsc);  // the chooser again, then off
    Command(cmDisplayDrawing);
    EXPECT_FALSE(Driver->RanDry());
    const int box = LastShotHolding("Last updated:");
    ASSERT_GE(box, 0) << LastShot();
    const std::string shot = ShotDump(box);
    for (const char* text : {"C:\\DWG\\P15\\D15999.DWG", "16000", "Block", "16999 bytes",
                             "Client 99", "Comment 15999"})
        EXPECT_NE(shot.find(text), std::string::npos) << text << "\n" << shot;
    // The chooser came back on the drawing just shown, in view.
    EXPECT_GT(LastShotHolding("D15999.DWG"), box) << LastShot();
}

TEST_F(BigCatalogueTest, AReportOfAllToAFileHoldsEveryEntry) {
    Driver->Key(kbDown);
    Driver->Key(kbDown);
    Driver->Key(kbEnter);  // "Choose output": File
    Driver->Key(kbEnter);  // "Get Range": every directory
    Driver->Type("all.txt");
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEnter);  // the box that tells where the report went
    const auto start = std::chrono::steady_clock::now();
    Command(cmShowByDirectory);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(Driver->RanDry());
    EXPECT_TRUE(AnyShotHolds("The report of 16000 drawings")) << LastShot();
    const std::string text = HostText("all.txt");
    EXPECT_EQ(EntryCount(text), kDrawings);
    EXPECT_EQ(text.rfind("---------- C:\\DWG\\P0\\D00000.DWG ----------\r\n", 0), 0u);
    EXPECT_NE(text.find("---------- C:\\DWG\\P9\\D15993.DWG ----------\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "\f\r\n");
    RecordProperty(
        "report_ms",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

// One client of the hundred, so the lines of the whole catalogue are not sorted twice.
TEST_F(BigCatalogueTest, AClientReportOnTheScreenScrollsToItsLastLine) {
    Driver->Key(kbEnter);  // "Choose output": Screen
    Driver->Key(kbEnd);    // "Get Range": from "Client 0" to "Client 99" becomes 99 to 99
    Driver->Key(kbBack);
    Driver->Type("99");
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEnd);
    Driver->Pause();
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEsc);
    Driver->Key(kbEsc);
    Command(cmShowByClient);
    EXPECT_FALSE(Driver->RanDry());
    // Client 99 sorts last; its last drawing by name is D15999.DWG, number 16000.
    const int last = LastShotHolding("16000 Client 99");
    ASSERT_GE(last, 0) << LastShot();
    EXPECT_NE(ShotDump(last).find("D15999.DWG"), std::string::npos) << ShotDump(last);
    EXPECT_EQ(LastShotHolding("Client 98"), -1);
    EXPECT_GT(LastShotHolding("C:\\DWG\\P15\\D15999.DWG"), last) << LastShot();
}

TEST_F(BigCatalogueTest, StatisticsCountTheWholeCatalogue) {
    const dos::TMemoryFigure before = dos::SetMemoryFigure(&AMegabyte);
    Driver->Pause();
    Driver->Key(kbEnter);
    Command(cmShowTotals);
    dos::SetMemoryFigure(before);
    const int box = LastShotHolding("System statistics");
    ASSERT_GE(box, 0) << LastShot();
    const std::string shot = ShotDump(box);
    EXPECT_NE(shot.find("16000 drawings,   10 products,"), std::string::npos) << shot;
    EXPECT_NE(shot.find("100 clients,   10 salesmen."), std::string::npos) << shot;
    EXPECT_NE(shot.find("1048576 bytes memory available"), std::string::npos) << shot;
}

TEST_F(BigCatalogueTest, TheLastDrawingIsEditedAndRemovedThroughTheChooser) {
    Driver->Key(kbEnd);
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbTab), Driver->Key(kbTab), Driver->Key(kbTab);
    Driver->Type("Edited");
    Driver->Key(AltKey('O'));
    Command(cmEditDrawing);
    EXPECT_FALSE(Driver->RanDry());
    const int dialog = LastShotHolding("C:\\DWG\\P15\\D15999.DWG");
    ASSERT_GE(dialog, 0) << LastShot();
    EXPECT_NE(ShotDump(dialog).find("Comment 15999"), std::string::npos) << ShotDump(dialog);
    EXPECT_EQ(Drawings()->At(kDrawings - 1)->Comments(), "Edited");

    Driver->Key(kbEnd);
    Driver->Key(kbEnter);
    Driver->Key(kbEnter);  // yes, delete it
    Driver->Key(kbEnter);  // the notice
    Command(cmRemoveDrawing);
    EXPECT_FALSE(Driver->RanDry());
    EXPECT_EQ(Drawings()->Count(), kDrawings - 1);
    EXPECT_EQ(Drawings()->At(kDrawings - 2)->Name(), NameOf(kDrawings - 2));
    EXPECT_NE(Row(0).find("15999 drawings"), std::string::npos) << Row(0);
}

TEST_F(BigCatalogueTest, ADrawingAddedTakesTheNextNumberAndItsPlace) {
    WriteHostFile("NEW/A0.DWG", "new");
    Settings->AtPut(FileTypeSetting, "C:\\NEW\\*.DWG");
    Driver->Key(kbEnter);  // the picker's only file
    Driver->Type("New client");
    Driver->Key(AltKey('O'));
    Command(cmAddDrawing);
    EXPECT_FALSE(Driver->RanDry());
    ASSERT_EQ(Drawings()->Count(), kDrawings + 1);
    const TDrawing* added = Drawings()->At(0);
    EXPECT_EQ(added->FullPath(), "C:\\NEW\\A0.DWG");
    EXPECT_EQ(added->Number, kDrawings + 1);
    EXPECT_EQ(added->Size, 3);
    EXPECT_NE(Row(0).find("16001 drawings"), std::string::npos) << Row(0);
}

// Every drawing's file is there but two; the rest are refreshed (their sizes differ).
TEST_F(BigCatalogueTest, TheWeedRefreshesEveryEntryAndOffersTheMissingOnes) {
    for (int dir = 0; dir < 16; ++dir)
        std::filesystem::create_directories(HostPath("DWG/P" + std::to_string(dir)));
    for (int i = 0; i < kDrawings; ++i)
        if (i != 77 && i != 15998)
            std::ofstream(HostPath("DWG/P" + std::to_string(i % 16)) / NameOf(i));
    Driver->Key(AltKey('Y'));  // "Update database": yes
    Driver->Pause();
    Driver->Key(AltKey('Y'));  // D00077.DWG: take it out
    Driver->Pause();
    Driver->Key(AltKey('N'));  // D15998.DWG: keep it
    const auto start = std::chrono::steady_clock::now();
    Command(cmUpdateWeed);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(Driver->RanDry());
    // The question box wraps its text: look for its parts.
    for (const char* path : {"C:\\DWG\\P13\\D00077.DWG", "C:\\DWG\\P14\\D15998.DWG"}) {
        const int box = LastShotHolding(path);
        ASSERT_GE(box, 0) << path << "\n" << LastShot();
        EXPECT_NE(ShotDump(box).find("no longer"), std::string::npos) << ShotDump(box);
    }
    ASSERT_EQ(Drawings()->Count(), kDrawings - 1);
    EXPECT_EQ(Drawings()->At(77)->Name(), NameOf(78));
    int refreshed = 0;
    Drawings()->ForEach([&](const TDrawing& d) { refreshed += d.Size == 0 ? 1 : 0; });
    EXPECT_EQ(refreshed, kDrawings - 2);
    EXPECT_TRUE(CatalogDirty());
    RecordProperty(
        "weed_ms",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

TEST_F(BigCatalogueTest, SavedAfterAChangeAndLoadedAgainAllButTheRemovedOne) {
    Drawings()->DeleteAt(0);
    Stop();
    Renew();
    InitSettingsStore();
    Start();
    EXPECT_EQ(Drawings()->Count(), kDrawings - 1);
    EXPECT_NE(Row(0).find("15999 drawings"), std::string::npos) << Row(0);
    EXPECT_EQ(Drawings()->At(0)->Name(), NameOf(1));
    EXPECT_EQ(Drawings()->At(kDrawings - 2)->Comments(), "Comment 15999");
}

namespace {

// 16,000 drawings each of its own client, in the order of the names. (In the reverse order
// every client goes to the front of its sorted list while loading: about twenty seconds under
// the sanitizers, half a second in a release build; a matter for the benchmarks.)
class DistinctClientsTest : public LimitsTest {
  protected:
    void SetUp() override {
        std::vector<TStoredDrawing> records = BigCatalogue();
        for (int i = 0; i < kDrawings; ++i) {
            char client[16];
            std::snprintf(client, sizeof client, "Client %05d", i);
            records[static_cast<size_t>(i)].Client = client;
        }
        WriteHostFile("vesk.dat", CatalogueBytes(records));
        const auto start = std::chrono::steady_clock::now();
        Start();
        loadMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    }
    long long loadMs_ = 0;
};

}  // namespace

TEST_F(DistinctClientsTest, TheRangesPickListOffersEveryClient) {
    RecordProperty("load_ms", std::to_string(loadMs_));
    ASSERT_EQ(Clients()->Count(), kDrawings);
    EXPECT_EQ(Clients()->At(kDrawings - 1), "Client 15999");
    // Show by client on the screen; F2 on "To" lists all clients; Home picks the first, so
    // the report holds the one drawing of "Client 00000" alone.
    Driver->Key(kbEnter);
    Driver->Key(kbTab);
    Driver->Key(kbF2);
    Driver->Pause();
    Driver->Key(kbEnd);
    Driver->Pause();
    Driver->Key(kbHome);
    ReportToScreen(cmShowByClient);
    EXPECT_FALSE(Driver->RanDry());
    EXPECT_TRUE(AnyShotHolds("Client 15999")) << LastShot();
    const int report = LastShotHolding("Show by client");
    ASSERT_GE(report, 0) << LastShot();
    const std::string shot = ShotDump(report);
    EXPECT_NE(shot.find("    1 Client 00000"), std::string::npos) << shot;
    EXPECT_EQ(shot.find("Client 00001"), std::string::npos) << shot;
}
