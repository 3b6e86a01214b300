/*
 * Runs the program in a terminal against a temporary directory holding a one-drawing catalogue and
 * a real drawing, with its graphics sent to PNG files. Keys walk it to the drawing's display, and
 * the PNG that appears is compared pixel by pixel with the preview read directly from the same
 * bytes. Both sides use the same drawing, so the comparison tests placement and scaling. The test
 * is skipped where tmux is absent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/vga/encoders.h"
#include "previews/preview.h"
#include "support/stored_records.h"
#include "support/test_data.h"
#include "vesk_e2e.h"

namespace {

// A catalogue of the one drawing C:\HOUSE.DWG of 1063168 bytes.
std::string HouseCatalogue() {
    TStoredDrawing house;
    house.Number = 7;
    house.Name = "HOUSE.DWG";
    house.Size = 1063168;
    house.Created = "01/02/07";
    house.Updated = "24/12/07";
    house.Client = "Acme Ltd";
    house.Product = "Gearbox";
    house.Salesman = "J. Smith";
    house.Comments = "From 2007";
    const std::vector<uint8_t> bytes = CatalogueBytes({house});
    // Built from an iterator pair, so zero bytes in the binary catalogue are kept.
    return {bytes.begin(), bytes.end()};
}

TEST(PreviewDisplayEndToEnd, DisplayWritesThePreviewAtItsPlaceAndScaleAboveTheFacts) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    // Both files must be in place before the program starts and reads the catalogue.
    WriteFile(dir.Path() / "vesk.dat", HouseCatalogue());
    // A 2007 drawing whose image block lies at 0xD20: a 256 x 94 bitmap, shown twice its size.
    const std::string drawing =
        FileText(std::string(VESK_TEST_DATA) + "/drawings/acadsharp/sample_AC1021.dwg");
    ASSERT_FALSE(drawing.empty());
    WriteFile(dir.Path() / "house.dwg", drawing);
    dos::MemorySource source(drawing);
    const auto preview = previews::ReadPreview(source);
    ASSERT_TRUE(preview);
    // The size is pinned because the 512 x 188 picture area below is written out as twice these
    // numbers.
    ASSERT_EQ(preview->Width, 256);
    ASSERT_EQ(preview->Height, 94);

    const std::filesystem::path shots = dir.Path() / "png";
    auto vesk = StartVesk(dir, {"VESK_GRAPHICS=png:" + shots.string()});
    // Each wait confirms the expected screen is up before the next key is sent.
    ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
    vesk->SendKeys("M-d");
    ASSERT_TRUE(vesk->WaitForText("Display a drawing")) << vesk->Screen();
    vesk->SendKeys("d");
    ASSERT_TRUE(vesk->WaitForText("HOUSE.DWG")) << vesk->Screen();
    vesk->SendKeys("Enter");
    const std::filesystem::path shot = shots / "screen-0001.png";
    // Polls for up to about ten seconds, 100 tries of 100 ms.
    for (int i = 0; i < 100 && !std::filesystem::exists(shot); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(shot)) << vesk->Screen();

    const auto frame = vga::DecodeRgbPng(FileText(shot));
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Width, 640);
    ASSERT_EQ(frame->Height, 480);
    // Twice its size from 64, 64; the facts' box (60 x 9 cells) below it from row 17.
    constexpr int kLeft = 64, kTop = 64, kFactor = 2, kFactsTop = 17 * 16;
    int pictureChecked = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (y >= kFactsTop && y < kFactsTop + 9 * 16 && x >= 80 && x < 560)
                continue;  // the facts' box
            const bool inPicture = x >= kLeft && x < kLeft + 512 && y >= kTop && y < kTop + 188;
            // Integer division maps each 2 x 2 block to one preview pixel: x 64 and 65 both give
            // column 0, x 575 gives column 255.
            const vga::Rgb expected =
                inPicture ? preview->At((x - kLeft) / kFactor, (y - kTop) / kFactor) : vga::Rgb{};
            ASSERT_EQ(frame->At(x, y), expected) << x << "," << y;
            pictureChecked += inPicture;
        }
    }
    // Guards against a loop that compared little of the picture. Its last row is 251 and the box
    // starts at 272, so all 96256 pixels count.
    EXPECT_GT(pictureChecked, 512 * 70);
    // The facts below it in the standard green: the box's top left corner.
    bool green = false;
    // One green pixel anywhere in the 8 x 16 cell is enough, as a character lights only part of
    // its cell.
    for (int y = kFactsTop; y < kFactsTop + 16 && !green; ++y)
        for (int x = 80; x < 88 && !green; ++x)
            green = frame->At(x, y) == vga::Rgb{0x00, 0xAA, 0x00};
    EXPECT_TRUE(green);

    vesk->SendKeys("x");
    ASSERT_TRUE(vesk->WaitForText("HOUSE.DWG")) << vesk->Screen();
    vesk->SendKeys("Escape");
    vesk->SendKeys("M-x");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    // Checked after the program has ended, so a late second picture would be caught too.
    EXPECT_FALSE(std::filesystem::exists(shots / "screen-0002.png"));
}

}  // namespace
