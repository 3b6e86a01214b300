/*
 * Fails the host calls of a save one at a time and checks that the user is told, the old file
 * stays as it was and the data can be saved again. Each test describes its save as a SavedFile:
 * the bytes on the disk before, a function that loads and changes the data, and one that saves it.
 * The base fixture runs that description once cleanly and then once per fault. Catalogue, settings
 * and the copy of a damaged catalogue go through the same checks; the last test puts in its own
 * host calls to shorten the writes.
 */
#include <algorithm>
#include <cstdio>

#include "catalogue/drawing.h"
#include "support/catalogue_start.h"
#include "support/drawing_data.h"
#include "write_faults.h"

namespace {

TDrawingData DataOf(const std::string& client, const std::string& comments, uint16_t kind) {
    return DrawingData(client, "Pump housing", "Smith", comments, kind);
}

// Enough drawings that the catalogue takes several buffers to write.
void AddDrawings(int count) {
    // The width in the path is a minimum: 5 gives D005 and 1999 gives D1999, which still fits the
    // buffer.
    for (int i = 0; i < count; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "C:\\DWG\\D%03d.DWG", i);
        Drawings()->Insert(std::make_unique<TDrawing>(
            DataOf("Client " + std::to_string(i % 7), std::string(40, 'a' + i % 26), i % 2), path));
    }
}

// A user's session before the save: one drawing added, one edited, one removed.
void LoadAndChangeCatalogue() {
    // Needs at least ten drawings in the file loaded, as the removal at index 10 comes after one
    // insertion. One in and one out leaves the count unchanged.
    LoadAtStart();
    Drawings()->Insert(std::make_unique<TDrawing>(DataOf("New", "", 0), "C:\\DWG\\NEW.DWG"));
    Drawings()->At(3)->ApplyData(DataOf("Edited", "changed text", 1));
    Drawings()->DeleteAt(10);
}

// Works with or without a settings file on the drive, so the test of a first save uses it too.
void LoadAndChangeSettings() {
    LoadAtStart();
    Settings->AtPut(FileTypeSetting, "*.DXF");
    Settings->AtPut(PrinterSetting, "");
    Settings->AtPut(AutoSaveSetting, "12");
}

// Writes that take only part of what is asked, as a nearly full disk may answer; the nth write
// takes nothing at all.
class PartialWriteIo : public dos::HostIo {
  public:
    size_t Most = 7;
    int TakesNothing = 0;

    ssize_t Write(int fd, const void* buffer, size_t size) noexcept override {
        // The count goes up before it is compared, so the first write is 1 and a TakesNothing of 0
        // matches no write. Later writes go through again, so a caller that simply repeated the
        // call would get on.
        if (++writes_ == TakesNothing)
            return 0;
        return HostIo::Write(fd, buffer, std::min(size, Most));
    }

  private:
    int writes_ = 0;
};

class CatalogueWriteFaults : public WriteFaultTest {
  protected:
    // Gives back the bytes as well as leaving them on the drive, because SaveWith clears the drive
    // and lays them anew for each run.
    std::vector<uint8_t> OldCatalogue() {
        ClearDrive();
        LoadAtStart();
        AddDrawings(2000);  // more than two file buffers of 64 KiB
        EXPECT_EQ(TheCatalogue().Save(), "");
        const std::vector<uint8_t> bytes = Read(CatalogueFileName).value();
        ResetProgram();
        return bytes;
    }
    // Saves the settings as they are after a start with no file; the changes made later must give
    // other bytes, or the clean run fails its check.
    std::vector<uint8_t> OldSettings() {
        ClearDrive();
        LoadAtStart();
        EXPECT_EQ(SaveSettings(), "");
        const std::vector<uint8_t> bytes = Read(SettingsFileName).value();
        ResetProgram();
        return bytes;
    }
};

TEST_F(CatalogueWriteFaults, AFailedCatalogueSaveKeepsTheOldFileAndTheCatalogue) {
    const SavedFile file{CatalogueFileName, OldCatalogue(), LoadAndChangeCatalogue,
                         [] { return TheCatalogue().Save(); }};
    const std::vector<uint8_t> written = ExpectEveryWriteFaultHandled(file);
    EXPECT_GE(io_.Calls(FaultyIo::Step::Write), 3) << "the catalogue fills several buffers";
    // The drawings in memory are now those of the last run that was made to fail, so this also
    // shows that the failure did not alter them.
    EXPECT_EQ(written, StoredBytes(Drawings()));
    ASSERT_EQ(Drawings()->Count(), 2000);
    EXPECT_EQ(Drawings()->At(3)->Client(), "Edited");
}

