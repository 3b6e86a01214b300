/*
 * Exercises opening, reading, replacing and printing of files by DOS names, on a real temporary
 * directory and with host calls that can be made to fail at a chosen step. Create writes to a
 * hidden file beside the target, and only a successful Close gives it the target's name, so the
 * failure tests compare the old contents and the directory listing afterwards. Text writers and
 * readers work on the same file system, and a printer name such as prn sends the text to the
 * command named in an environment variable. A failure armed in the fixture hits whichever file
 * makes the matching host call.
 */
#include "platform/dos/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/faulty_io.h"
#include "platform/dos/temp_tree.h"
#include "platform/dos/text_file.h"
#include "support/processes.h"

namespace dos {
namespace {

// Each test starts in C:\Data, which holds nothing but Vesk.dat, so bare names are looked up there
// and a listing shows at once what a test left behind.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.MakeDir("Data");
        tree_.Write("Data/Vesk.dat", "old catalogue");
        DriveMap map;
        map[2] = tree_.Root();
        fs_ = std::make_unique<FileSystem>(map, 'C', &io_);
        // A fatal failure in SetUp keeps the test body from running in the wrong directory.
        ASSERT_EQ(fs_->ChDir("C:\\Data"), Error::None);
    }

    // The file must exist, since the result is dereferenced without a check. Tests call this after
    // a failed write to see that the old text is still there.
    std::string Old() const { return *tree_.Read("Data/Vesk.dat"); }

    TempTree tree_;
    FaultyIo io_;
    // Uses io_ by address, so it is declared after it and destroyed first.
    std::unique_ptr<FileSystem> fs_;
};

TEST_F(Files, OpeningExistingFiles) {
    // A pipe that nobody writes and a device that never ends are refused, not read.
    ASSERT_EQ(mkfifo((tree_.Root() + "/Data/Pipe.dat").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (tree_.Root() + "/Data/Zero.dat").c_str()), 0);
    // The error tells how far the lookup came: an unmapped drive gives InvalidDrive, a missing
    // directory PathNotFound, and a missing file in an existing directory FileNotFound. Things
    // that exist but are no regular file, and the printer name, give AccessDenied.
    struct Case {
        const char* path;
        OpenMode mode;
        Error error;
    } cases[] = {
        {"VESK.DAT", OpenMode::Read, Error::None},
        {"c:\\data\\vesk.dat", OpenMode::ReadWrite, Error::None},
        {"missing.dat", OpenMode::Read, Error::FileNotFound},
        {"C:\\Nowhere\\vesk.dat", OpenMode::Read, Error::PathNotFound},
        {"Q:\\vesk.dat", OpenMode::Read, Error::InvalidDrive},
        {"C:\\Data", OpenMode::Read, Error::AccessDenied},
        {"prn", OpenMode::Read, Error::AccessDenied},
        {"PIPE.DAT", OpenMode::Read, Error::AccessDenied},
        {"PIPE.DAT", OpenMode::ReadWrite, Error::AccessDenied},
        {"ZERO.DAT", OpenMode::Read, Error::AccessDenied},
    };
    for (const auto& c : cases) {
        // A new File for each case, so no open handle or reason is carried over from the one
        // before.
        File file(*fs_);
        EXPECT_EQ(file.Open(c.path, c.mode), c.error) << c.path;
        EXPECT_EQ(file.IsOpen(), c.error == Error::None) << c.path;
        if (c.error != Error::None) {
            EXPECT_FALSE(file.Reason().empty()) << c.path;
        }
    }
}

TEST_F(Files, ReadingSeekingAndWritingInPlace) {
    File file(*fs_);
    ASSERT_EQ(file.Open("vesk.dat", OpenMode::Read), Error::None);
    int64_t size = 0;
    ASSERT_EQ(file.Size(size), Error::None);
    EXPECT_EQ(size, 13);
    char buffer[32] = {};
    size_t got = 0;
    // Skips "old ", the first 4 of the 13 bytes, so the next read gives the remaining 9, fewer
    // than were asked for.
    ASSERT_EQ(file.Seek(4), Error::None);
    ASSERT_EQ(file.Read(buffer, sizeof buffer, got), Error::None);
    EXPECT_EQ(std::string(buffer, got), "catalogue");
    // At the end of the file a read succeeds with 0 bytes; the end is not an error.
    ASSERT_EQ(file.Read(buffer, sizeof buffer, got), Error::None);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(file.Write("x", 1), Error::AccessDenied);  // opened for reading
    EXPECT_EQ(file.Close(), Error::None);
    EXPECT_EQ(file.Close(), Error::InvalidHandle);

    ASSERT_EQ(file.Open("vesk.dat", OpenMode::ReadWrite), Error::None);
    // ReadWrite neither truncates nor goes through a hidden file: three bytes are overwritten at
    // the start and " catalogue" stays behind them.
    ASSERT_EQ(file.Write("new", 3), Error::None);
    EXPECT_EQ(file.Close(), Error::None);
    EXPECT_EQ(Old(), "new catalogue");
}

