#include <filesystem>
#include <string>

#include "printer_drive.h"
#include "support/catalogue_start.h"

// A catalogue, settings or printer file larger than any file of its kind can be is told and not
// read (a sparse file of that size costs nothing to make), and stays as it was.

namespace {

struct Oversized {
    const char* name;
    int64_t limit;
};

class OversizedFiles : public PrinterFaultTest {
  protected:
    // A file of that name one byte over the limit, beginning like a file of its kind.
    void LayOver(const Oversized& file, const std::vector<uint8_t>& start) const {
        Lay(file.name, start);
        std::filesystem::resize_file(HostPath(file.name), static_cast<uintmax_t>(file.limit + 1));
    }
    uintmax_t SizeOf(const char* name) const { return std::filesystem::file_size(HostPath(name)); }
};

constexpr std::string_view kTold = "more than a file of its kind can hold";

TEST_F(OversizedFiles, AreToldAndNotRead) {
    const Oversized catalogue{CatalogueFileName, CatalogueFileMaxBytes};
    const Oversized settings{SettingsFileName, StoredListMaxBytes(256)};
    const Oversized printers{kFile, StoredListMaxBytes(2 + 4 * 256 + 2)};

    LayOver(catalogue, {101, 0, 1, 0, 100, 0, 100, 0});
    LayOver(settings, {52, 0, 4, 0, 4, 0, 0, 0});
    LayOver(printers, {PrinterCollectionStreamType, 0, 1, 0, 20, 0, 20, 0});
    io_.ClearCounts();
    const TLoadReport report = LoadAtStart();
    ASSERT_EQ(report.Messages.size(), 2u);
    EXPECT_NE(report.Messages[0].find("vesk.dat could not be read"), std::string::npos)
        << report.Messages[0];
    EXPECT_NE(report.Messages[0].find(kTold), std::string::npos) << report.Messages[0];
    EXPECT_NE(report.Messages[1].find("vesk.cfg could not be read"), std::string::npos)
        << report.Messages[1];
    EXPECT_NE(report.Messages[1].find(kTold), std::string::npos) << report.Messages[1];
    EXPECT_EQ(Drawings()->Count(), 0);
    EXPECT_EQ(SettingText(FileTypeSetting), DefaultSetting(FileTypeSetting));
    const std::string told = LoadPrinters();
    EXPECT_NE(told.find(kTold), std::string::npos) << told;
    EXPECT_EQ(PrinterList->Count(), 0);
    // Nothing past the opening was read of any of them.
    EXPECT_EQ(io_.Calls(FaultyIo::Step::Read), 0);
    for (const Oversized& file : {catalogue, settings, printers})
        EXPECT_EQ(SizeOf(file.name), static_cast<uintmax_t>(file.limit + 1)) << file.name;
}

}  // namespace