// With no old file, a failed save must leave the name absent, not an empty or partly written file.
TEST_F(CatalogueWriteFaults, AFailedFirstCatalogueSaveLeavesNoFile) {
    const SavedFile file{CatalogueFileName, std::nullopt,
                         [] {
                             LoadAtStart();
                             AddDrawings(3);
                         },
                         [] { return TheCatalogue().Save(); }};
    ExpectEveryWriteFaultHandled(file);
}

TEST_F(CatalogueWriteFaults, AFailedSaveAtExitKeepsTheOldFile) {
    SavedFile file{CatalogueFileName, OldCatalogue(), LoadAndChangeCatalogue,
                   [] { return SaveAndClose(); }};
    // The helper therefore skips the second save and goes on to the next fault, which loads
    // everything afresh.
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

// Unlike the other faults, an interruption must not reach the user: the message stays empty and
// the bytes equal those of an undisturbed save.
TEST_F(CatalogueWriteFaults, InterruptedWritesAreMadeAgain) {
    ExpectInterruptedWritesRetried({CatalogueFileName, OldCatalogue(), LoadAndChangeCatalogue,
                                    [] { return TheCatalogue().Save(); }});
    ExpectInterruptedWritesRetried(
        {SettingsFileName, OldSettings(), LoadAndChangeSettings, SaveSettings});
}

// The copy of a damaged catalogue is a file the program writes as well: a failure while making
// it is told, leaves no part of a copy, and the damaged file and what could be read stay.
TEST_F(CatalogueWriteFaults, AFailedCopyOfADamagedCatalogueIsToldAndLeavesTheFile) {
    std::vector<uint8_t> damaged = OldCatalogue();
    damaged.resize(damaged.size() / 2);
    const std::string aside = std::string(CatalogueFileName) + ".damaged";
    // Here the load plays the part of the save, since loading a damaged catalogue is what makes
    // the copy. Preparing only lays the damaged file.
    SavedFile file{aside, std::nullopt, [&] { Lay(CatalogueFileName, damaged); },
                   [&] {
                       const TLoadReport report = LoadAtStart();
                       EXPECT_EQ(Difference(Read(CatalogueFileName), damaged), "");
                       EXPECT_GT(Drawings()->Count(), 20);
                       const std::string message =
                           report.Messages.empty() ? std::string() : report.Messages.front();
                       // A load of a damaged file may have other things to report. Only a failed
                       // copy counts as a failure, so all else becomes the empty message the
                       // helper takes for success.
                       return message.find("could not be copied aside") != std::string::npos
                                  ? message
                                  : std::string();
                   }};
    // The default check would look for the name of the copy; this message has to begin with the
    // name of the catalogue.
    file.Tells = [](const std::string& message) { return message.find(CatalogueFileName) == 0; };
    // Loading also reads, and a failed read would test something else, so only steps that belong
    // to writing are failed.
    file.Steps = {FaultyIo::Step::Write, FaultyIo::Step::Fsync, FaultyIo::Step::Rename};
    EXPECT_EQ(ExpectEveryWriteFaultHandled(file), damaged);
}

TEST_F(CatalogueWriteFaults, PartWritesAreCompletedAndAWriteOfNothingFails) {
    const std::vector<uint8_t> old = OldCatalogue();
    // 0 lets all writes through, 1 stops the save at its first write and 40 stops it midway, after
    // at most 39 times 7, or 273, bytes.
    for (int takesNothing : {0, 1, 40}) {
        SCOPED_TRACE("the write taking nothing: " + std::to_string(takesNothing));
        ResetProgram();
        ClearDrive();
        Lay(CatalogueFileName, old);
        LoadAndChangeCatalogue();
        const std::vector<uint8_t> expected = StoredBytes(Drawings());
        PartialWriteIo partial;
        partial.TakesNothing = takesNothing;
        fs_->SetIo(&partial);
        const std::string message = TheCatalogue().Save();
        // Put back before the checks and before partial goes out of scope, as the file system
        // holds a pointer to it.
        fs_->SetIo(&io_);
        if (takesNothing == 0) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(Difference(Read(CatalogueFileName), expected), "");
        } else {
            EXPECT_NE(message.find(CatalogueFileName), std::string::npos);
            EXPECT_EQ(Difference(Read(CatalogueFileName), old), "");
            EXPECT_EQ(Names(), std::set<std::string>{CatalogueFileName});
        }
    }
}

}  // namespace
