/*
 * Weeds a catalogue of four drawings in a real vesk under tmux, with one file missing and two in a
 * folder closed to the program. CatalogueOf builds the bytes of vesk.dat by hand, and
 * StartVeskAsPlainUser starts the program under a user whom file permissions bind. Each key is
 * sent only after the screen it answers has appeared. Once the session is over, the saved vesk.dat
 * is read back to see which names are left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {

constexpr uid_t kNobody = 65534;

// Searches the raw bytes, so a name is found wherever it lies, without reading the record layout.
bool Holds(const std::vector<unsigned char>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// A catalogue of the drawings (name, directory), in name order, with empty texts.
std::vector<unsigned char> CatalogueOf(
    const std::vector<std::pair<std::string, std::string>>& drawings) {
    std::vector<unsigned char> bytes = {
        101, 0, static_cast<unsigned char>(drawings.size()), 0, 100, 0, 100, 0};
    unsigned char number = 1;
    for (const auto& [name, dir] : drawings) {
        bytes.insert(bytes.end(), {100, 0, number++, 0});
        for (const std::string& text : {name, dir}) {
            // One byte of length goes before the letters: "A.DWG" is 5 and then its five letters,
            // so a text can have 255 at most.
            bytes.push_back(static_cast<unsigned char>(text.size()));
            bytes.insert(bytes.end(), text.begin(), text.end());
        }
        bytes.insert(bytes.end(), 4 + 18, 0);
        // A text left empty is stored as a single blank, with length 1.
        for (int i = 0; i < 4; ++i)
            bytes.insert(bytes.end(), {1, ' '});
        bytes.insert(bytes.end(), {0, 0});
    }
    bytes.push_back(0);
    return bytes;
}

// Permissions bind a plain user only: run as root, vesk runs as nobody, owning its folder.
std::unique_ptr<TmuxSession> StartVeskAsPlainUser(const TTempDir& dir) {
    if (geteuid() != 0)
        return StartVesk(dir);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    // The iterator gives only what lies below the folder, so the folder itself needs its own
    // chown.
    EXPECT_EQ(chown(dir.Path().c_str(), kNobody, kNobody), 0);
    TmuxSession::Options options;
    options.WorkDir = dir.Path();
    options.Environment = {"HOME=" + dir.Path().string(), "TERM=xterm-256color",
                           "VESK_GRAPHICS=none"};
    // The echo shows the exit status, which the test waits for as "vesk-ended-0", and the sleep
    // keeps the session open long enough to read it.
    return std::make_unique<TmuxSession>(
        "sh -c 'setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(VESK_BINARY) +
            "; echo vesk-ended-$?; sleep 30'",
        options);
}

}  // namespace

TEST(EndToEnd, TheWeedRemovesNothingItCouldNotCheckAndSaysWhy) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    if (geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setpriv is needed to run as a plain user";
    TTempDir dir;
    WriteFile(dir.Path() / "A.DWG", "a");
    WriteFile(dir.Path() / "SECRET" / "S1.DWG", "s1");
    WriteFile(dir.Path() / "SECRET" / "S2.DWG", "s2");
    const auto bytes = CatalogueOf(
        {{"A.DWG", "C:"}, {"GONE.DWG", "C:"}, {"S1.DWG", "C:\\SECRET"}, {"S2.DWG", "C:\\SECRET"}});
    std::ofstream(dir.Path() / "vesk.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    {
        auto vesk = StartVeskAsPlainUser(dir);
        // Without search permission on the folder, looking up S1.DWG and S2.DWG is refused, which
        // differs from finding them gone.
        ASSERT_EQ(chmod((dir.Path() / "SECRET").c_str(), 0), 0);
        ASSERT_TRUE(vesk->WaitForText("4 drawings")) << vesk->Screen();
        vesk->SendKeys("M-g");
        ASSERT_TRUE(vesk->WaitForText("Update/weed")) << vesk->Screen();
        vesk->SendKeys("u");
        ASSERT_TRUE(vesk->WaitForText("you want?")) << vesk->Screen();
        vesk->SendKeys("M-y");
        // Only the file that has really gone is asked about; Enter answers yes, as it always did.
        ASSERT_TRUE(vesk->WaitForText("C:\\GONE.DWG no longer exists!")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("2 drawings could not be checked")) << vesk->Screen();
        EXPECT_TRUE(vesk->WaitForText("C:\\SECRET (access")) << vesk->Screen();
        vesk->SendKeys("Enter");
        ASSERT_TRUE(vesk->WaitForText("3 drawings")) << vesk->Screen();
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    // A plain user cannot empty a folder of mode 0, so the mode is restored.
    chmod((dir.Path() / "SECRET").c_str(), 0755);
    const auto saved = FileBytes(dir.Path() / "vesk.dat");
    ASSERT_GE(saved.size(), 4u);
    // CatalogueOf wrote 4 here; only GONE.DWG was removed, which leaves 3.
    EXPECT_EQ(saved[2], 3);  // the count
    EXPECT_TRUE(Holds(saved, "S1.DWG"));
    EXPECT_TRUE(Holds(saved, "S2.DWG"));
    EXPECT_TRUE(Holds(saved, "A.DWG"));
    EXPECT_FALSE(Holds(saved, "GONE.DWG"));
}
