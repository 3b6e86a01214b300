#include <cstdio>

#include "catalogue/drawing.h"
#include "support/catalogue_start.h"
#include "support/drawing_data.h"
#include "write_faults.h"

namespace {

// A host call that fails while the files are read must never cost the user the file: whatever
// is saved afterwards, the old file's bytes stay somewhere on the disk, and a file that was not
// read whole is told about.
class LoadFaults : public WriteFaultTest {
  protected:
    void SetUp() override {
        LoadAtStart();
        for (int i = 0; i < 40; ++i) {
            char path[32];
            std::snprintf(path, sizeof path, "C:\\DWG\\D%03d.DWG", i);
            const TDrawingData data =
                DrawingData("Client " + std::to_string(i % 5), "", "", std::string(40, 'c'));
            Drawings()->Insert(std::make_unique<TDrawing>(data, path));
        }
        Settings->AtPut(ProgramSetting, "d:\\cad\\start.bat");
        ASSERT_EQ(TheCatalogue().Save(), "");
        ASSERT_EQ(SaveSettings(), "");
        catalogue_ = Read(CatalogueFileName).value();
        settings_ = Read(SettingsFileName).value();
        ResetProgram();
    }

    void LayBoth() const {
        ClearDrive();
        Lay(CatalogueFileName, catalogue_);
        Lay(SettingsFileName, settings_);
    }

    // Some file of the drive holds these bytes.
    bool Kept(const std::vector<uint8_t>& bytes) const {
        for (const std::string& name : Names()) {
            if (Read(name) == bytes)
                return true;
        }
        return false;
    }

    bool Told(const TLoadReport& report, const std::string& name) const {
        for (const std::string& message : report.Messages) {
            if (message.find(name) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<uint8_t> catalogue_;
    std::vector<uint8_t> settings_;
};

TEST_F(LoadFaults, AFailedReadNeverCostsTheFileItWasReading) {
    LayBoth();
    io_.ClearCounts();
    ASSERT_TRUE(LoadAtStart().Messages.empty());
    ASSERT_EQ(Drawings()->Count(), 40);
    const std::vector<WriteFault> faults = EveryCallCounted(io_);
    for (WriteFault fault : faults) {
        fault.Error = fault.Step == FaultyIo::Step::Open ? EMFILE : EIO;
        SCOPED_TRACE("loading, " + Describe(fault));
        ResetProgram();
        LayBoth();
        io_.ClearCounts();
        io_.FailAt(fault.Step, fault.Error, fault.Nth);
        const TLoadReport report = LoadAtStart();
        io_.FailAt(FaultyIo::Step::None, 0);
        const bool catalogueWhole = Drawings()->Count() == 40;
        const bool settingsWhole = SettingText(ProgramSetting) == "d:\\cad\\start.bat";
        if (!catalogueWhole) {
            EXPECT_TRUE(Told(report, CatalogueFileName)) << "a catalogue not read whole is told";
        }
        if (!settingsWhole) {
            EXPECT_TRUE(Told(report, SettingsFileName)) << "settings not read are told";
        }
        // The user goes on working and both files are saved; a file read whole may be replaced.
        Drawings()->Insert(std::make_unique<TDrawing>(TDrawingData{}, "C:\\NEW.DWG"));
        static_cast<void>(
            TheCatalogue().Save());         // whether it may replace the file: the disk tells
        static_cast<void>(SaveSettings());  // whether it may replace the file: the disk tells
        if (!catalogueWhole) {
            EXPECT_TRUE(Kept(catalogue_)) << "the catalogue's bytes are nowhere on the disk";
        }
        if (!settingsWhole) {
            EXPECT_TRUE(Kept(settings_)) << "the settings' bytes are nowhere on the disk";
        }
    }
}

// A file that is there but cannot be opened is not a missing file: the user is told, and what
// is saved later does not take its place while its bytes are nowhere else.
TEST_F(LoadFaults, AFileThatIsThereButCannotBeOpenedIsToldAndNotReplaced) {
    struct Case {
        const char* file;
        int openCall;  // the catalogue is opened first, then the settings
        int error;
    } cases[] = {
        {CatalogueFileName, 1, EMFILE}, {CatalogueFileName, 1, ENFILE}, {CatalogueFileName, 1, EIO},
        {CatalogueFileName, 1, ENOMEM}, {SettingsFileName, 2, EMFILE},  {SettingsFileName, 2, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " failing to open with errno " +
                     std::to_string(c.error));
        ResetProgram();
        LayBoth();
        io_.FailAt(FaultyIo::Step::Open, c.error, c.openCall);
        const TLoadReport report = LoadAtStart();
        io_.FailAt(FaultyIo::Step::None, 0);
        EXPECT_TRUE(Told(report, c.file));
        Drawings()->Insert(std::make_unique<TDrawing>(TDrawingData{}, "C:\\NEW.DWG"));
        static_cast<void>(
            TheCatalogue().Save());         // whether it may replace the file: the disk tells
        static_cast<void>(SaveSettings());  // whether it may replace the file: the disk tells
        EXPECT_TRUE(Kept(c.file == CatalogueFileName ? catalogue_ : settings_));
    }
}

}  // namespace
