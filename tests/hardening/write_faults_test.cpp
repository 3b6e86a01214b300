#include <cstdio>

#include "catalog/drawing.h"
#include "write_faults.h"

namespace {

TDrawingData DataOf(const std::string& client, const std::string& comments, uint16_t kind) {
    TDrawingData data;
    data.Client.Assign(client);
    data.Product.Assign("Pump housing");
    data.Salesman.Assign("Smith");
    data.Comments.Assign(comments);
    data.Kind = kind;
    return data;
}

// Enough drawings that the catalogue takes several buffers to write.
void AddDrawings(int count) {
    for (int i = 0; i < count; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "C:\\DWG\\D%03d.DWG", i);
        Drawings->Insert(std::make_unique<TDrawing>(
            DataOf("Client " + std::to_string(i % 7), std::string(40, 'a' + i % 26), i % 2), path));
    }
}

// A user's session before the save: one drawing added, one edited, one removed.
void LoadAndChangeCatalogue() {
    LoadCatalogue();
    Drawings->Insert(std::make_unique<TDrawing>(DataOf("New", "", 0), "C:\\DWG\\NEW.DWG"));
    Drawings->At(3)->ApplyData(DataOf("Edited", "changed text", 1));
    Drawings->DeleteAt(10);
}

void LoadAndChangeSettings() {
    LoadCatalogue();
    Settings->AtPut(FileTypeSetting, "*.DXF");
    Settings->AtPut(PrinterSetting, "");
    Settings->AtPut(AutoSaveSetting, "12");
}

class CatalogueWriteFaults : public WriteFaultTest {
  protected:
    std::vector<uint8_t> OldCatalogue() {
        ClearDrive();
        LoadCatalogue();
        AddDrawings(60);
        EXPECT_EQ(SaveCatalogue(false), "");
        const std::vector<uint8_t> bytes = Read(CatalogFileName).value();
        ResetProgram();
        return bytes;
    }
    std::vector<uint8_t> OldSettings() {
        ClearDrive();
        LoadCatalogue();
        EXPECT_EQ(SaveSettings(), "");
        const std::vector<uint8_t> bytes = Read(SettingsFileName).value();
        ResetProgram();
        return bytes;
    }
};

TEST_F(CatalogueWriteFaults, AFailedCatalogueSaveKeepsTheOldFileAndTheCatalogue) {
    const SavedFile file{CatalogFileName, OldCatalogue(), LoadAndChangeCatalogue,
                         [] { return SaveCatalogue(false); }};
    const std::vector<uint8_t> written = ExpectEveryWriteFaultHandled(file);
    EXPECT_GE(io_.Calls(FaultyIo::Step::Write), 5) << "the catalogue fills several buffers";
    EXPECT_EQ(written, StoredBytes(Drawings.get()));
    ASSERT_EQ(Drawings->Count(), 60);
    EXPECT_EQ(Drawings->At(3)->Client(), "Edited");
}

TEST_F(CatalogueWriteFaults, AFailedFirstCatalogueSaveLeavesNoFile) {
    const SavedFile file{CatalogFileName, std::nullopt,
                         [] {
                             LoadCatalogue();
                             AddDrawings(3);
                         },
                         [] { return SaveCatalogue(false); }};
    ExpectEveryWriteFaultHandled(file);
}

TEST_F(CatalogueWriteFaults, AFailedSaveAtExitKeepsTheOldFile) {
    SavedFile file{CatalogFileName, OldCatalogue(), LoadAndChangeCatalogue,
                   [] { return SaveCatalogue(true); }};
    file.KeepsData = false;  // leaving the program lets the catalogue go whatever happened
    ExpectEveryWriteFaultHandled(file);
}

TEST_F(CatalogueWriteFaults, AFailedSettingsSaveKeepsTheOldFileAndTheSettings) {
    const SavedFile file{SettingsFileName, OldSettings(), LoadAndChangeSettings, SaveSettings};
    ExpectEveryWriteFaultHandled(file);
    EXPECT_EQ(SettingText(FileTypeSetting), "*.DXF");
    EXPECT_EQ(SettingText(AutoSaveSetting), "12");
}

TEST_F(CatalogueWriteFaults, AFailedFirstSettingsSaveLeavesNoFile) {
    const SavedFile file{SettingsFileName, std::nullopt, LoadAndChangeSettings, SaveSettings};
    ExpectEveryWriteFaultHandled(file);
}

TEST_F(CatalogueWriteFaults, InterruptedWritesAreMadeAgain) {
    ExpectInterruptedWritesRetried({CatalogFileName, OldCatalogue(), LoadAndChangeCatalogue,
                                    [] { return SaveCatalogue(false); }});
    ExpectInterruptedWritesRetried(
        {SettingsFileName, OldSettings(), LoadAndChangeSettings, SaveSettings});
}

}  // namespace
