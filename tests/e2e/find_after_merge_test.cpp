#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "stored_catalogue.h"
#include "vesk_e2e.h"

// Find keeps its rows while a drawing is edited from it. When the edit's automatic save finds
// that another VESK saved the catalogue meanwhile, the merge puts a catalogue of another count
// and order in place: the rows must show the drawings they showed, none stale or empty.

namespace {

// The Find dialog's list: screen rows 6 to 21, without the frame.
std::vector<std::string> FoundRows(const TmuxSession& vesk) {
    std::vector<std::string> rows;
    const std::vector<std::string> screen = vesk.Rows();
    for (size_t y = 6; y < 22 && y < screen.size(); ++y)
        rows.push_back(screen[y]);
    return rows;
}

// Waits until the catalogue file holds count drawings.
bool SavedWith(const std::filesystem::path& file, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const auto saved = ReadStoredCatalogue(file);
        if (saved && saved->size() == count)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool RowsHold(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows)
        if (row.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(FindAfterMergeEndToEnd, TheRowsShowTheirDrawingsAfterAnEditWhoseSaveMerged) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    // Jones's drawings lie between Smith's, so that a merge that takes BARN out moves every one.
    const std::vector<std::pair<std::string, std::string>> drawings = {
        {"BARN.DWG", "Smith"}, {"HOUSE.DWG", "Jones"}, {"MILL.DWG", "Smith"},
        {"PLAN.DWG", "Jones"}, {"SHED.DWG", "Smith"},  {"TOWER.DWG", "Jones"}};
    std::vector<TStoredDrawing> records;
    for (const auto& [name, client] : drawings)
        records.push_back(
            {.Number = static_cast<uint16_t>(records.size() + 1), .Name = name, .Client = client});
    dir.Write("vesk.dat", CatalogueBytes(records));
    // The settings as the defaults have them, but saving after every change.
    dir.Write("vesk.cfg", SettingsFileBytes({"*.DWG", "c:\\acad.bat", "Epson", "1"}));

    auto first = StartVesk(dir);
    ASSERT_TRUE(first->WaitForText("6 drawings")) << first->Screen();
    auto second = StartVesk(dir);
    ASSERT_TRUE(WaitForWords(*second, "is in use by")) << second->Screen();
    second->SendKeys("M-g");
    ASSERT_TRUE(second->WaitForText("OK")) << second->Screen();
    second->SendKeys("Enter");
    ASSERT_TRUE(second->WaitForText("6 drawings")) << second->Screen();

    // The first finds Jones's drawings.
    first->SendKeys("M-d");
    ASSERT_TRUE(first->WaitForText("Find drawings")) << first->Screen();
    first->SendKeys("f");
    ASSERT_TRUE(first->WaitForText("6 of 6")) << first->Screen();
    first->SendText("Jones");
    ASSERT_TRUE(first->WaitForText("3 of 6")) << first->Screen();

    // The second takes BARN out, and its save after that change writes the file.
    second->SendKeys("M-d");
    ASSERT_TRUE(second->WaitForText("Remove a drawing")) << second->Screen();
    second->SendKeys("r");
    ASSERT_TRUE(second->WaitForText("BARN.DWG")) << second->Screen();
    second->SendKeys("Enter");
    ASSERT_TRUE(WaitForWords(*second, "Do you really want to delete C:\\BARN.DWG"))
        << second->Screen();
    second->SendKeys("Enter");
    ASSERT_TRUE(WaitForWords(*second, "is now deleted")) << second->Screen();
    second->SendKeys("Enter");
    ASSERT_TRUE(second->WaitForText("5 drawings")) << second->Screen();
    // The count is shown before the save that follows the change has written the file.
    ASSERT_TRUE(SavedWith(dir.Path() / "vesk.dat", 5)) << "the second saved at once";

    // The first edits HOUSE from Find; its save merges the second's file.
    first->SendKeys("F2");
    ASSERT_TRUE(first->WaitForText("Salesman")) << first->Screen();
    ASSERT_TRUE(first->WaitForText("HOUSE.DWG")) << first->Screen();
    first->SendKeys("M-m");
    first->SendText("new roof");
    first->SendKeys("M-o");
    ASSERT_TRUE(WaitForWords(*first, "was saved by someone else since it was read"))
        << first->Screen();
    first->SendKeys("Enter");
    ASSERT_TRUE(first->WaitForText("3 of 5")) << first->Screen();

    const std::vector<std::string> rows = FoundRows(*first);
    std::string shown;
    for (const std::string& row : rows)
        shown += row + "\n";
    for (const char* name : {"C:\\HOUSE.DWG", "C:\\PLAN.DWG", "C:\\TOWER.DWG"})
        EXPECT_TRUE(RowsHold(rows, name)) << name << " is missing:\n" << shown;
    for (const char* name : {"BARN.DWG", "MILL.DWG", "SHED.DWG"})
        EXPECT_FALSE(RowsHold(rows, name)) << name << " is shown:\n" << shown;
    // Every row found shows a drawing: three rows with a path, in the catalogue's order.
    int withPath = 0;
    for (const std::string& row : rows)
        withPath += row.find("C:\\") != std::string::npos;
    EXPECT_EQ(withPath, 3) << shown;
    EXPECT_LT(shown.find("HOUSE"), shown.find("PLAN")) << shown;
    EXPECT_LT(shown.find("PLAN"), shown.find("TOWER")) << shown;

    // The bar is still on the drawing edited: Enter shows HOUSE.
    first->SendKeys("Enter");
    ASSERT_TRUE(WaitForWords(*first, "new roof")) << first->Screen();
    EXPECT_TRUE(first->WaitForText("HOUSE.DWG")) << first->Screen();
    first->SendKeys("Enter");
    first->SendKeys("Escape");
    ASSERT_TRUE(first->WaitForText("F10 Menu")) << first->Screen();

    first->SendKeys("M-x");
    ASSERT_TRUE(first->WaitForText("vesk-ended-0")) << first->Screen();
    second->SendKeys("M-x");
    ASSERT_TRUE(WaitForWords(*second, "vesk-ended")) << second->Screen();

    const auto left = ReadStoredCatalogue(dir.Path() / "vesk.dat");
    ASSERT_TRUE(left.has_value());
    std::vector<std::string> names;
    for (const TStoredEntry& entry : *left)
        names.push_back(entry.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"HOUSE.DWG", "MILL.DWG", "PLAN.DWG", "SHED.DWG",
                                               "TOWER.DWG"}));
}
