/*
 * Starts programs with posix_spawn and keeps track of those left to run on their own. SpawnProcess
 * turns its options into file actions and attributes, and leaves waiting for the child to the
 * caller. StartDetached gives a program its own session, watches it for a short while and, if it
 * still runs, records its pid in the list behind Running. ReapDetached collects the recorded
 * programs that have ended; each StartDetached begins with it, so that they do not pile up as
 * zombies.
 */
#include "platform/dos/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

extern char** environ;

namespace dos {
namespace {

constexpr int kNapMs = 10;
constexpr size_t kLongestLine = 160;

// The programs started apart that were still running when last looked at.
std::vector<pid_t>& Running() {
    static std::vector<pid_t> running;
    return running;
}

// The first line of what the program wrote, its unprintable characters as '?', shortened.
std::string FirstLineOf(int fd) {
    char buffer[512];
    // Reading at a given offset leaves the file position alone, which the program shares through
    // its inherited descriptor.
    const ssize_t got = pread(fd, buffer, sizeof buffer, 0);
    if (got <= 0)
        return {};
    std::string line;
    for (ssize_t i = 0; i < got && buffer[i] != '\n' && line.size() < kLongestLine; ++i) {
        const auto c = static_cast<unsigned char>(buffer[i]);
        if (c != '\r')
            line += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    return line;
}

// Waits up to waitMs for pid to end; true with its status when it did.
bool EndsWithin(pid_t pid, int waitMs, int& status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return true;
        if (ended < 0 && errno != EINTR)
            return false;  // no longer ours to wait for
        // Tested after waitpid, so that even a waitMs of 0 looks once.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        poll(nullptr, 0, kNapMs);
    }
}

}  // namespace

int SpawnProcess(const TSpawnOptions& options, pid_t& pid) {
    if (options.Argv.empty())
        return EINVAL;
    // argv needs pointers to writable characters, hence the copy. The words must not change or
    // move once their pointers are taken.
    std::vector<std::string> words = options.Argv;
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.WorkDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.WorkDir.c_str());
    const int redirect[] = {options.Stdin, options.Stdout, options.Stderr};
    for (int fd = 0; fd < 3; ++fd) {
        // A negative descriptor leaves that stream as inherited. The copy made by dup2 lacks
        // close-on-exec, so it stays open in the program while the original closes.
        if (redirect[fd] >= 0)
            posix_spawn_file_actions_adddup2(&actions, redirect[fd], fd);
    }

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    // Blocked and ignored signals outlast an exec, so the child gets an empty mask and default
    // actions instead of this program's settings.
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN,
                          SIGTTOU, SIGWINCH, SIGCONT, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A new session brings its own process group, so OwnGroup matters only without OwnSession.
    if (options.OwnSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else if (options.OwnGroup) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);

    const std::string& path = options.Program.empty() ? options.Argv.front() : options.Program;
    const char* program = path.c_str();
    // A name with a slash is taken as a path, from WorkDir if relative, since the directory change
    // comes before the exec. Other names are sought in PATH.
    const bool search = path.find('/') == std::string::npos;
    const int error = search ? posix_spawnp(&pid, program, &actions, &attr, argv.data(), environ)
                             : posix_spawn(&pid, program, &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

}  // namespace dos

namespace dos {

void ReapDetached() {
    std::vector<pid_t>& running = Running();
    std::erase_if(running, [](pid_t pid) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for. A result of 0 means the program
        // still runs, and it stays listed.
        return ended == pid || (ended < 0 && errno == ECHILD);
    });
}

TDetachedStart StartDetached(const std::vector<std::string>& argv, int waitMs) {
    ReapDetached();
    TDetachedStart start;
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = memfd_create("vesk-open", MFD_CLOEXEC);
    const int sink = output >= 0 ? output : open("/dev/null", O_WRONLY | O_CLOEXEC);
    TSpawnOptions options;
    options.Argv = argv;
    options.Stdin = input;
    options.Stdout = sink;
    options.Stderr = sink;
    options.OwnSession = true;
    pid_t pid = -1;
    start.SpawnError = input < 0 ? errno : SpawnProcess(options, pid);
    if (start.SpawnError == 0) {
        int status = 0;
        start.EndedAtOnce = EndsWithin(pid, waitMs, status);
        if (!start.EndedAtOnce) {
            Running().push_back(pid);
        } else if (WIFSIGNALED(status)) {
            start.Signal = WTERMSIG(status);
        } else if (WIFEXITED(status)) {
            start.ExitStatus = WEXITSTATUS(status);
        }
        if (start.EndedAtOnce && output >= 0)
            start.FirstLine = FirstLineOf(output);
    }
    // sink is the same descriptor as output when the memory file exists, so output needs no close
    // of its own. A program still running keeps its copies.
    for (const int fd : {input, sink})
        if (fd >= 0)
            close(fd);
    return start;
}

}  // namespace dos
