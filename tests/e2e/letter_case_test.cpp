#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "vesk_e2e.h"

// A.DWG and a.dwg in one folder are two files: each is catalogued, picked from the list or
// suggested by the hand-off file, and the weed keeps each with its own file.
TEST(LetterCaseEndToEnd, TwoFilesSpeltApartByCaseAreCataloguedEach) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    WriteFile(dir.Path() / "DWG" / "A.DWG", std::string(100, 'A'));
    WriteFile(dir.Path() / "DWG" / "a.dwg", std::string(200, 'a'));
    dir.Write(
        "DWG/vesk.dat",
        CatalogueBytes(
            {{.Number = 1, .Name = "A.DWG", .Dir = "C:\\DWG", .Size = 100, .Client = "Acme"}}));
    {
        auto vesk = StartVesk(dir, {}, 80, 25, "cd DWG && ");
        ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Add a drawing")) << vesk->Screen();
        vesk->SendKeys("a");
        ASSERT_TRUE(vesk->WaitForText("a.dwg")) << vesk->Screen();
        vesk->SendKeys("Down");
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("C:\\DWG\\a.dwg")) << vesk->Screen();
        EXPECT_EQ(vesk->Screen().find("Acme"), std::string::npos)
            << "A.DWG's entry is not opened for a.dwg: " << vesk->Screen();
        vesk->SendText("Newco");
        vesk->SendKeys("M-o");
        ASSERT_TRUE(vesk->WaitForText("2 drawings")) << vesk->Screen();
        EXPECT_EQ(vesk->Screen().find("not added"), std::string::npos) << vesk->Screen();

        // The hand-off file names a.dwg: it is offered first, and opens its own entry.
        dir.Write("vesk.$$$", "C:\\DWG\\a.dwg\r\n");
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Add a drawing")) << vesk->Screen();
        vesk->SendKeys("a");
        ASSERT_TRUE(vesk->WaitForText("a.dwg")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("C:\\DWG\\a.dwg")) << vesk->Screen();
        EXPECT_TRUE(vesk->WaitForText("Newco")) << vesk->Screen();
        vesk->SendKeys("Escape");

        // The weed finds each file for its own entry; with A.DWG gone, it asks about A.DWG.
        std::filesystem::remove(dir.Path() / "DWG" / "A.DWG");
        vesk->SendKeys("M-g");
        ASSERT_TRUE(vesk->WaitForText("Update/weed")) << vesk->Screen();
        vesk->SendKeys("u");
        ASSERT_TRUE(vesk->WaitForText("you want?")) << vesk->Screen();
        vesk->SendKeys("M-y");
        ASSERT_TRUE(vesk->WaitForText("C:\\DWG\\A.DWG no longer exists!")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    const std::string saved = FileText(dir.Path() / "DWG" / "vesk.dat");
    EXPECT_NE(saved.find(Bytes().Str("a.dwg").Text()), std::string::npos);
    EXPECT_EQ(saved.find(Bytes().Str("A.DWG").Text()), std::string::npos);
    EXPECT_NE(saved.find(Bytes().Str("Newco").Text()), std::string::npos);
}
