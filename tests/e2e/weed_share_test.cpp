#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {

// General > Update/weed, answered Yes.
void StartWeed(TmuxSession& vesk) {
    vesk.SendKeys("M-g");
    ASSERT_TRUE(vesk.WaitForText("Update/weed")) << vesk.Screen();
    vesk.SendKeys("u");
    ASSERT_TRUE(vesk.WaitForText("you want?")) << vesk.Screen();
    vesk.SendKeys("M-y");
}

}  // namespace

// A share mounted at C:\SHARE is not mounted: its mount point is there, empty. The weed asks
// once about the whole directory, hints at the missing share, and Enter keeps every drawing.
TEST(WeedShareEndToEnd, ADirectoryThatHoldsNoneOfItsDrawingsIsAskedAboutOnceAndKept) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    WriteFile(dir.Path() / "A.DWG", "a");
    std::filesystem::create_directories(dir.Path() / "SHARE");
    dir.Write("vesk.dat", CatalogueBytes({{.Number = 1, .Name = "A.DWG"},
                                          {.Number = 2, .Name = "J1.DWG", .Dir = "C:\\SHARE\\JOBS"},
                                          {.Number = 3, .Name = "P1.DWG", .Dir = "C:\\SHARE"},
                                          {.Number = 4, .Name = "P2.DWG", .Dir = "C:\\SHARE"},
                                          {.Number = 5, .Name = "P3.DWG", .Dir = "C:\\SHARE"}}));
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("5 drawings")) << vesk->Screen();
    StartWeed(*vesk);
    std::string last;
    ASSERT_TRUE(
        WaitForWords(*vesk, "C:\\SHARE holds none of its 4 drawings: is a drive or share", last))
        << last;
    EXPECT_NE(Flowing(last).find("not mounted? Do you want to delete them"), std::string::npos)
        << last;
    vesk->SendKeys("Enter");  // No, the default
    // No other question follows: A.DWG was refreshed, the share's drawings stay.
    ASSERT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return s.find("holds none") == std::string::npos; }, last))
        << last;
    EXPECT_EQ(last.find("no longer exists"), std::string::npos) << last;
    EXPECT_TRUE(vesk->WaitForText("5 drawings")) << vesk->Screen();
    vesk->SendKeys("M-x");
    ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    const std::vector<uint8_t> saved = FileBytes(dir.Path() / "vesk.dat");
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(saved[2], 5) << "every drawing kept";
}

TEST(WeedShareEndToEnd, AWeedThatFindsNothingToChangeSaysSo) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    WriteFile(dir.Path() / "A.DWG", "a");
    dir.Write("vesk.dat", CatalogueBytes({{.Number = 1, .Name = "A.DWG", .Size = 1}}));
    // The first weed takes the file's date; the second finds nothing to change.
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
    StartWeed(*vesk);
    std::string last;
    EXPECT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return s.find("you want?") == std::string::npos; }, last))
        << last;
    EXPECT_EQ(Flowing(vesk->Screen()).find("nothing was changed"), std::string::npos)
        << vesk->Screen();
    StartWeed(*vesk);
    ASSERT_TRUE(WaitForWords(*vesk, "All 1 drawings were checked: every file is there", last))
        << last;
    EXPECT_NE(Flowing(last).find("nothing was changed."), std::string::npos) << last;
    vesk->SendKeys("Enter");
    vesk->SendKeys("M-x");
    ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
}
