#include "platform/dos/process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// What the child wrote to its standard output, and its exit status.
struct TRun {
    int SpawnError = 0;
    // Stays -1 if nothing was started, and is -1 too if a signal ended the child.
    int Status = -1;
    std::string Output;
};

TRun RunChild(dos::TSpawnOptions options, const TTempDir& dir) {
    const std::string out = (dir.Path() / "out").string();
    FILE* file = std::fopen(out.c_str(), "w");
    // The descriptor still belongs to the FILE, so the file may be closed only after the spawn.
    options.Stdout = fileno(file);
    TRun run;
    pid_t pid = -1;
    run.SpawnError = dos::SpawnProcess(options, pid);
    std::fclose(file);
    if (run.SpawnError == 0) {
        int status = 0;
        // A signal arriving in the test process can interrupt the wait, which is then simply
        // repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Read only after the wait, when the child has finished writing.
    std::ifstream in(out);
    run.Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The hexadecimal mask of a line of /proc/self/status, as the child saw it.
std::string StatusLine(const std::string& output, const std::string& name) {
    const size_t at = output.find(name + ":");
    // std::stoull throws on this text, so a missing line fails the test instead of passing as an
    // empty mask.
    if (at == std::string::npos)
        return "?";
    const size_t start = output.find_first_not_of(" \t", at + name.size() + 1);
    return output.substr(start, output.find('\n', start) - start);
}

}  // namespace

TEST(SpawnProcess, TheChildGetsEverySignalAtItsDefaultWhateverTheCallerSet) {
    TTempDir dir;
    // What the program does for itself: SIGPIPE and SIGXFSZ ignored, termination signals
    // blocked.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldPipe {};
    struct sigaction oldSize {};
    sigaction(SIGPIPE, &ignore, &oldPipe);
    sigaction(SIGXFSZ, &ignore, &oldSize);
    sigset_t blocked, old;
    sigemptyset(&blocked);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&blocked, sig);
    sigprocmask(SIG_BLOCK, &blocked, &old);

    dos::TSpawnOptions options;
    options.Argv = {"cat", "/proc/self/status"};
    const TRun run = RunChild(options, dir);

    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
    sigaction(SIGXFSZ, &oldSize, nullptr);
    ASSERT_EQ(run.SpawnError, 0);
    EXPECT_EQ(run.Status, 0);
    // Bit N-1 stands for signal N; the C library's own real-time signals may stay ignored.
    const uint64_t blockedInChild = std::stoull(StatusLine(run.Output, "SigBlk"), nullptr, 16);
    const uint64_t ignoredInChild = std::stoull(StatusLine(run.Output, "SigIgn"), nullptr, 16);
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        EXPECT_EQ(blockedInChild >> (sig - 1) & 1, 0u) << "blocked: " << sig;
        EXPECT_EQ(ignoredInChild >> (sig - 1) & 1, 0u) << "ignored: " << sig;
    }
}

