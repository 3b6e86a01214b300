/*
 * Checks how a lock file is taken, refused, taken over, waited for and released, against a real
 * temporary directory that serves as drive C. Tests write a lock text by hand, backdate the file
 * where its age matters, try to take the lock, and then compare the outcome, the holder handed
 * back and the bytes left on disk. Host calls go through one object owned by the fixture, which
 * passes them on to the system unless a test sets one of its error fields. Holders are built from
 * this process, its parent and an ended process, so that the check for a running holder has real
 * process numbers to work on.
 */
#include "platform/dos/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/dos/temp_tree.h"
#include "support/processes.h"

namespace dos {
namespace {

// The host calls of a disk without links (SMB, FAT), one that refuses every new file, or a lock
// that may not be read; the tests may run as root, where permission bits bind nobody.
class LockIo : public HostIo {
  public:
    // An errno value with which Link calls fail; 0 lets them through to the host.
    int LinkError = 0;
    int CreateError = 0;
    bool LockUnreadable = false;
    int Links = 0;

    int Link(const char* from, const char* to) noexcept override {
        // Counted before the failure is decided, so a refused attempt is seen too.
        ++Links;
        if (LinkError != 0) {
            errno = LinkError;
            return -1;
        }
        return HostIo::Link(from, to);
    }
    int Open(const char* path, int flags, mode_t mode) noexcept override {
        // Only opens that may create a file fail; an existing lock can still be opened and read.
        if (CreateError != 0 && (flags & O_CREAT) != 0) {
            errno = CreateError;
            return -1;
        }
        const std::string name(path);
        // Matches the end of the host path, slash included, and only opens without O_CREAT, so
        // making the lock or reading any other file still works.
        if (LockUnreadable && (flags & O_CREAT) == 0 && name.ends_with("/VESK.LCK")) {
            errno = EACCES;
            return -1;
        }
        return HostIo::Open(path, flags, mode);
    }
};

// Builds the text through LockText itself, so the cases follow the format that the code writes.
// The default since is the moment of the call, later than the start of a process already running;
// a small value such as 1000000000 gives a lock older than the process it names.
std::string HeldBy(const std::string& host, long process, time_t since = time(nullptr)) {
    LockHolder holder;
    holder.User = "olga";
    holder.Host = host;
    holder.Process = process;
    holder.Since = since;
    holder.Known = true;
    return LockText(holder);
}

class Locks : public ::testing::Test {
  protected:
    void SetUp() override {
        DriveMap map;
        // Drives count from A as 0, so index 2 is C.
        map[2] = tree_.Root();
        fs_ = std::make_unique<FileSystem>(map, 'C', &io_);
    }
    // Makes the lock file's time lie seconds in the past.
    void Age(int seconds) const {
        // Both the access and the modification time are set. The lock file must already exist, and
        // a later write would make it fresh again.
        const timespec past{time(nullptr) - seconds, 0};
        const timespec times[2] = {past, past};
        utimensat(AT_FDCWD, tree_.Path("VESK.LCK").c_str(), times, 0);
    }
    std::string LockFile() const { return tree_.Read("VESK.LCK").value_or("<none>"); }

