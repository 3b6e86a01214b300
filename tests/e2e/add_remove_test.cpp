/*
 * Runs the real program twice in a terminal session over one temporary directory. The first run
 * adds a drawing through the menus and quits, and the second removes it. After each run the
 * catalogue file is compared byte by byte with the expected header and record. The screen text is
 * awaited between keys, so that a key does not reach a dialog that has not opened yet.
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

// A file that cannot be opened gives an empty vector, so the callers assert the size before they
// take the first bytes.
std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A length-prefixed text as the catalogue stores it.
std::vector<unsigned char> Stored(const std::string& text) {
    // Reserved first: GCC 12 at -O2 otherwise takes the one-byte vector's insert for an
    // out-of-bounds copy (-Warray-bounds).
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() + 1);
    // The length is one byte, so a text may have at most 255 characters. PLAN.DWG becomes 8 and
    // then its eight letters.
    bytes.push_back(static_cast<unsigned char>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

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
    // the program starts.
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
        // The temporary directory appears as drive C:, and the record below holds that directory
        // as "C:" without a backslash.
        ASSERT_TRUE(vesk->WaitForText("C:\\PLAN.DWG")) << vesk->Screen();
        EXPECT_TRUE(vesk->WaitForText("Salesman")) << vesk->Screen();
        vesk->SendText("Acme Ltd");
        vesk->SendKeys("M-o");
        ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
        vesk->SendKeys("M-x");
        // The end is awaited before the catalogue is read, otherwise the read could overtake the
        // program's last write.
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    ASSERT_TRUE(std::filesystem::exists(catalogue));
    const auto saved = ReadFile(catalogue);
    // One collection of one record: number 1, its name, its directory, its size.
    ASSERT_GE(saved.size(), 8u);
    // Numbers are stored low byte first: 101, then a count of 1.
    EXPECT_EQ(std::vector<unsigned char>(saved.begin(), saved.begin() + 4),
              (std::vector<unsigned char>{101, 0, 1, 0}));
    std::vector<unsigned char> record{100, 0, 1, 0};
    for (const auto& text : {Stored("PLAN.DWG"), Stored("C:")})
        record.insert(record.end(), text.begin(), text.end());
    // The size takes four bytes, low byte first: 0x41 + 0x01 * 256 = 65 + 256 = 321.
    record.insert(record.end(), {0x41, 0x01, 0, 0});  // 321 bytes
    EXPECT_TRUE(Holds(saved, record));
    EXPECT_TRUE(Holds(saved, Stored("Acme Ltd")));

    {
        // The first session went out of scope with its block, so two programs never share the
        // catalogue.
        auto vesk = StartVesk(dir);
        ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Remove a drawing")) << vesk->Screen();
        vesk->SendKeys("r");
        ASSERT_TRUE(vesk->WaitForText("Choose")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("Do you really want to delete")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("is now deleted")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    const auto emptied = ReadFile(catalogue);
    ASSERT_GE(emptied.size(), 4u);
    // The header stays when the last record goes, and only its count falls to 0.
    EXPECT_EQ(std::vector<unsigned char>(emptied.begin(), emptied.begin() + 4),
              (std::vector<unsigned char>{101, 0, 0, 0}));
    EXPECT_FALSE(Holds(emptied, Stored("PLAN.DWG")));
    // The drawing file itself is never touched.
    EXPECT_EQ(ReadFile(plan).size(), 321u);
}