TEST_F(Files, ReadOnlyFileOpensForReadingOnly) {
    chmod(tree_.Path("Data/Vesk.dat").c_str(), 0444);
    File file(*fs_);
    EXPECT_EQ(file.Open("vesk.dat", OpenMode::Read), Error::None);
    if (RunningAsRoot()) {
        // Root may write any file: the refusal is what the host answers, injected here.
        io_.FailAt(FaultyIo::Step::Open, EACCES);
    }
    // The same File is opened again without a Close between. As root, the armed failure meets the
    // first host open that this call makes.
    EXPECT_EQ(file.Open("vesk.dat", OpenMode::ReadWrite), Error::AccessDenied);
    EXPECT_EQ(Old(), "old catalogue");
}

TEST_F(Files, CreateWritesANewFileSafely) {
    File file(*fs_);
    ASSERT_EQ(file.Create("C:\\Data\\NEW.CFG"), Error::None);
    ASSERT_EQ(file.Write("settings", 8), Error::None);
    EXPECT_EQ(tree_.Read("Data/NEW.CFG"), std::nullopt);  // nothing there before the close
    ASSERT_EQ(file.Close(), Error::None);
    EXPECT_EQ(tree_.Read("Data/NEW.CFG"), "settings");
    // The listing also shows that the hidden file used while writing has gone.
    EXPECT_EQ(tree_.Listing("Data"), "NEW.CFG Vesk.dat");

    // Replacing keeps the host's spelling of the name and the file's permissions.
    chmod(tree_.Path("Data/Vesk.dat").c_str(), 0640);
    ASSERT_EQ(file.Create("vesk.dat"), Error::None);
    ASSERT_EQ(file.Write("new catalogue, longer", 21), Error::None);
    ASSERT_EQ(file.Close(), Error::None);
    EXPECT_EQ(Old(), "new catalogue, longer");
    struct stat st {};
    stat(tree_.Path("Data/Vesk.dat").c_str(), &st);
    // The mask keeps the permission bits and drops the file type, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(tree_.Listing("Data"), "NEW.CFG Vesk.dat");
}

TEST_F(Files, AFailedStepLeavesTheOldFileWhole) {
    using Step = FaultyIo::Step;
    // One failure is armed for the nth call of a step, counted from the arming, so nth 2 lets the
    // first write pass. A full disk and an exceeded quota (EDQUOT) both become DiskFull, EIO
    // becomes WriteFault and EACCES becomes AccessDenied.
    struct Case {
        Step step;
        int err;
        int nth;
        Error error;
    } cases[] = {
        {Step::Open, ENOSPC, 1, Error::DiskFull},  // the new file cannot be made
        {Step::Write, ENOSPC, 1, Error::DiskFull},
        {Step::Write, EIO, 2, Error::WriteFault},
        {Step::Fsync, EIO, 1, Error::WriteFault},
        {Step::Close, EDQUOT, 1, Error::DiskFull},
        {Step::Rename, EACCES, 1, Error::AccessDenied},
        {Step::Access, EACCES, 1, Error::AccessDenied},  // the old file may not be written
    };
    for (const auto& c : cases) {
        io_.FailAt(c.step, c.err, c.nth);
        File file(*fs_);
        Error error = file.Create("VESK.DAT");
        // Stops at the first error, so error holds the failure that came first and Close is called
        // here only after writes that succeeded.
        for (int i = 0; i < 3 && error == Error::None; ++i)
            error = file.Write("partial", 7);
        if (error == Error::None)
            error = file.Close();
        EXPECT_EQ(error, c.error) << int(c.step) << " " << c.nth;
        EXPECT_FALSE(file.Reason().empty());
        // After a failed write the file is still open, and Close gives the write's error again.
        // After the other steps either Create failed or Close has already run, so nothing is open
        // any more.
        EXPECT_EQ(file.Close(), c.step == Step::Write ? c.error : Error::InvalidHandle);
        EXPECT_EQ(Old(), "old catalogue") << int(c.step);
        EXPECT_EQ(tree_.Listing("Data"), "Vesk.dat") << int(c.step);
        io_.FailAt(Step::None, 0);
    }
}