    TempTree tree_;
    LockIo io_;
    // Holds the address of io_, so it is declared after it and destroyed before it.
    std::unique_ptr<FileSystem> fs_;
};

TEST_F(Locks, AFreshLockNamesThisProcessAndGoesAtRelease) {
    {
        FileLock lock(*fs_);
        LockHolder holder;
        ASSERT_EQ(lock.Acquire("C:\\VESK.LCK", holder), LockOutcome::Taken) << lock.Reason();
        const LockHolder written = ParseLockText(LockFile());
        const LockHolder self = ThisProcess();
        EXPECT_TRUE(written.Known);
        EXPECT_EQ(written.User, self.User);
        EXPECT_EQ(written.Host, self.Host);
        EXPECT_EQ(written.Process, self.Process);
        // self is asked for after the lock was written, so its time may be a little later; a
        // difference of two seconds is allowed.
        EXPECT_LE(self.Since - written.Since, 2);
        lock.Release();
        EXPECT_EQ(LockFile(), "<none>");
    }
    // Nothing but the lock is left beside it.
    EXPECT_TRUE(std::filesystem::is_empty(tree_.Root()));
}

// A readable lock is judged by host and process: one from another host is held even though its
// number has ended here, since it cannot be checked from this host. A text that does not parse is
// judged by the file's age instead: at 5 seconds it is held, at 3600 it is taken over.
TEST_F(Locks, AnExistingLockIsHeldOrTakenOverByWhetherItsHolderCanBeRunning) {
    const std::string here = ThisProcess().Host;
    struct Case {
        const char* what;
        std::string text;
        int age;  // seconds
        LockOutcome outcome;
        bool known;
    } cases[] = {
        {"a live process on this host", HeldBy(here, getppid()), 0, LockOutcome::Held, true},
        {"a process on another host", HeldBy(here + "-other", EndedProcess()), 0, LockOutcome::Held,
         true},
        {"a process that has ended", HeldBy(here, EndedProcess()), 0, LockOutcome::Taken, true},
        {"a process that started after the lock was made", HeldBy(here, getppid(), 1000000000), 0,
         LockOutcome::Taken, true},
        {"an earlier run under this process's number", HeldBy(here, getpid()), 0,
         LockOutcome::Taken, true},
        {"garbage just written", "\x01\x02 not a lock", 0, LockOutcome::Held, false},
        {"an empty lock just made", "", 5, LockOutcome::Held, false},
        {"garbage left long ago", "\x01\x02 not a lock", 3600, LockOutcome::Taken, false},
    };
    for (const auto& c : cases) {
        tree_.Write("VESK.LCK", c.text);
        // Must follow the write, which sets the file's time to now.
        Age(c.age);
        FileLock lock(*fs_);
        LockHolder holder;
        // The lower-case name has to find the upper-case file on a host that tells the two apart.
        EXPECT_EQ(lock.Acquire("vesk.lck", holder), c.outcome) << c.what;
        if (c.outcome == LockOutcome::Held) {
            EXPECT_EQ(holder.Known, c.known) << c.what;
            EXPECT_EQ(LockFile(), c.text) << c.what << ": a held lock is left as it was";
            if (c.known) {
                // "olga on " is 8 characters long, so user and host are compared and the wording
                // after them stays free.
                EXPECT_EQ(DescribeHolder(holder).substr(0, 8 + holder.Host.size()),
                          "olga on " + holder.Host)
                    << c.what;
            }
        } else {
            EXPECT_EQ(ParseLockText(LockFile()).Process, getpid()) << c.what;
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree_.Root()),
                                    std::filesystem::directory_iterator()),
                      1)
                << c.what << ": the stale lock is not left lying about";
        }
        lock.Release();
        // A held lock survives the release and has to be cleared for the next case; where the
        // release already removed the file, this does nothing.
        std::filesystem::remove(tree_.Path("VESK.LCK"));
    }
}

// The text names an ended process and the file is an hour old. Readable, it would be taken over on
// the first ground, and as garbage on the second; the refused open alone makes it held.
TEST_F(Locks, AnUnreadableLockIsHeldBySomeoneUnknown) {
    tree_.Write("VESK.LCK", HeldBy(ThisProcess().Host, EndedProcess()));
    Age(3600);
    io_.LockUnreadable = true;
    FileLock lock(*fs_);
    LockHolder holder;
    EXPECT_EQ(lock.Acquire("VESK.LCK", holder), LockOutcome::Held);
    EXPECT_FALSE(holder.Known);
    EXPECT_NE(DescribeHolder(holder).find("unknown"), std::string::npos);
    EXPECT_TRUE(tree_.Read("VESK.LCK").has_value()) << "what cannot be read is not taken over";
}

