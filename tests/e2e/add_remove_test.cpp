/*
 * Runs vesk twice in a terminal over one temporary directory, which the program sees as drive C:.
 * The first run adds a drawing and writes the catalogue; the second must read that file back
 * before it can remove the drawing. After each run the raw bytes of vesk.dat are checked, so the
 * screen and the stored format are tested together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {

// A plain byte search, so it proves that a whole encoded run is present in that order, and equally
// that a removed name has gone.
bool Holds(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

}  // namespace

TEST(EndToEnd, ADrawingAddedThroughThePickerIsSavedAndRemovedNextTime) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    const auto plan = dir.Path() / "PLAN.DWG";
    // The unnamed stream closes at the end of this statement, so the 321 bytes are on disk before
    // vesk looks at the file.
    std::ofstream(plan) << std::string(321, 'x');
    const auto catalogue = dir.Path() / "vesk.dat";

    {
        auto vesk = StartVesk(dir);
        ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Add a drawing")) << vesk->Screen();
        vesk->SendKeys("a");
        ASSERT_TRUE(vesk->WaitForText("PLAN.DWG")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("C:\\PLAN.DWG")) << vesk->Screen();
        EXPECT_TRUE(vesk->WaitForText("Salesman")) << vesk->Screen();
        vesk->SendText("Acme Ltd");
        vesk->SendKeys("M-o");
        ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    ASSERT_TRUE(std::filesystem::exists(catalogue));
    const auto saved = FileBytes(catalogue);
    // One collection of one record: number 1, its name, its directory, its size.
    ASSERT_GE(saved.size(), 8u);
    EXPECT_EQ(std::vector<unsigned char>(saved.begin(), saved.begin() + 4),
              (std::vector<unsigned char>{101, 0, 1, 0}));
    std::vector<unsigned char> record{100, 0, 1, 0};
    for (const auto& text : {Bytes().Str("PLAN.DWG").data, Bytes().Str("C:").data})
        record.insert(record.end(), text.begin(), text.end());
    // The size is four bytes, low byte first: 0x0141 is 256 + 65 = 321.
    record.insert(record.end(), {0x41, 0x01, 0, 0});  // 321 bytes
    EXPECT_TRUE(Holds(saved, record));
    EXPECT_TRUE(Holds(saved, Bytes().Str("Acme Ltd").data));

    {
        auto vesk = StartVesk(dir);
        ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
        // A fatal failure inside the helper would only return from the helper; the wrapper ends
        // this test too.
        ASSERT_NO_FATAL_FAILURE(RemoveFirstDrawing(*vesk, "0 drawings"));
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    const auto emptied = FileBytes(catalogue);
    ASSERT_GE(emptied.size(), 4u);
    EXPECT_EQ(std::vector<unsigned char>(emptied.begin(), emptied.begin() + 4),
              (std::vector<unsigned char>{101, 0, 0, 0}));
    EXPECT_FALSE(Holds(emptied, Bytes().Str("PLAN.DWG").data));
    // The drawing file itself is never touched.
    EXPECT_EQ(FileBytes(plan).size(), 321u);
}