TEST_F(Files, ReplacingAFileWithTheLongestNameTheHostAllows) {
    // The hidden file cannot simply be named by adding to this name: 255 characters plus anything
    // more is over the limit, and the create would fail.
    const std::string name(255, 'n');
    tree_.Write("Data/" + name, "old");
    File file(*fs_);
    ASSERT_EQ(file.Create(name), Error::None) << file.Reason();
    ASSERT_EQ(file.Write("new", 3), Error::None);
    ASSERT_EQ(file.Close(), Error::None);
    EXPECT_EQ(tree_.Read("Data/" + name), "new");
}

TEST_F(Files, FailingAnyCallOfAReplacementLeavesTheOldFileWhole) {
    using Step = FaultyIo::Step;
    // Gives the first error of create, three writes and close, or None when the replacement went
    // through.
    const auto replace = [&](const char* text) {
        File file(*fs_);
        Error error = file.Create("VESK.DAT");
        for (int i = 0; i < 3 && error == Error::None; ++i)
            error = file.Write(text, 4);
        return error != Error::None ? error : file.Close();
    };
    // Drops the calls made by SetUp, so that the counts are those of one replacement alone.
    io_.ClearCounts();
    ASSERT_EQ(replace("good"), Error::None);
    ASSERT_EQ(Old(), "goodgoodgood");
    // A copy keeps the clean run's counts. The failing runs go on counting in io_, so a loop
    // bounded by io_ itself would see its end move away with each pass.
    FaultyIo clean = io_;
    for (const Step step :
         {Step::Open, Step::Write, Step::Fsync, Step::Close, Step::Rename, Step::Access}) {
        // A step that is never called would make the loop below empty and the test pass without
        // trying it.
        ASSERT_GT(clean.Calls(step), 0) << int(step);
        for (int nth = 1; nth <= clean.Calls(step); ++nth) {
            // Counted from now, and each run starts from the same "goodgoodgood", so nth picks the
            // same call as in the clean run.
            io_.FailAt(step, EIO, nth);
            EXPECT_NE(replace("bad!"), Error::None) << int(step) << " call " << nth;
            EXPECT_EQ(Old(), "goodgoodgood") << int(step) << " call " << nth;
            EXPECT_EQ(tree_.Listing("Data"), "Vesk.dat") << int(step) << " call " << nth;
        }
    }
}

TEST_F(Files, AWriterDestroyedUnclosedChangesNothing) {
    {
        // Only Close puts the new text in place. The destructor has to drop the hidden file, as a
        // program that gives up halfway must not leave half a catalogue.
        File file(*fs_);
        ASSERT_EQ(file.Create("vesk.dat"), Error::None);
        ASSERT_EQ(file.Write("half", 4), Error::None);
    }
    EXPECT_EQ(Old(), "old catalogue");
    EXPECT_EQ(tree_.Listing("Data"), "Vesk.dat");
}

TEST_F(Files, AReplaceCheckDecidesAtTheLastMomentWhetherTheOldFileIsReplaced) {
    // The refusing pass comes first and leaves the old catalogue there for the allowing one.
    for (const bool allowed : {false, true}) {
        File file(*fs_);
        ASSERT_EQ(file.Create("VESK.DAT"), Error::None);
        ASSERT_EQ(file.Write("new catalogue", 13), Error::None);
        bool asked = false;
        // Runs inside Close, so the locals it refers to must live until then. The hidden name
        // starts with a dot and sorts before Vesk.dat, which is why it is looked for at position 0
        // of the listing.
        file.SetReplaceCheck([&](std::string& reason) {
            asked = true;
            // By now every byte is written: only the replacement is left.
            EXPECT_EQ(tree_.Listing("Data").find(".Vesk.dat.vesk-"), 0u) << tree_.Listing("Data");
            // Set on both passes: the returned value alone decides, and the text reaches Reason
            // only after a refusal.
            reason = "changed meanwhile";
            return allowed;
        });
        EXPECT_EQ(file.Close(), allowed ? Error::None : Error::AccessDenied);
        EXPECT_TRUE(asked);
        EXPECT_EQ(Old(), allowed ? "new catalogue" : "old catalogue");
        if (!allowed) {
            EXPECT_NE(file.Reason().find("changed meanwhile"), std::string::npos);
        }
        EXPECT_EQ(tree_.Listing("Data"), "Vesk.dat");
    }
}

