#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "stored_catalogue.h"
#include "vesk_e2e.h"

// Saving as the real program does it, with real processes leaving together, a signal, a file
// size limit, and what earlier runs left behind.

namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

// A catalogue of many drawings kept elsewhere, so that each save takes a while.
std::vector<uint8_t> BigCatalogue(int count) {
    std::vector<TStoredDrawing> drawings;
    for (int i = 0; i < count; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "OLD%05d.DWG", i);
        drawings.push_back({.Number = static_cast<uint16_t>(i + 1),
                            .Name = name,
                            .Dir = "C:\\OLD",
                            .Client = "Old client"});
    }
    return CatalogueBytes(drawings);
}

// What a save may leave for a moment but never for good: its new file, its save lock, the
// parts of a lock.
std::vector<std::string> Leftovers(const TTempDir& dir) {
    std::vector<std::string> left;
    for (const auto& name : dir.Names()) {
        if (name.find(".vesk-") != std::string::npos || name.ends_with(".saving") ||
            name == "VESK.LCK")
            left.push_back(name);
    }
    return left;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names)
        out += name + " ";
    return out;
}

enum class Leaving { AltX, Term };

// Four sessions on one catalogue, each adding one drawing and leaving at the same instant.
void SaveTogether(Leaving leaving, int round) {
    constexpr int kSessions = 4;
    constexpr int kOld = 4000;
    SCOPED_TRACE((leaving == Leaving::AltX ? "Alt-X, round " : "TERM, round ") +
                 std::to_string(round));
    TTempDir dir;
    dir.Write("vesk.dat", BigCatalogue(kOld));
    for (int s = 1; s <= kSessions; ++s)
        dir.Write("NEW" + std::to_string(s) + ".DWG", "new");
    const std::string before = std::to_string(kOld) + " drawings";
    const std::string after = std::to_string(kOld + 1) + " drawings";

    std::vector<std::unique_ptr<TmuxSession>> sessions;
    for (int s = 1; s <= kSessions; ++s) {
        auto vesk = StartVesk(dir);
        if (s > 1) {
            ASSERT_TRUE(vesk->WaitForText("is in use by")) << vesk->Screen();
            vesk->SendKeys("M-g");
            ASSERT_TRUE(vesk->WaitForText("OK")) << vesk->Screen();
            vesk->SendKeys("Enter");
        }
        ASSERT_TRUE(vesk->WaitForText(before)) << vesk->Screen();
        sessions.push_back(std::move(vesk));
    }
    for (int s = 1; s <= kSessions; ++s) {
        AddThroughPicker(*sessions[static_cast<size_t>(s - 1)], s - 1, "NEW1.DWG",
                         "Session " + std::to_string(s), after);
        if (::testing::Test::HasFatalFailure())
            return;
    }

    if (leaving == Leaving::AltX) {
        for (auto& vesk : sessions)
            vesk->SendKeys("M-x");
        for (auto& vesk : sessions) {
            std::string screen;
            while (vesk->WaitFor(
                       [](const std::string& s) {
                           return s.find("vesk-ended-") != std::string::npos ||
                                  Flowing(s).find("saved by someone else") != std::string::npos;
                       },
                       screen, 30s) &&
                   screen.find("vesk-ended-") == std::string::npos) {
                // What it tells is what the file holds: its one drawing put in.
                EXPECT_NE(Flowing(screen).find("1 added"), std::string::npos) << screen;
                vesk->SendKeys("Enter");
                vesk->WaitFor(
                    [](const std::string& s) {
                        return Flowing(s).find("saved by someone else") == std::string::npos;
                    },
                    screen);
            }
            EXPECT_NE(screen.find("vesk-ended-0"), std::string::npos) << screen;
        }
    } else {
        std::vector<int> pids;
        for (auto& vesk : sessions)
            pids.push_back(VeskPid(*vesk));
        for (const int pid : pids) {
            ASSERT_GT(pid, 0);
        }
        for (const int pid : pids)
            ::kill(pid, SIGTERM);
        for (size_t s = 0; s < sessions.size(); ++s) {
            EXPECT_TRUE(WaitUntilGone(pids[s], 30s)) << sessions[s]->Screen();
            EXPECT_TRUE(sessions[s]->WaitForText("vesk-ended-143")) << sessions[s]->Screen();
        }
    }

    const auto saved = ReadStoredCatalogue(dir.Path() / "vesk.dat");
    ASSERT_TRUE(saved.has_value()) << "vesk.dat is a whole catalogue";
    EXPECT_EQ(saved->size(), static_cast<size_t>(kOld + kSessions));
    std::set<uint16_t> numbers;
    std::set<std::string> added;
    for (const auto& entry : *saved) {
        EXPECT_TRUE(numbers.insert(entry.Number).second) << "number " << entry.Number << " twice";
        if (entry.Name.starts_with("NEW")) {
            added.insert(entry.Name);
            EXPECT_EQ(entry.Client, "Session " + entry.Name.substr(3, 1)) << entry.Name;
        }
    }
    EXPECT_EQ(added.size(), static_cast<size_t>(kSessions)) << "every session's drawing is kept";
    EXPECT_EQ(Leftovers(dir), std::vector<std::string>{}) << Listed(Leftovers(dir));
}

