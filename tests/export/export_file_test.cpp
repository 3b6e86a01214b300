/*
 * Runs the catalogue's CSV export against a temporary drive, both through its dialogue on a
 * headless screen and by calling WriteCatalogueCsv directly. The fixture gives each test a fresh
 * App and one drawing. Keys are queued before ExportCatalogue is called, and the tests then look
 * at the files on the host and the text on the screen.
 */
#include "export/export_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/failing_host_io.h"
#include "platform/tv/tv_test_support.h"
#include "support/catalogue_access.h"
#include "support/headless_screen.h"
#include "support/temp_drive.h"

namespace {

// The UTF-8 byte order mark, expected once, before the header.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kHeader =
    "Number,File name,Directory,Full path,Kind,Size,Created,Updated,Client,Product,Salesman,"
    "Comments\r\n";

// A program on a headless screen over a temporary drive C: (the current directory), with a
// catalogue of one drawing.
class ExportFileTest : public ::testing::Test, protected TTempDrive, protected THeadlessScreen<> {
  protected:
    ExportFileTest() : TTempDrive(nullptr, "vesk-export") {
        App = std::make_unique<TTestApp>();
        App->Init();
        App->DrawView();
        TheCatalogue().SetDrawings(std::make_unique<TDrawingCollection>(100, 100));
        TDateText date;
        date.Assign("05/03/93");
        auto d = std::make_unique<TDrawing>("C:\\DWG\\A.DWG", 10, date);
        // 0x82 is "é" in CP437; the file must hold it as UTF-8, C3 A9.
        d->SetClient("Caf\x82");
        Drawings()->Insert(std::move(d));
    }
    ~ExportFileTest() override {
        // The catalogue outlives the fixture, so it must let go of this test's drawings; this
        // happens while App still exists.
        TheCatalogue().SetDrawings(nullptr);
        App.reset();
    }

    std::unique_ptr<TTestApp> App;
};

}  // namespace

TEST_F(ExportFileTest, TheFileHoldsTheMarkedCsvOfTheWholeCatalogue) {
    Driver->Key(kbEnter);  // the offered name, vesk.csv
    Driver->Pause();
    // The first Enter accepts the name, and this one, after the pause, answers the message that
    // follows.
    Driver->Key(kbEnter);
    ExportCatalogue();
    const std::string text = HostText("vesk.csv");
    EXPECT_EQ(text, std::string(kUtf8Mark) + std::string(kHeader) +
                        "1,A.DWG,C:\\DWG,C:\\DWG\\A.DWG,Drawing,10,05/03/93,05/03/93,"
                        "Caf\xc3\xa9,,,\r\n");
    EXPECT_TRUE(ScreenContains(Driver->Flushed(), "1 drawings written to vesk.csv."));
}

TEST_F(ExportFileTest, ANameTypedOverTheOfferedOneIsUsedAndCancelWritesNothing) {
    Driver->Type("list.csv");
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEnter);
    ExportCatalogue();
    EXPECT_TRUE(std::filesystem::exists(root_ / "list.csv"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "vesk.csv"));

    // vesk.csv was not written above either, so finding it now would mean that Esc had exported.
    Driver->Key(kbEsc);
    ExportCatalogue();
    EXPECT_FALSE(std::filesystem::exists(root_ / "vesk.csv"));
}

TEST_F(ExportFileTest, AFailureIsToldAndAnOldFileStaysWhole) {
    // The temporary stream closes at the end of this statement, so "kept" is on disk before the
    // export starts.
    std::ofstream(root_ / "old.csv") << "kept";
    FailingHostIo io;
    io.DiskFull = true;
    fs_->SetIo(&io);
    const std::string failure = WriteCatalogueCsv("old.csv", *Drawings());
    // io is a local, so it is detached before it goes out of scope and before the next export,
    // which must fail for its missing folder alone.
    fs_->SetIo(nullptr);
    EXPECT_NE(failure.find("The catalogue could not be exported to old.csv ("), std::string::npos)
        << failure;
    EXPECT_EQ(HostText("old.csv"), "kept");

    const std::string missing = WriteCatalogueCsv("c:\\nowhere\\x.csv", *Drawings());
    EXPECT_NE(missing.find("could not be exported to c:\\nowhere\\x.csv"), std::string::npos)
        << missing;

    // The same failure through the dialogue must reach the user on the screen.
    Driver->Type("c:\\nowhere\\x.csv");
    Driver->Key(kbEnter);
    Driver->Pause();
    Driver->Key(kbEnter);
    ExportCatalogue();
    EXPECT_TRUE(ScreenContains(Driver->Flushed(), "could not be exported")) << Driver->Row(10);
}