TEST_F(Files, FilesTheUserMayNotWriteAreNeverReplaced) {
    if (RunningAsRoot())
        GTEST_SKIP() << "running as root: permission bits do not stop root "
                        "(the refusal is injected in AFailedStepLeavesTheOldFileWhole)";
    File file(*fs_);
    chmod(tree_.Path("Data/Vesk.dat").c_str(), 0444);
    EXPECT_EQ(file.Create("vesk.dat"), Error::AccessDenied);
    chmod(tree_.Path("Data/Vesk.dat").c_str(), 0644);
    // The file itself is writable again, so it is now the directory that refuses. Replacing needs
    // a new entry in the directory, which 0555 does not allow.
    chmod(tree_.Path("Data").c_str(), 0555);
    EXPECT_EQ(file.Create("vesk.dat"), Error::AccessDenied);
    EXPECT_EQ(file.Create("other.dat"), Error::AccessDenied);
    EXPECT_EQ(Old(), "old catalogue");
    EXPECT_EQ(file.Open("vesk.dat", OpenMode::Read), Error::None);
}

TEST_F(Files, CreateRefusesDirectoriesAndMissingPaths) {
    // A refused Create leaves nothing open, so one File can try all four names.
    File file(*fs_);
    EXPECT_EQ(file.Create("C:\\Data"), Error::AccessDenied);
    EXPECT_EQ(file.Create("C:\\Nowhere\\x.dat"), Error::PathNotFound);
    EXPECT_EQ(file.Create("Q:\\x.dat"), Error::InvalidDrive);
    EXPECT_EQ(file.Create(""), Error::FileNotFound);
}

