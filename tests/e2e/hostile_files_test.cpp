#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "stored_catalogue.h"
#include "vesk_e2e.h"

// Files that another user, another program or chance put where VESK reads and writes: links
// planted in a shared folder, a hand-off file of gigabytes, a lock file that is no lock.

namespace {

constexpr uid_t kNobody = 65534;

// Whether the program under test was built with AddressSanitizer, which needs more address
// space than any sensible limit leaves.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

void AddPlan(TmuxSession& vesk, const std::string& count) {
    AddThroughPicker(vesk, 0, "PLAN.DWG", "Acme Ltd", count);
}

// Waits for a message that holds text, however its box wraps it, and closes it.
void Told(TmuxSession& vesk, const std::string& text) {
    ASSERT_TRUE(WaitForWords(vesk, text)) << vesk.Screen();
    vesk.SendKeys("Enter");
    std::string screen;
    EXPECT_TRUE(vesk.WaitFor(
        [&](const std::string& s) { return Flowing(s).find(text) == std::string::npos; }, screen))
        << screen;
}

struct FileFacts {
    std::string Bytes;
    mode_t Mode = 0;
    bool operator==(const FileFacts&) const = default;
};

FileFacts FactsOf(const std::filesystem::path& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return {FileText(path), st.st_mode & 07777};
}

bool IsLinkTo(const std::filesystem::path& link, const std::filesystem::path& target) {
    std::error_code error;
    return std::filesystem::is_symlink(link, error) &&
           std::filesystem::read_symlink(link, error) == target;
}

}  // namespace

// In a shared folder another user planted the catalogue, the CSV and a report file as links
// into the victim's private files. Saving, exporting and reporting refuse each, telling the
// name and that it is someone else's link; the victim's files stay as they were, and the copy
// of the damaged "catalogue" set aside is no more readable than the file it copies.
TEST(HostileFilesEndToEnd, LinksThatAnotherUserPlantedAreNeverWrittenThrough) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user can only be made by root";
    TTempDir shared, victim;
    const auto secret = victim.Path() / "secret.txt";
    const auto profile = victim.Path() / "profile";
    victim.Write("secret.txt", "the victim's private text\n");
    victim.Write("profile", "export PATH=/usr/bin\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const FileFacts secretBefore = FactsOf(secret), profileBefore = FactsOf(profile);
    std::ofstream(shared.Path() / "PLAN.DWG") << "plan";
    const std::vector<std::pair<std::string, std::filesystem::path>> planted = {
        {"vesk.dat", secret}, {"vesk.csv", profile}, {"clients.txt", profile}};
    for (const auto& [name, target] : planted) {
        ASSERT_EQ(symlink(target.c_str(), (shared.Path() / name).c_str()), 0);
        ASSERT_EQ(lchown((shared.Path() / name).c_str(), kNobody, kNobody), 0);
    }

    auto vesk = StartVesk(shared);
    Told(*vesk, "vesk.dat is damaged");
    Told(*vesk, "vesk.dat is a symbolic link of another user (nobody)");
    ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
    AddPlan(*vesk, "1 drawings");

    vesk->SendKeys("M-r");
    ASSERT_TRUE(vesk->WaitForText("Export to a CSV file")) << vesk->Screen();
    vesk->SendKeys("e");
    ASSERT_TRUE(vesk->WaitForText("File name")) << vesk->Screen();
    vesk->SendKeys("Enter");
    Told(*vesk, "vesk.csv is a symbolic link of another user (nobody)");

    ASSERT_NO_FATAL_FAILURE(OpenReportRange(*vesk, "c", 2));
    vesk->SendKeys("Enter");
    ASSERT_TRUE(vesk->WaitForText("Save to file")) << vesk->Screen();
    vesk->SendText("clients.txt");
    vesk->SendKeys("Enter");
    Told(*vesk, "clients.txt is a symbolic link of another user (nobody)");

    vesk->SendKeys("M-x");
    ASSERT_TRUE(WaitForWords(*vesk, "vesk.dat could not be written")) << vesk->Screen();
    EXPECT_TRUE(WaitForWords(*vesk, "symbolic link of another user (nobody)")) << vesk->Screen();
    vesk->SendKeys("Tab");
    vesk->SendKeys("Enter");  // No: leave without saving
    ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();

    EXPECT_EQ(FactsOf(secret), secretBefore);
    EXPECT_EQ(FactsOf(profile), profileBefore);
    EXPECT_EQ(victim.Listing(), "profile secret.txt");
    for (const auto& [name, target] : planted)
        EXPECT_TRUE(IsLinkTo(shared.Path() / name, target)) << name;
    const FileFacts copy = FactsOf(shared.Path() / "vesk.dat.damaged");
    EXPECT_EQ(copy.Bytes, secretBefore.Bytes);
    EXPECT_EQ(copy.Mode & 0077, 0u) << "no wider permissions than the file it copies";
}

