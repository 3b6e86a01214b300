/*
 * Drives a terminal program by running one tmux command line per operation through a shell and
 * reading its output. The constructor picks a fresh socket name and starts the session. The input,
 * resize and query methods then go through the Tmux helper, which adds that socket, so they reach
 * the same server. Waiting is polling: the pane is captured or queried again until a condition
 * holds or the limit passes.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// An embedded quote closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Only a failed popen throws. The command's exit status is dropped, so a failing tmux call shows
// up merely as empty or partial output.
std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

// The process id separates test processes running at once, the counter the sessions within one
// process.
std::string UniqueName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    std::random_device random;
    return prefix + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random() % 100000);
}

}  // namespace

TmuxSession::TmuxSession(const std::string& command, const Options& options)
    : socket_(UniqueName("vesk-e2e-")), target_("main") {
    std::ostringstream env;
    for (const auto& assignment : options.Environment)
        env << ShellQuote(assignment) << ' ';
    // The command goes in unquoted so that its own shell syntax still works.
    const std::string program =
        "cd " + ShellQuote(options.WorkDir.string()) + " && env " + env.str() + command;
    // Quoting the whole program again shields it from the shell popen starts; the shell in the
    // pane then undoes the inner quoting.
    Tmux("-f /dev/null new-session -d -s " + target_ + " -x " + std::to_string(options.Width) +
         " -y " + std::to_string(options.Height) + " " + ShellQuote(program));
    // Without this the pane would vanish with its program, leaving Ended and Screen nothing to
    // read.
    Tmux("set-option -t " + target_ + " remain-on-exit on");
    Tmux("set-option -t " + target_ + " status off");
}

TmuxSession::~TmuxSession() {
    Tmux("kill-server");
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
    return Run("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::string& keys) {
    Tmux("send-keys -t " + target_ + " " + keys);
}

// With -l tmux looks up no key names, so "Enter" is typed as five letters.
void TmuxSession::SendText(const std::string& text) {
    Tmux("send-keys -t " + target_ + " -l " + ShellQuote(text));
}

void TmuxSession::SendRaw(const std::string& bytes) {
    std::string hex;
    char digits[4];
    for (const char c : bytes) {
        // The cast keeps a byte such as 0xe2 at two digits; a negative char would widen to
        // ffffffe2 and be cut.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += std::string(" ") + digits;
    }
    Tmux("send-keys -t " + target_ + " -H" + hex);
}

void TmuxSession::Click(int x, int y, int button) {
    // Reports count cells from 1: a left click at x 4, y 2 sends 0;5;3.
    const std::string at =
        std::to_string(button) + ";" + std::to_string(x + 1) + ";" + std::to_string(y + 1);
    SendRaw("\x1b[<" + at + "M");
    SendRaw("\x1b[<" + at + "m");
}

void TmuxSession::Resize(int width, int height) {
    Tmux("resize-window -t " + target_ + " -x " + std::to_string(width) + " -y " +
         std::to_string(height));
}

std::string TmuxSession::Screen() const {
    return Tmux("capture-pane -p -t " + target_);
}

std::vector<std::string> TmuxSession::Rows() const {
    std::vector<std::string> rows;
    std::istringstream lines(Screen());
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    return rows;
}

bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& predicate,
                          std::string& screen, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        screen = Screen();
        // Tested before the deadline, so even a zero limit gets one look, and on failure screen
        // holds the last text tested.
        if (predicate(screen))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds limit) const {
    std::string screen;
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, screen,
                   limit);
}

bool TmuxSession::Ended() const {
    // Empty output, as from a failed call, counts as not ended.
    return Tmux("display-message -p -t " + target_ + " '#{pane_dead}'").rfind("1", 0) == 0;
}

bool TmuxSession::WaitForEnd(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Ended()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int TmuxSession::PanePid() const {
    return std::atoi(Tmux("display-message -p -t " + target_ + " '#{pane_pid}'").c_str());
}

void TmuxSession::CloseTerminal() {
    Tmux("kill-server");
}
