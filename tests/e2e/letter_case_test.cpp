#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "vesk_e2e.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Stored(const std::string& text) {
    return std::string(1, static_cast<char>(text.size())) + text;
}

// vesk started in the folder DWG of dir, which is drive C:'s root: it starts in C:\DWG.
std::unique_ptr<TmuxSession> StartVeskInFolder(const TTempDir& dir) {
    TmuxSession::Options options;
    options.WorkDir = dir.Path() / "DWG";
    options.Environment = {"HOME=" + dir.Path().string(),
                           "TERM=xterm-256color",
                           "VESK_GRAPHICS=none",
                           "LC_ALL=",
                           "LC_CTYPE=",
                           "LANG=C.UTF-8"};
    return std::make_unique<TmuxSession>(
        "sh -c '" + std::string(VESK_BINARY) + "; echo vesk-ended-$?; sleep 30'", options);
}

}  // namespace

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
        auto vesk = StartVeskInFolder(dir);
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
    const std::string saved = ReadFile(dir.Path() / "DWG" / "vesk.dat");
    EXPECT_NE(saved.find(Stored("a.dwg")), std::string::npos);
    EXPECT_EQ(saved.find(Stored("A.DWG")), std::string::npos);
    EXPECT_NE(saved.find(Stored("Newco")), std::string::npos);
}