// The user's own catalogue kept elsewhere through a link of theirs: the save goes to the
// link's target, safely, and the link stays.
TEST(HostileFilesEndToEnd, TheUsersOwnLinkIsSavedThroughToItsTarget) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir, elsewhere;
    std::ofstream(dir.Path() / "PLAN.DWG") << "plan";
    const auto real = elsewhere.Path() / "real.dat";
    elsewhere.Write("real.dat", CatalogueBytes({{.Number = 1, .Name = "OLD.DWG"}}));
    ASSERT_EQ(symlink(real.c_str(), (dir.Path() / "vesk.dat").c_str()), 0);
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
    AddPlan(*vesk, "2 drawings");
    vesk->SendKeys("M-x");
    ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    EXPECT_TRUE(IsLinkTo(dir.Path() / "vesk.dat", real));
    const auto saved = ReadStoredCatalogue(real);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ((*saved)[1].Client, "Acme Ltd");
    EXPECT_EQ(elsewhere.Listing(), "real.dat") << "nothing is left beside the target";
}

// A hand-off file of gigabytes without a line end, under a limit on the address space: Add
// reads only its first line's worth, at once, and the drawing added before is saved.
TEST(HostileFilesEndToEnd, AHugeHandOffFileCostsAddNothing) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    for (const long long gigabytes : {8LL, 1LL}) {
        SCOPED_TRACE(std::to_string(gigabytes) + " GB");
        TTempDir dir;
        std::ofstream(dir.Path() / "PLAN.DWG") << "plan";
        // 1 GB of address space (sh counts kilobytes); a sanitized build needs more than that.
        auto vesk = StartVesk(dir, {}, 80, 25, kSanitized ? "" : "ulimit -v 1048576; ");
        ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
        AddPlan(*vesk, "1 drawings");
        const auto handOff = dir.Path() / "vesk.$$$";
        std::ofstream(handOff) << "C:\\PLAN.DWG";
        std::filesystem::resize_file(handOff, static_cast<uintmax_t>(gigabytes << 30));
        vesk->SendKeys("M-d");
        ASSERT_TRUE(vesk->WaitForText("Add a drawing")) << vesk->Screen();
        vesk->SendKeys("a");
        ASSERT_TRUE(vesk->WaitForText("PLAN.DWG", std::chrono::seconds(5))) << vesk->Screen();
        vesk->SendKeys("Escape");
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
        const auto saved = ReadStoredCatalogue(dir.Path() / "vesk.dat");
        ASSERT_TRUE(saved.has_value());
        ASSERT_EQ(saved->size(), 1u);
        EXPECT_EQ((*saved)[0].Client, "Acme Ltd");
    }
}

// A lock file that is no lock is asked about once: taken over, it is the session's lock, gone
// when the session ends, and the next start asks nothing.
TEST(HostileFilesEndToEnd, ALockFileThatIsNoLockIsAskedAboutOnce) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    dir.Write("VESK.LCK", "\x01\x02 left by another program");
    {
        auto vesk = StartVesk(dir);
        ASSERT_TRUE(WaitForWords(*vesk, "cannot be read as a lock")) << vesk->Screen();
        vesk->SendKeys("M-t");
        ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
        EXPECT_EQ(FileText(dir.Path() / "VESK.LCK").rfind("VESK lock\n", 0), 0u);
        EXPECT_NE(
            FileText(dir.Path() / "VESK.LCK").find("process " + std::to_string(VeskPid(*vesk))),
            std::string::npos);
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    }
    EXPECT_FALSE(dir.Exists("VESK.LCK"));
    auto again = StartVesk(dir);
    ASSERT_TRUE(again->WaitForText("0 drawings")) << again->Screen();
    const std::string screen = again->Screen();
    EXPECT_EQ(screen.find("lock"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("in use"), std::string::npos) << screen;
    again->SendKeys("M-x");
    ASSERT_TRUE(again->WaitForText("vesk-ended-0")) << again->Screen();
}