// Counts the times a file of that name is put in place in a directory (renamed onto its name).
class PlacedCounter {
  public:
    PlacedCounter(const std::filesystem::path& dir, std::string name)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
        // The new file of each save is watched too: two renames in a row with nothing queued
        // between them would be told as one.
        if (fd_ >= 0)
            inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CREATE);
    }
    ~PlacedCounter() {
        if (fd_ >= 0)
            close(fd_);
    }
    PlacedCounter(const PlacedCounter&) = delete;
    PlacedCounter& operator=(const PlacedCounter&) = delete;

    bool Watching() const { return fd_ >= 0; }
    int Count() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name_ == event->name)
                    ++count_;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

  private:
    int fd_;
    std::string name_;
    int count_ = 0;
};

// The name a VESK that has ended left for its new file, as VESK names such files: this host,
// the process and its start.
std::string LeftBy(long process, long long start) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string part = std::string(host).substr(0, 32);
    for (char& c : part) {
        const bool plain =
            std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    return ".vesk.dat.vesk-" + part + "-" + std::to_string(process) + "-" + std::to_string(start) +
           "-1";
}

void MakePlan(const TTempDir& dir) {
    std::ofstream(dir.Path() / "PLAN.DWG") << std::string(321, 'x');
}

}  // namespace

// Four real sessions add a drawing each and leave at the same instant, many times over, with
// Alt-X and with TERM: the saves take turns, every drawing is in the file with a number of its
// own, each session tells what the file holds, and nothing is left beside it.
TEST(SavingEndToEnd, SessionsLeavingTogetherLoseNoDrawing) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    constexpr int kRounds = 8;
    for (const Leaving leaving : {Leaving::AltX, Leaving::Term}) {
        for (int round = 1; round <= kRounds && !HasFatalFailure(); ++round)
            SaveTogether(leaving, round);
    }
}

// A TERM signal saves the catalogue once: the exit that follows has nothing left to write. At
// start, a new file that an ended run left half-written is removed; one whose writer still
// runs stays.
TEST(SavingEndToEnd, ATermSavesOnceAndLeftoversOfEndedRunsGo) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    MakePlan(dir);
    const std::string stale = LeftBy(EndedProcess(), 1700000000);
    const std::string live = LeftBy(getpid(), 0);
    dir.Write(stale, std::string(100000, 'x'));
    dir.Write(live, "being written");
    PlacedCounter placed(dir.Path(), "vesk.dat");
    ASSERT_TRUE(placed.Watching());
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
    EXPECT_FALSE(dir.Exists(stale)) << dir.Listing();
    EXPECT_TRUE(dir.Exists(live)) << dir.Listing();
    AddThroughPicker(*vesk, 0, "PLAN.DWG", "Acme Ltd", "1 drawings");
    const int pid = VeskPid(*vesk);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(WaitUntilGone(pid)) << vesk->Screen();
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-143")) << vesk->Screen();
    EXPECT_EQ(placed.Count(), 1) << "vesk.dat is written once";
    EXPECT_NE(FileText(dir.Path() / "vesk.dat").find("Acme Ltd"), std::string::npos);
}

// Another VESK is saving the same catalogue (its save lock is there, its process runs): leaving
// waits for it, the status line says who is saving, and once that save is over this one is made.
TEST(SavingEndToEnd, ASaveWaitsForAnotherAndSaysWho) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    MakePlan(dir);
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("0 drawings")) << vesk->Screen();
    AddThroughPicker(*vesk, 0, "PLAN.DWG", "Acme Ltd", "1 drawings");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    dir.Write("vesk.dat.saving", "VESK lock\nuser olga\nhost " + std::string(host) + "\nprocess " +
                                     std::to_string(getpid()) + "\nsince " +
                                     std::to_string(time(nullptr)) + "\n");
    vesk->SendKeys("M-x");
    EXPECT_TRUE(WaitForWords(*vesk, "Waiting for olga on " + std::string(host))) << vesk->Screen();
    EXPECT_TRUE(WaitForWords(*vesk, "who is saving vesk.dat")) << vesk->Screen();
    EXPECT_FALSE(dir.Exists("vesk.dat")) << "nothing is written while the other saves";
    std::filesystem::remove(dir.Path() / "vesk.dat.saving");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    EXPECT_NE(FileText(dir.Path() / "vesk.dat").find("Acme Ltd"), std::string::npos);
    EXPECT_EQ(Leftovers(dir), std::vector<std::string>{}) << Listed(Leftovers(dir));
}