TEST_F(Files, ReplacingThroughALinkKeepsTheLink) {
    tree_.MakeDir("Real");
    tree_.Write("Real/target.dat", "old");
    ASSERT_EQ(symlink(tree_.Path("Real/target.dat").c_str(), tree_.Path("Data/link.dat").c_str()),
              0);
    File file(*fs_);
    ASSERT_EQ(file.Create("LINK.DAT"), Error::None);
    ASSERT_EQ(file.Write("new", 3), Error::None);
    ASSERT_EQ(file.Close(), Error::None);
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. Renaming the hidden file onto
    // the name in Data would turn the link into a plain file and leave the target old.
    ASSERT_EQ(lstat(tree_.Path("Data/link.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(tree_.Read("Real/target.dat"), "new");
    EXPECT_EQ(tree_.Listing("Real"), "target.dat");
}

// A link that another user planted where a file is written is never followed, wherever on the
// way it stands: the file it points to stays as it was, and the reason names the link and says
// whose it is. Root's links (an administrator's) and the user's own are followed.
TEST_F(Files, AnotherUsersLinkIsNeverFollowedForWriting) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "a link of another user can only be made by root";
    // The reasons below expect the user name "nobody", so the host's user list must give that name
    // to this number.
    constexpr uid_t kNobody = 65534;
    tree_.MakeDir("Private");
    tree_.Write("Private/secret.txt", "private");
    tree_.Write("Private/vesk.dat", "private catalogue");
    // The old link goes first, since symlink fails on a name that is taken. lchown changes the
    // owner of the link, not of the file it points to.
    const auto plant = [&](const std::string& target, const std::string& link, uid_t owner) {
        std::filesystem::remove(tree_.Path(link));
        ASSERT_EQ(symlink(tree_.Path(target).c_str(), tree_.Path(link).c_str()), 0);
        ASSERT_EQ(lchown(tree_.Path(link).c_str(), owner, owner), 0);
    };
    struct Case {
        const char* what;
        const char* target;
        const char* link;
        const char* written;  // the DOS name written
        uid_t owner;
        bool refused;
        const char* named;  // in the reason
    } cases[] = {
        {"the file itself", "Private/secret.txt", "Data/report.txt", "REPORT.TXT", kNobody, true,
         "report.txt is a symbolic link of another user (nobody)"},
        {"a link to a file that is not there yet", "Private/none.txt", "Data/new.txt", "new.txt",
         kNobody, true, "new.txt is a symbolic link"},
        {"a directory on the way", "Private", "Data/Shared", "C:\\DATA\\SHARED\\VESK.DAT", kNobody,
         true, "Shared is a symbolic link of another user (nobody)"},
        {"root's link", "Private/secret.txt", "Data/report.txt", "REPORT.TXT", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plant(c.target, c.link, c.owner);
        File file(*fs_);
        const Error created = file.Create(c.written);
        if (c.refused) {
            EXPECT_EQ(created, Error::AccessDenied);
            EXPECT_NE(file.Reason().find(c.named), std::string::npos) << file.Reason();
            EXPECT_NE(file.Reason().find("not followed"), std::string::npos) << file.Reason();
        } else {
            ASSERT_EQ(created, Error::None) << file.Reason();
            ASSERT_EQ(file.Write("written", 7), Error::None);
            ASSERT_EQ(file.Close(), Error::None);
            EXPECT_EQ(tree_.Read("Private/secret.txt"), "written");
            // Puts the text back, so the checks below hold for the followed link as well.
            tree_.Write("Private/secret.txt", "private");
        }
        EXPECT_EQ(tree_.Read("Private/secret.txt"), "private");
        EXPECT_EQ(tree_.Read("Private/vesk.dat"), "private catalogue");
        // The exact listing also shows that writing through the dangling link did not create
        // none.txt.
        EXPECT_EQ(tree_.Listing("Private"), "secret.txt vesk.dat");
        // Removes the link, not what it points to.
        std::filesystem::remove(tree_.Path(c.link));
    }
    // The same for a host path written directly.
    plant("Private/secret.txt", "Data/vesk.dat.unsaved", kNobody);
    File file(*fs_);
    // CreateHost takes a host path instead of a DOS name; the rule about links must hold on this
    // way too.
    EXPECT_EQ(file.CreateHost(tree_.Path("Data/vesk.dat.unsaved")), Error::AccessDenied);
    EXPECT_EQ(tree_.Read("Private/secret.txt"), "private");
}

// A copy never lets more people read it than the file it copies; a new name replaces nothing,
// not even a file that took the name while the copy was written.
TEST_F(Files, CopiesKeepTheirPermissionsAndNewNamesReplaceNothing) {
    File file(*fs_);
    ASSERT_EQ(file.Create("copy.dat", {.ModeAtMost = 0600}), Error::None);
    ASSERT_EQ(file.Write("copy", 4), Error::None);
    ASSERT_EQ(file.Close(), Error::None);
    struct stat st {};
    ASSERT_EQ(stat(tree_.Path("Data/copy.dat").c_str(), &st), 0);
    // No bit for group or others may be set, whatever the process's umask is.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // Names are compared as DOS does: vesk.dat is already taken by Vesk.dat, so Create itself
    // refuses.
    EXPECT_EQ(file.Create("vesk.dat", {.NewName = true}), Error::AccessDenied);
    ASSERT_EQ(file.Create("rescue.dat", {.NewName = true}), Error::None);
    ASSERT_EQ(file.Write("mine", 4), Error::None);
    // The name was free at Create and is taken by the time of Close. The check therefore has to be
    // part of the last step too; a plain rename would silently replace the other file.
    tree_.Write("Data/rescue.dat", "theirs");
    EXPECT_EQ(file.Close(), Error::AccessDenied);
    EXPECT_NE(file.Reason().find("made meanwhile"), std::string::npos) << file.Reason();
    EXPECT_EQ(tree_.Read("Data/rescue.dat"), "theirs");
    EXPECT_EQ(tree_.Listing("Data"), "Vesk.dat copy.dat rescue.dat");
}

// Past the process's file size limit a write fails as on a full disk, with the reason, instead
// of the signal ending the program; the old file stays and nothing is left beside it.
TEST_F(Files, AWriteBeyondTheFileSizeLimitFailsAndTheProgramGoesOn) {
    // The limit is set in a child, because it holds for the whole process and a signal would
    // otherwise end the test program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Four blocks of 1024 bytes come to exactly 4096, so the ten written below are sure to
        // cross the limit.
        const rlimit limit{4096, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        File file(*fs_);
        const std::string block(1024, 'x');
        Error error = file.Create("vesk.dat");
        for (int i = 0; i < 10 && error == Error::None; ++i)
            error = file.Write(block.data(), block.size());
        const bool told =
            error == Error::DiskFull && file.Reason().find("ulimit -f") != std::string::npos;
        // Evaluated from left to right: the failing Close comes first, and the old file and the
        // listing are looked at only after it has cleaned up.
        const bool whole = file.Close() != Error::None && Old() == "old catalogue" &&
                           tree_.Listing("Data") == "Vesk.dat";
        // Skips destructors and exit handlers, so the child cannot tear down the tree that the
        // parent still uses. A failed check recorded in the child would be lost, so the result
        // travels as the exit status: 0 good, 1 a failed check, 2 no limit set.
        _exit(told && whole ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Without handling, SIGXFSZ would end the child, and WIFEXITED would then be false.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Files, TextLinesEndWithCrLfAndReadEitherWay) {
    TextWriter writer(*fs_);
    ASSERT_EQ(writer.Create("report.txt"), Error::None);
    ASSERT_EQ(writer.WriteLine("---------- C:\\X.DWG ----------"), Error::None);
    ASSERT_EQ(writer.WriteLine(), Error::None);
    // Write adds no line end, so this byte stands at the start of the next line.
    ASSERT_EQ(writer.Write("\x0C"), Error::None);
    // The literal is split because a hex escape takes every hex digit after it: "\xE1e" would be
    // read as one number.
    ASSERT_EQ(writer.WriteLine("Gr\x81\xE1"
                               "e"),
              Error::None);
    ASSERT_EQ(writer.Close(), Error::None);
    EXPECT_EQ(tree_.Read("Data/report.txt"),
              "---------- C:\\X.DWG ----------\r\n\r\n\x0CGr\x81\xE1"
              "e\r\n");

    // Either CR LF or a bare LF ends a line, and a last line without an end still counts. A 0x1A
    // byte ends the text: what follows is dropped, and nothing after the last line end gives no
    // extra line.
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"\r\n\nlast", {"", "", "last"}},
        {"", {}},
        {"text\x1A"
         "garbage\r\n",
         {"text"}},
        {"a\r\nb\x1A", {"a", "b"}},
    };
    for (const auto& c : cases) {
        tree_.Write("Data/in.txt", c.bytes);
        TextReader reader(*fs_);
        ASSERT_EQ(reader.Open("IN.TXT"), Error::None);
        std::vector<std::string> lines;
        for (std::string line; reader.ReadLine(line);)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.bytes;
        // ReadLine returns false both at the end and on an error; Failure tells the two apart.
        EXPECT_EQ(reader.Failure(), Error::None);
    }
}

TEST_F(Files, LongLinesAndLargeTexts) {
    // 50 of these lines with their CR LF make 500,100 bytes. A reader that cut lines at a small
    // buffer, or lost bytes between two reads, would fail the comparison.
    const std::string longLine(10000, 'x');
    TextWriter writer(*fs_);
    ASSERT_EQ(writer.Create("big.txt"), Error::None);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(writer.WriteLine(longLine), Error::None);
    ASSERT_EQ(writer.Close(), Error::None);
    TextReader reader(*fs_);
    ASSERT_EQ(reader.Open("big.txt"), Error::None);
    int count = 0;
    for (std::string line; reader.ReadLine(line); ++count)
        ASSERT_EQ(line, longLine);
    EXPECT_EQ(count, 50);
}

TEST_F(Files, AFailedTextWriteReachesTheCloseAndKeepsTheOldFile) {
    // Only one write call fails. Close must still report it, though later writes would succeed;
    // otherwise a text with a gap would replace the old file.
    io_.FailAt(FaultyIo::Step::Write, ENOSPC);
    TextWriter writer(*fs_);
    ASSERT_EQ(writer.Create("vesk.dat"), Error::None);
    Error error = Error::None;
    // Does not rely on which line first reaches the host: 1000 lines of 38 bytes, 38,000 in all,
    // are enough to get there.
    for (int i = 0; i < 1000 && error == Error::None; ++i)
        error = writer.WriteLine("a line of a report that will not fit");
    EXPECT_EQ(error, Error::DiskFull);
    EXPECT_EQ(writer.Close(), Error::DiskFull);
    EXPECT_EQ(Old(), "old catalogue");
    EXPECT_EQ(tree_.Listing("Data"), "Vesk.dat");
}

TEST_F(Files, HandOffFileFirstLine) {
    tree_.Write("vesk.$$$", "C:\\DWG\\FOO.DWG\r\nsecond line\r\n");
    std::string line;
    EXPECT_EQ(ReadFirstLine("c:\\vesk.$$$", line, *fs_), Error::None);
    EXPECT_EQ(line, "C:\\DWG\\FOO.DWG");
    EXPECT_EQ(ReadFirstLine("c:\\missing.$$$", line, *fs_), Error::FileNotFound);
    // The earlier name must not stay in line after a failure, or a caller could take it for the
    // answer.
    EXPECT_EQ(line, "");
}

// Only the first line's bytes are read, however large the file: a line that never ends is cut
// at the bound, and a file of many gigabytes costs no more than a short one.
TEST_F(Files, TheFirstLineReadsNoMoreThanItsBound) {
    tree_.Write("short.$$$", "C:\\A.DWG\x1Arest");
    tree_.Write("long.$$$", std::string(100000, 'x') + "\n");
    const std::string huge = tree_.Path("vesk.$$$");
    { std::ofstream(huge) << "C:\\PLAN.DWG"; }
    // Extends the file with zero bytes to 8,589,934,592 bytes; where the host supports sparse
    // files they take up no disk space.
    ASSERT_EQ(truncate(huge.c_str(), 8LL << 30), 0);
    // A 0x1A byte ends the line early, and otherwise the bound cuts it. In the last case the 11
    // characters of the name and 5 zero bytes make up the bound of 16, so a zero byte does not end
    // a line.
    struct Case {
        const char* path;
        size_t bound;
        std::string line;
    } cases[] = {
        {"c:\\short.$$$", FirstLineBytes, "C:\\A.DWG"},
        {"c:\\long.$$$", 80, std::string(80, 'x')},
        {"c:\\long.$$$", FirstLineBytes, std::string(FirstLineBytes, 'x')},
        {"c:\\vesk.$$$", 16, "C:\\PLAN.DWG" + std::string(5, '\0')},
    };
    for (const auto& c : cases) {
        io_.ClearCounts();
        std::string line;
        EXPECT_EQ(ReadFirstLine(c.path, line, *fs_, c.bound), Error::None) << c.path;
        EXPECT_EQ(line, c.line) << c.path;
        // The counter sees calls, not bytes, but reading a file of 8 GB to its end would take far
        // more than two calls.
        EXPECT_LE(io_.Calls(FaultyIo::Step::Read), 2) << c.path;
    }
}

// The printer device, with print commands made for the test.
class Printer : public Files {
  protected:
    void SetUp() override {
        Files::SetUp();
        // The three commands are one that keeps what it is sent in the file named by its argument,
        // one that reads everything and then fails with a message, and one that ends without
        // reading.
        Script("capture", "cat > \"$1\"\n");
        Script("refuse", "cat > /dev/null\necho 'lp: no default destination' >&2\nexit 3\n");
        Script("deaf", "exit 0\n");
    }

    void Script(const std::string& name, const std::string& body) {
        tree_.Write(name, "#!/bin/sh\n" + body);
        // The command is started as a program, so the script needs its execute bits.
        chmod(tree_.Path(name).c_str(), 0755);
    }

    // Like a report writer that looks only at the close.
    Error Print(const char* device, int lines, std::string& reason) {
        TextWriter writer(*fs_);
        // The results of Create and WriteLine are dropped on purpose, so Close must return a
        // failure that came earlier.
        writer.Create(device);
        for (int i = 0; i < lines; ++i)
            writer.WriteLine("Client:   Acme");
        const Error closed = writer.Close();
        // Read after Close, since the command's exit status is known only once it has ended.
        reason = writer.Reason();
        return closed;
    }
};

TEST_F(Printer, TextGoesToThePrintCommand) {
    // The two spaces check that the command line is split at runs of spaces, with no empty
    // argument between them.
    const std::string command = tree_.Path("capture") + "  " + tree_.Path("printed.txt");
    ScopedEnv env("VESK_PRINT_COMMAND", command.c_str());
    for (const char* device : {"prn", "LPT1:", "Prn"}) {
        std::string reason;
        EXPECT_EQ(Print(device, 2, reason), Error::None) << device << ": " << reason;
        EXPECT_EQ(tree_.Read("printed.txt"), "Client:   Acme\r\nClient:   Acme\r\n") << device;
    }
    // The text must go to the command alone; no file called prn may appear in the current
    // directory.
    EXPECT_EQ(tree_.Read("Data/prn"), std::nullopt);
}

TEST_F(Printer, FailuresComeBackWithAReason) {
    // Covers a missing path, a name not on the search path, a blank command, a command that fails
    // with a message of its own, and one that does not read. For the last, 20,000 lines of 16
    // bytes make 320,000, more than a pipe holds by default on Linux.
    struct Case {
        std::string command;
        int lines;
        Error error;
        const char* said;  // part of the reason
    } cases[] = {
        {tree_.Path("no-such-command"), 1, Error::FileNotFound, "cannot be started"},
        {"vesk-no-such-print-command", 1, Error::FileNotFound, "cannot be started"},
        {"   ", 1, Error::FileNotFound, "no print command"},
        {tree_.Path("refuse"), 3, Error::WriteFault, "exit status 3: lp: no default destination"},
        // A command that stops reading: the program must not die of SIGPIPE.
        {tree_.Path("deaf"), 20000, Error::WriteFault, "print command"},
    };
    ScopedEnv path("PATH", "/usr/bin:/bin");  // a search path every user may read
    for (const auto& c : cases) {
        ScopedEnv env("VESK_PRINT_COMMAND", c.command.c_str());
        std::string reason;
        EXPECT_EQ(Print("prn", c.lines, reason), c.error) << c.command;
        EXPECT_NE(reason.find(c.said), std::string::npos) << c.command << ": " << reason;
    }
}

// A print command that keeps the program waiting is ended, with what it started, and the
// print fails with the reason; so does one the user stops.
TEST_F(Printer, ACommandThatKeepsThePrintWaitingIsEndedAndTheReasonTold) {
    // Each leaves the id of a process it started, to show that it went too.
    Script("deaf-and-hung", "sleep 1000 & echo $! > \"$1\"; wait\n");
    // Takes the whole report and then hangs, so the wait for its end has to be bounded as well as
    // the writing.
    Script("reads-then-hangs", "cat > /dev/null; sleep 1000 & echo $! > \"$1\"; wait\n");
    struct Case {
        const char* name;
        std::string command;
        int lines;
        bool userStops;
        const char* said;
    } cases[] = {
        {"reads nothing, short", tree_.Path("deaf-and-hung"), 2, false,
         "took nothing for 1 second and was stopped"},
        {"reads nothing, fills the pipe", tree_.Path("deaf-and-hung"), 20000, false,
         "took nothing for 1 second"},
        {"reads all, never ends", tree_.Path("reads-then-hangs"), 2, false,
         "did not finish for 1 second"},
        {"stopped by the user", tree_.Path("deaf-and-hung"), 20000, true,
         "the print was stopped before its end"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file name for each case, so a process id left by an earlier one cannot be mistaken
        // for this one's.
        const std::string started = "started" + std::to_string(++run);
        const std::string pidFile = tree_.Path(started);
        const std::string command = c.command + " " + pidFile;
        ScopedEnv env("VESK_PRINT_COMMAND", command.c_str());
        int asked = 0;
        PrintWaiting waiting;
        // 400 ms is told as "1 second" in the reason, not as 0. When the user stops the print, the
        // limit is a minute, so the stall cannot end it first.
        waiting.StallLimitMs = c.userStops ? 60000 : 400;
        // The user stops once the command has started what it leaves behind, which is then to
        // go with it.
        waiting.KeepOn = [&] {
            ++asked;
            return !c.userStops || tree_.Read(started).value_or("").empty();
        };
        SetPrintWaiting(waiting);
        std::string reason;
        EXPECT_EQ(Print("prn", c.lines, reason), Error::WriteFault);
        // Set back before the checks: the setting outlives the writer, and an ASSERT that returned
        // early would leave KeepOn referring to locals that are gone.
        SetPrintWaiting({});
        EXPECT_NE(reason.find(c.said), std::string::npos) << reason;
        EXPECT_GT(asked, 0);
        // A missing file becomes 0, which the next line refuses, so the test cannot pass without a
        // process to look for.
        const int pid = std::atoi(tree_.Read(started).value_or("0").c_str());
        ASSERT_GT(pid, 0);
        // An ended process need not vanish at once, so it gets up to 100 times 20 ms, two seconds.
        for (int i = 0; i < 100 && ProcessRunning(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(ProcessRunning(pid));
    }
}

// The stall is time without progress: a command that takes the report a line at a time, slowly,
// is waited for however long it takes, though a full pipe takes no write for a while.
TEST_F(Printer, ACommandThatTakesTheReportSlowlyIsNotStopped) {
    // Six lines at 0.15 seconds each take 0.9 seconds, then cat takes the rest. They free only 96
    // bytes of the full pipe, so judging progress by accepted writes alone could take this command
    // for a stalled one.
    Script("slow",
           "i=0\nwhile [ $i -lt 6 ] && IFS= read -r line; do sleep 0.15; i=$((i+1)); done\n"
           "cat > \"$1\"\n");
    const std::string command = tree_.Path("slow") + " " + tree_.Path("printed.txt");
    ScopedEnv env("VESK_PRINT_COMMAND", command.c_str());
    PrintWaiting waiting;
    waiting.StallLimitMs = 400;  // less than the slow lines take together, more than one
    SetPrintWaiting(waiting);
    std::string reason;
    // 20,000 lines fill the pipe many times over before the command reads its first.
    const Error printed = Print("prn", 20000, reason);
    // Set back before the checks, so that the short limit does not reach later prints.
    SetPrintWaiting({});
    EXPECT_EQ(printed, Error::None) << reason;
    // The first six lines were used up by read and never reach cat: 19,994 lines of 16 bytes are
    // 319,904.
    EXPECT_EQ(tree_.Read("printed.txt").value_or("").size(), (20000u - 6) * 16);
}

}  // namespace
}  // namespace dos
