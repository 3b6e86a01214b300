#include "platform/dos/process.h"

#include <gtest/gtest.h>
#include <signal.h>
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
    int Status = -1;
    std::string Output;
};

TRun RunChild(dos::TSpawnOptions options, const TTempDir& dir) {
    const std::string out = (dir.Path() / "out").string();
    FILE* file = std::fopen(out.c_str(), "w");
    options.Stdout = fileno(file);
    TRun run;
    pid_t pid = -1;
    run.SpawnError = dos::SpawnProcess(options, pid);
    std::fclose(file);
    if (run.SpawnError == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream in(out);
    run.Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The hexadecimal mask of a line of /proc/self/status, as the child saw it.
std::string StatusLine(const std::string& output, const std::string& name) {
    const size_t at = output.find(name + ":");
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
        const TRun run = RunChild(c.options, dir);
        EXPECT_EQ(run.SpawnError, c.spawnError);
        EXPECT_EQ(run.Output, c.output);
    }
}