// Under a file size limit smaller than the catalogue, leaving is a save that fails like one on
// a full disk: told with the reason, the old file whole, VESK still running until the user
// chooses, and nothing left behind.
TEST(SavingEndToEnd, AFileSizeLimitFailsTheSaveAndVeskGoesOn) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    MakePlan(dir);
    const std::vector<uint8_t> old = BigCatalogue(2000);
    dir.Write("vesk.dat", old);
    // sh counts 512-byte blocks: 32 KB, a third of the catalogue.
    auto vesk = StartVesk(dir, {}, 80, 25, "ulimit -f 64; ");
    ASSERT_TRUE(vesk->WaitForText("2000 drawings")) << vesk->Screen();
    AddThroughPicker(*vesk, 0, "PLAN.DWG", "Acme Ltd", "2001 drawings");
    vesk->SendKeys("M-x");
    ASSERT_TRUE(WaitForWords(*vesk, "vesk.dat could not be written")) << vesk->Screen();
    EXPECT_TRUE(WaitForWords(*vesk, "ulimit -f")) << vesk->Screen();
    EXPECT_TRUE(WaitForWords(*vesk, "The old file is unchanged")) << vesk->Screen();
    EXPECT_TRUE(WaitForWords(*vesk, "Yes tries again")) << vesk->Screen();
    EXPECT_TRUE(ProcessRunning(VeskPid(*vesk)));
    EXPECT_EQ(dir.ReadBytes("vesk.dat"), old) << "the old file is whole";
    vesk->SendKeys("Tab");
    vesk->SendKeys("Enter");  // No: leave without saving
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    EXPECT_EQ(dir.ReadBytes("vesk.dat"), old);
    EXPECT_EQ(Leftovers(dir), std::vector<std::string>{}) << Listed(Leftovers(dir));
}

// With VESK_DRIVES naming only the catalogue's folder, no drive shows the home directory; a
// TERM after a save that fails still writes the changed catalogue to vesk.dat.unsaved in the
// home directory, named by its host path, readable by no more people than the catalogue.
TEST(SavingEndToEnd, TheRescueCopyNeedsNoDrive) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    const bool root = geteuid() == 0;
    if (root && std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setpriv is needed to run as a plain user";
    TTempDir dir;
    const auto cad = dir.Path() / "cad";
    const auto home = dir.Path() / "home";
    for (const auto& folder : {cad, home, dir.Path() / "state", dir.Path() / "tmp"})
        std::filesystem::create_directories(folder);
    std::ofstream(cad / "PLAN.DWG") << "plan";
    dir.Write("cad/vesk.dat", CatalogueBytes({{.Number = 1, .Name = "OLD.DWG"}}));
    ASSERT_EQ(chmod((cad / "vesk.dat").c_str(), 0640), 0);
    // Permissions bind a plain user only: run as root, vesk runs as nobody, owning the folders.
    std::string before;
    if (root) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
            ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        ASSERT_EQ(chown(dir.Path().c_str(), kNobody, kNobody), 0);
        before = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    auto vesk = StartVesk(dir,
                          {"HOME=" + home.string(), "VESK_DRIVES=C=" + cad.string(),
                           "XDG_STATE_HOME=" + (dir.Path() / "state").string(),
                           "TMPDIR=" + (dir.Path() / "tmp").string()},
                          80, 25, "cd cad && " + before);
    ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
    AddThroughPicker(*vesk, 0, "PLAN.DWG", "Acme Ltd", "2 drawings");
    ASSERT_EQ(chmod(cad.c_str(), 0555), 0);  // no new file can be made beside the catalogue
    const int pid = VeskPid(*vesk);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(WaitUntilGone(pid)) << vesk->Screen();
    chmod(cad.c_str(), 0755);
    const std::filesystem::path rescued = home / "vesk.dat.unsaved";
    std::string screen;
    EXPECT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return s.find("vesk-ended-") != std::string::npos; }, screen));
    // The message wraps at the pane's edge: its words are looked for with the lines joined.
    std::string joined;
    for (const auto& row : vesk->Rows())
        joined += row.substr(0, row.find_last_not_of(' ') + 1);
    EXPECT_NE(joined.find("written to " + rescued.string()), std::string::npos) << screen;
    EXPECT_EQ(joined.find("No copy"), std::string::npos) << screen;
    const auto copy = ReadStoredCatalogue(rescued);
    ASSERT_TRUE(copy.has_value()) << dir.Listing("home");
    ASSERT_EQ(copy->size(), 2u);
    EXPECT_EQ((*copy)[1].Client, "Acme Ltd");
    struct stat st {};
    ASSERT_EQ(stat(rescued.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0007, 0u) << "no wider permissions than the catalogue's";
}
