#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "text/printable.h"

// The terminal's end of a pseudo-terminal, with a child process on the other end: the test reads
// everything the child writes to its terminal and types or answers as a terminal would.
class TPtyTerminal {
  public:
    // Runs inChild in a new process on a new pseudo-terminal of that size; the child ends when
    // inChild returns (or execs another program).
    TPtyTerminal(winsize size, const std::function<void()>& inChild) {
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            inChild();
            ::_exit(0);
        }
    }
    ~TPtyTerminal() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            ::close(master_);
    }
    TPtyTerminal(const TPtyTerminal&) = delete;
    TPtyTerminal& operator=(const TPtyTerminal&) = delete;

    bool Started() const { return pid_ > 0; }

    // Everything the child wrote to its terminal so far.
    const std::string& Output() const { return output_; }

    // Reads until text has come after from; false after a generous time.
    bool WaitFor(std::string_view text, size_t from = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (output_.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            ReadSome(100);
        }
        return true;
    }

    // Reads for a while, as a terminal that keeps showing what comes.
    void ReadFor(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
            ReadSome(20);
    }

    // Bytes from the terminal: keys typed, answers to questions.
    void Send(std::string_view bytes) {
        [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    }

    void Resize(winsize size) { ::ioctl(master_, TIOCSWINSZ, &size); }

    // Waits for the child's end, reading meanwhile (a child blocked on a full terminal would
    // never end); its exit status, or -1 when it did not end in time or was killed.
    int WaitForEnd() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!ended_ && std::chrono::steady_clock::now() < end) {
            ReadSome(50);
            if (::waitpid(pid_, &status_, WNOHANG) == pid_)
                ended_ = true;
        }
        // What it wrote between the last read and its end is still on its way.
        while (ended_ && ReadSome(50)) {
        }
        return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

  private:
    bool ReadSome(int timeoutMs) {
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) <= 0)
            return false;
        char buffer[65536];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string output_;
};

// How often part stands in text.
inline size_t CountOf(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