TEST(SpawnProcess, StartsInItsDirectoryWithItsOutputAndTellsAMissingProgram) {
    TTempDir dir;
    const auto spawn = [](std::string program, std::vector<std::string> argv,
                          std::string workDir = {}) {
        dos::TSpawnOptions options;
        options.Program = std::move(program);
        options.Argv = std::move(argv);
        options.WorkDir = std::move(workDir);
        return options;
    };
    // A program that cannot be found must come back as the spawn's own error, not as a child that
    // started and then failed.
    struct Case {
        const char* what;
        dos::TSpawnOptions options;
        int spawnError;
        std::string output;
    } cases[] = {
        {"a name looked up in PATH, in the directory asked for",
         spawn("", {"pwd"}, dir.Path().string()), 0, dir.Path().string() + "\n"},
        {"a path run as it is, with its own name as Argv[0]",
         spawn("/bin/sh", {"shell", "-c", "echo $0"}), 0, "shell\n"},
        {"a program that is not there", spawn("", {"vesk-no-such-program"}), ENOENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each run reopens the same output file and empties it, so the missing program reads back
        // nothing rather than the previous case's "shell".
        const TRun run = RunChild(c.options, dir);
        EXPECT_EQ(run.SpawnError, c.spawnError);
        EXPECT_EQ(run.Output, c.output);
    }
}

namespace {

// A shell script in dir that runs body; its path.
std::string Script(const TTempDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

// The fields of /proc/PID/stat after the program's name: state, parent, group, session, ...
std::vector<std::string> StatFields(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    const size_t name = stat.rfind(')');
    if (name == std::string::npos || name + 2 > stat.size())
        return fields;
    std::string field;
    for (const char c : stat.substr(name + 2)) {
        if (c == ' ' || c == '\n') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

std::string WaitForFile(const TTempDir& dir, const std::string& name) {
    for (int i = 0; i < 200; ++i) {
        if (auto text = dir.Read(name); text && !text->empty() && text->back() == '\n')
            return *text;
        poll(nullptr, 0, 10);
    }
    return {};
}

}  // namespace

TEST(StartDetached, TellsHowTheProgramFaredInItsFirstMoments) {
    TTempDir dir;
    const auto expect = [](int spawnError, bool ended, int exitStatus, int signal,
                           std::string line) {
        dos::TDetachedStart start;
        start.SpawnError = spawnError;
        start.EndedAtOnce = ended;
        start.ExitStatus = exitStatus;
        start.Signal = signal;
        start.FirstLine = std::move(line);
        return start;
    };
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        dos::TDetachedStart expected;
    } cases[] = {
        {"not there", {"vesk-no-such-program"}, expect(ENOENT, false, 0, 0, "")},
        {"ends at once with an error",
         {Script(dir, "fail", "echo 'cannot read it' >&2; echo more >&2; exit 4")},
         expect(0, true, 4, 0, "cannot read it")},
        {"killed", {Script(dir, "killed", "kill -9 $$")}, expect(0, true, 0, 9, "")},
        {"hands the file on and ends well", {"true"}, expect(0, true, 0, 0, "")},
        {"goes on running", {Script(dir, "slow", "sleep 5")}, expect(0, false, 0, 0, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const dos::TDetachedStart start = dos::StartDetached(c.argv, 2000);
        EXPECT_EQ(start.SpawnError, c.expected.SpawnError);
        EXPECT_EQ(start.EndedAtOnce, c.expected.EndedAtOnce);
        EXPECT_EQ(start.ExitStatus, c.expected.ExitStatus);
        EXPECT_EQ(start.Signal, c.expected.Signal);
        EXPECT_EQ(start.FirstLine, c.expected.FirstLine);
        EXPECT_EQ(start.Failed(), c.expected.Failed());
    }
}

// Its own session (no terminal of the caller's to stop or hang it up), no input, and output that
// never reaches the caller's screen; the caller goes on while it runs, and it is reaped once it
// has ended.
TEST(StartDetached, TheProgramRunsApartFromTheCaller) {
    TTempDir dir;
    const std::string body =
        "echo $$ > \"$1/pid\"; read line; echo \"[$line]\" > \"$1/read\"; "
        "sleep 1; echo on the screen?";
    const dos::TDetachedStart start =
        dos::StartDetached({Script(dir, "apart", body), dir.Path().string()}, 100);
    ASSERT_EQ(start.SpawnError, 0);
    EXPECT_FALSE(start.EndedAtOnce);
    std::string pid = WaitForFile(dir, "pid");
    ASSERT_FALSE(pid.empty());
    pid.pop_back();
    const std::vector<std::string> stat = StatFields(pid);
    ASSERT_GE(stat.size(), 4u);
    EXPECT_EQ(stat[3], pid) << "the leader of a session of its own";
    EXPECT_EQ(stat[1], std::to_string(getpid()));
    EXPECT_EQ(WaitForFile(dir, "read"), "[]\n") << "its input is empty";
    char target[256] = {};
    ASSERT_GT(readlink(("/proc/" + pid + "/fd/1").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target).rfind("/memfd:", 0), 0u) << target;
    // Ended by now, it is reaped: no zombie is left.
    for (int i = 0; i < 300 && !StatFields(pid).empty() && StatFields(pid)[0] != "Z"; ++i)
        poll(nullptr, 0, 10);
    dos::ReapDetached();
    EXPECT_TRUE(StatFields(pid).empty()) << "still there: " << StatFields(pid)[0];
}
