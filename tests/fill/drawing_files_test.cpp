#include "fill/drawing_files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/drawings_with_properties.h"
#include "support/temp_drive.h"

namespace {

class DrawingFilesTest : public ::testing::Test, protected TTempDrive {};

}  // namespace

// vesk-export reads through the drives VESK would have, not those of the process's own file
// system: the finder keeps to the one it is given.
TEST_F(DrawingFilesTest, TheDrivesGivenLeadToTheFiles) {
    WriteHostFile("cad/Jobs/a.dxf", DxfWithProperties("From D"));
    dos::DriveMap drives;
    drives['D' - 'A'] = HostPath("cad").string();
    dos::FileSystem vesk(drives, 'D');

    TDrawingFiles throughVesk(vesk);
    const properties::PropertiesResult read = throughVesk.ReadProperties("D:\\JOBS\\A.DXF");
    EXPECT_EQ(read.Status, properties::ReadStatus::Read) << read.Reason;
    EXPECT_EQ(read.Properties.Title, "From D");
    EXPECT_EQ(throughVesk.ReadProperties("D:\\Jobs\\a.dxf").Properties.Title, "From D");

    TDrawingFiles own;  // drive C: alone
    EXPECT_EQ(own.ReadProperties("D:\\Jobs\\a.dxf").Status, properties::ReadStatus::CannotRead);
}

// A directory found missing once is looked for again: what comes meanwhile is read.
TEST_F(DrawingFilesTest, ADirectoryThatWasMissingIsFoundOnceItIsThere) {
    TDrawingFiles files;
    const properties::PropertiesResult before = files.ReadProperties("C:\\Later\\a.dxf");
    EXPECT_EQ(before.Status, properties::ReadStatus::CannotRead);
    EXPECT_NE(before.Reason.find("cannot be found"), std::string::npos) << before.Reason;

    WriteHostFile("Later/a.dxf", DxfWithProperties("Late"));
    WriteHostFile("Later/b.dxf", DxfWithProperties("Later still"));
    EXPECT_EQ(files.ReadProperties("C:\\Later\\a.dxf").Properties.Title, "Late");
    EXPECT_EQ(files.ReadProperties("C:\\LATER\\B.DXF").Properties.Title, "Later still");
}