TEST_F(Locks, WithoutLinksAnExclusiveCreateMakesTheLock) {
    for (const int error : {EPERM, ENOTSUP, ENOSYS}) {
        io_.LinkError = error;
        {
            // Release is not called here: the end of the scope has to let the lock go.
            FileLock lock(*fs_);
            LockHolder holder;
            ASSERT_EQ(lock.Acquire("VESK.LCK", holder), LockOutcome::Taken) << error;
            // Linking is tried first; the exclusive create is what follows its refusal.
            EXPECT_GT(io_.Links, 0);
            EXPECT_EQ(ParseLockText(LockFile()).Process, getpid()) << error;
        }
        EXPECT_EQ(LockFile(), "<none>") << error << ": released when the lock goes";
        // Someone else's lock is found the same way.
        const std::string other = HeldBy(ThisProcess().Host, getppid());
        tree_.Write("VESK.LCK", other);
        FileLock lock(*fs_);
        LockHolder holder;
        EXPECT_EQ(lock.Acquire("VESK.LCK", holder), LockOutcome::Held) << error;
        EXPECT_EQ(holder.Process, getppid());
        EXPECT_EQ(LockFile(), other);
        std::filesystem::remove(tree_.Path("VESK.LCK"));
        EXPECT_TRUE(std::filesystem::is_empty(tree_.Root())) << error;
    }
}

TEST_F(Locks, ADirectoryThatTakesNoNewFileFailsWithAReason) {
    io_.CreateError = EROFS;
    FileLock lock(*fs_);
    LockHolder holder;
    EXPECT_EQ(lock.Acquire("VESK.LCK", holder), LockOutcome::Failed);
    EXPECT_FALSE(lock.Reason().empty());
    EXPECT_FALSE(lock.IsHeld());
    // With new files allowed again, the only thing left to fail is drive Q, which is not in the
    // map.
    io_.CreateError = 0;
    EXPECT_EQ(lock.Acquire("Q:\\VESK.LCK", holder), LockOutcome::Failed);
}

// Release has to look at whom the file names before removing it. Deleting by name alone would free
// the other holder's lock and let a third process in.
TEST_F(Locks, ReleaseLeavesALockThatSomeoneElseHasTakenSince) {
    FileLock lock(*fs_);
    LockHolder holder;
    ASSERT_EQ(lock.Acquire("VESK.LCK", holder), LockOutcome::Taken);
    const std::string other = HeldBy("elsewhere", 4711);
    tree_.Write("VESK.LCK", other);
    lock.Release();
    EXPECT_EQ(LockFile(), other);
}

// A short lock (a save's) is waited for while its holder may still run, up to the bound, and
// the caller is told once when the wait grows long; one whose holder ends, or that is older than
// any save takes, is taken at once.
TEST_F(Locks, AShortLockIsWaitedForWithABoundAndTakenOnceItsHolderHasGone) {
    using namespace std::chrono_literals;
    const std::string here = ThisProcess().Host;
    struct Case {
        const char* what;
        std::string text;
        int age;
        LockOutcome outcome;
        bool told;
    } cases[] = {
        {"a live holder", HeldBy(here, getppid()), 0, LockOutcome::Held, true},
        {"a live holder on another host", HeldBy("elsewhere", 4711), 0, LockOutcome::Held, true},
        {"a holder that has ended", HeldBy(here, EndedProcess()), 0, LockOutcome::Taken, false},
        {"older than any save", HeldBy("elsewhere", 4711), 600, LockOutcome::Taken, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree_.Write("VESK.LCK", c.text);
        Age(c.age);
        FileLock lock(*fs_);
        LockHolder holder;
        int told = 0;
        LockWait wait;
        wait.Limit = 300ms;
        wait.TellAfter = 100ms;
        // In seconds, unlike the two limits above. The last case is 600 seconds old and so is
        // taken, though its host cannot be checked.
        wait.StaleAfter = 120;
        wait.Tell = [&](const LockHolder& who) {
            ++told;
            EXPECT_EQ(who.User, "olga");
        };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(lock.AcquireWaiting("VESK.LCK", holder, wait), c.outcome);
        const auto waited = std::chrono::steady_clock::now() - start;
        // TellAfter lies below Limit, so a wait that runs its full length passes it and must
        // report once, not at each new try.
        EXPECT_EQ(told, c.told ? 1 : 0);
        if (c.outcome == LockOutcome::Held) {
            EXPECT_GE(waited, 300ms);
            EXPECT_EQ(LockFile(), c.text);
        } else {
            EXPECT_LT(waited, 300ms);
            EXPECT_EQ(ParseLockText(LockFile()).Process, getpid());
        }
        lock.Release();
        std::filesystem::remove(tree_.Path("VESK.LCK"));
    }

    // A lock let go while it is waited for is taken then.
    tree_.Write("VESK.LCK", HeldBy(here, getppid()));
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        std::filesystem::remove(tree_.Path("VESK.LCK"));
    });
    FileLock lock(*fs_);
    LockHolder holder;
    LockWait wait;
    wait.Limit = 5s;
    // Not an ASSERT: returning from the test before the join would destroy a running thread, which
    // ends the program. The 5 second limit leaves ample room after the 100 ms removal.
    EXPECT_EQ(lock.AcquireWaiting("VESK.LCK", holder, wait), LockOutcome::Taken);
    release.join();
}

