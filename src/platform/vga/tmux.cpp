/*
 * Wraps bytes for tmux to pass through, and finds out where the program's pane lies by running the
 * tmux command. The question goes out as a child process whose standard output is read through a
 * pipe against a deadline; the text is then parsed strictly into four numbers. A failure at any
 * step, from the pipe to the parsing, ends in nullopt rather than a half-filled pane.
 */
#include "platform/vga/tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/process.h"

namespace vga {
namespace {

constexpr int kAnswerTimeoutMs = 200;
constexpr std::string_view kPaneFormat =
    "#{pane_top} #{pane_left} #{window_active} #{session_attached}";

bool ReadNumber(std::string_view& text, int& value) noexcept {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return false;
    value = 0;
    while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
        // Capping at 1048576 on each digit keeps the next value * 10 + 9 within an int, however
        // long the number.
        value = std::min(value * 10 + (text.front() - '0'), 1 << 20);
        text.remove_prefix(1);
    }
    return true;
}

// What the program writes on its standard output until it ends or the time is up; nullopt
// when it cannot be started, fails or takes too long (it is then ended).
std::optional<std::string> Output(std::vector<std::string> argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    dos::TSpawnOptions options;
    options.Argv = std::move(argv);
    options.Stdin = null;
    options.Stdout = fds[1];
    options.Stderr = null;
    pid_t pid = -1;
    // The parent's write end is closed right after the spawn: read reports the end (0) only once
    // no write end is open.
    const int error = dos::SpawnProcess(options, pid);
    ::close(fds[1]);
    if (null >= 0)
        ::close(null);
    if (error != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd wait{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which alone decides
        // when to give up.
        if (::poll(&wait, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // Output past the limit is still read but dropped, so the child does not block on a full
        // pipe.
        if (n > 0 && out.size() < 4096)
            out.append(buffer, static_cast<size_t>(n));
        ended = n == 0 || (n < 0 && errno != EINTR);
    }
    ::close(fds[0]);
    int status = 0;
    // Killed before waitpid, which would otherwise wait for a child that is still running.
    if (!ended)
        ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

}  // namespace

std::string WrapForTmux(std::string_view bytes) {
    std::string out = "\x1bPtmux;";
    out.reserve(bytes.size() + bytes.size() / 64 + 16);
    for (char c : bytes) {
        if (c == '\x1b')
            out += '\x1b';
        out += c;
    }
    out += "\x1b\\";
    return out;
}

std::optional<TmuxPane> TmuxPaneFromAnswer(std::string_view answer) noexcept {
    TmuxPane pane;
    int active = 0, attached = 0;
    if (!ReadNumber(answer, pane.Top) || !ReadNumber(answer, pane.Left) ||
        !ReadNumber(answer, active) || !ReadNumber(answer, attached))
        return std::nullopt;
    // One trailing newline is allowed: "0 81 1 1\n" gives Top 0, Left 81, Visible true.
    if (!answer.empty() && answer != "\n")
        return std::nullopt;
    pane.Visible = active != 0 && attached != 0;
    return pane;
}

std::optional<TmuxPane> AskTmuxPane() {
    const char* pane = std::getenv("TMUX_PANE");
    std::vector<std::string> argv = {"tmux", "display-message", "-p"};
    // Without a target tmux would choose a pane itself, perhaps not this program's.
    if (pane != nullptr && *pane != '\0') {
        argv.emplace_back("-t");
        argv.emplace_back(pane);
    }
    argv.emplace_back(kPaneFormat);
    const std::optional<std::string> answer = Output(std::move(argv));
    if (!answer)
        return std::nullopt;
    return TmuxPaneFromAnswer(*answer);
}

}  // namespace vga