// A lock file that cannot be read as a lock may be taken over once the user says so, unless a
// real lock has come in its place meanwhile; a long text is read no further than a lock goes.
TEST_F(Locks, ALockThatCannotBeReadIsTakenOverWhenAskedTo) {
    struct Case {
        const char* what;
        std::string text;
        std::string meanwhile;  // written between the answer Held and the take-over
        LockOutcome outcome;
    } cases[] = {
        {"garbage", "\x01\x02 not a lock", "", LockOutcome::Taken},
        {"a forged lock", "VESK lock\nuser x\nhost y\nprocess zero\n", "", LockOutcome::Taken},
        {"a long text", std::string(1 << 20, 'x'), "", LockOutcome::Taken},
        {"a real lock came meanwhile", "garbage", HeldBy("elsewhere", 4711), LockOutcome::Held},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree_.Write("VESK.LCK", c.text);
        FileLock lock(*fs_);
        LockHolder holder;
        ASSERT_EQ(lock.Acquire("VESK.LCK", holder), LockOutcome::Held);
        EXPECT_FALSE(holder.Known);
        if (!c.meanwhile.empty())
            tree_.Write("VESK.LCK", c.meanwhile);
        // Takes no path: it acts on the lock that the Acquire just before was refused, so it must
        // follow that call on the same object. It has to read the file again, or it would throw
        // away the real lock written meanwhile.
        EXPECT_EQ(lock.TakeOverUnreadable(holder), c.outcome);
        if (c.outcome == LockOutcome::Taken) {
            EXPECT_EQ(ParseLockText(LockFile()).Process, getpid());
            EXPECT_EQ(tree_.Listing(), "VESK.LCK") << "nothing of the old lock is left";
        } else {
            // The holder was unknown after Acquire; the second look fills in the one found now.
            EXPECT_TRUE(holder.Known);
            EXPECT_EQ(LockFile(), c.meanwhile);
        }
        lock.Release();
        std::filesystem::remove(tree_.Path("VESK.LCK"));
    }
}

// A written text must parse back to the same holder. Each refused text breaks one rule: no text,
// nothing after the heading, a process that is no number, no since line, a negative process, or a
// wrong heading.
TEST(LockTexts, ParseWhatIsWrittenAndRefuseTheRest) {
    const LockHolder self = ThisProcess();
    const LockHolder back = ParseLockText(LockText(self));
    EXPECT_TRUE(back.Known);
    EXPECT_EQ(back.User, self.User);
    EXPECT_EQ(back.Since, self.Since);
    for (const char* text : {"", "VESK lock\n", "VESK lock\nuser a\nhost b\nprocess x\nsince 5\n",
                             "VESK lock\nuser a\nhost b\nprocess 5\n",
                             "VESK lock\nuser a\nhost b\nprocess -5\nsince 5\n",
                             "lock\nuser a\nhost b\nprocess 5\nsince 5\n"}) {
        EXPECT_FALSE(ParseLockText(text).Known) << text;
    }
}

}  // namespace
}  // namespace dos
