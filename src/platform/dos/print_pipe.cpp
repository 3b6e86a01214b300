/*
 * Runs a print command as a child process and feeds it through a non-blocking pipe, while its
 * output gathers in a memory file. Start spawns it, Write fills the pipe, and Finish waits for the
 * pipe to drain, closes it and reaps the child. These waits go through StillWaiting, which ends
 * the command on a stall or when KeepOn says stop, and leaves the reason in failure_ for Finish to
 * report. Abandon releases what is still held, for the destructor, move assignment and a new
 * Start. Start copies the settings of SetPrintWaiting, so a running print keeps its own.
 */
#include "platform/dos/print_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/dos/process.h"
#include "text/cp437.h"

namespace dos {
namespace {

constexpr size_t kQuotedOutput = 160;
constexpr int kTickMs = 100;
constexpr int kNapMs = 20;
// How long an ended command has to go before it is killed.
constexpr int kEndGraceMs = 1000;

PrintWaiting& Waiting() {
    static PrintWaiting waiting;
    return waiting;
}

// Steady rather than wall-clock time, so that setting the system clock can neither cut a limit
// short nor stretch it.
uint64_t NowMs() noexcept {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Nap() noexcept {
    poll(nullptr, 0, kNapMs);
}

// Bytes written that the command has not taken yet.
size_t Untaken(int fd) noexcept {
    // On Linux FIONREAD counts a pipe's unread bytes at the write end too. A failed ioctl counts
    // as 0, as if all had been taken.
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 && count > 0 ? static_cast<size_t>(count) : 0;
}

// The command has closed its end: what is left in the pipe is never taken.
bool ReaderGone(int fd) noexcept {
    // poll reports POLLERR on a pipe without readers even though only POLLOUT is asked for. The
    // timeout of 0 makes this a look, not a wait.
    pollfd pfd{fd, POLLOUT, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLERR | POLLHUP)) != 0;
}

std::string Quoted(const std::string& command) {
    // Built piecewise: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain of + here.
    std::string quoted = "\"";
    quoted += Utf8ToCp437(command).value_or("?");
    quoted += '"';
    return quoted;
}

// The last line the command printed, in CP437, shortened for a message.
std::string LastLineOf(int fd) {
    if (fd < 0)
        return {};
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end <= 0)
        return {};
    // Only the tail is read: an output of 5000 bytes is read from offset 904. A last line longer
    // than 4096 bytes loses its beginning.
    const off_t start = end > 4096 ? end - 4096 : 0;
    std::string text(static_cast<size_t>(end - start), '\0');
    const ssize_t got = pread(fd, text.data(), text.size(), start);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // Line ends go first, otherwise an output that ends in a newline would give an empty last
    // line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const size_t lineStart = text.find_last_of('\n');
    if (lineStart != std::string::npos)
        text.erase(0, lineStart + 1);
    std::string line;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Works byte by byte: a two-byte UTF-8 letter becomes two question marks.
        line += code >= 32 && code < 127 ? c : '?';
    }
    if (line.size() > kQuotedOutput)
        line = line.substr(0, kQuotedOutput) + "...";
    return line;
}

// Writes with SIGPIPE held back, so that a command that stops reading gives EPIPE rather than
// ending the program. A command that stops in the middle of a write raises SIGPIPE too, though
// the write answers with the part it took: whatever the answer, a raised one is taken back.
ssize_t WriteWithoutSigpipe(int fd, const void* buffer, size_t size) noexcept {
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    const ssize_t written = write(fd, buffer, size);
    // Kept aside because the signal calls below may change errno, which Write tests for EINTR and
    // EAGAIN.
    const int err = errno;
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        // The signal must be taken before the old mask comes back, or unblocking would deliver it.
        // The zero timeout keeps this from waiting.
        const timespec zero{};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return written;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command) {
    std::vector<std::string> words;
    size_t start = 0;
    // One step past the end closes the last word. Runs of blanks give no empty words: in "lp  -s"
    // the second blank finds i equal to start and adds nothing.
    for (size_t i = 0; i <= command.size(); ++i) {
        if (i == command.size() || command[i] == ' ' || command[i] == '\t') {
            if (i > start)
                words.emplace_back(command.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

void SetPrintWaiting(PrintWaiting waiting) {
    Waiting() = std::move(waiting);
}

std::string PrintCommand() {
    const char* command = getenv("VESK_PRINT_COMMAND");
    // Only an unset variable falls back to "lp"; one set to nothing stays empty and is refused by
    // Start.
    return command ? command : "lp";
}

PrintPipe::~PrintPipe() {
    Abandon();
}

PrintPipe::PrintPipe(PrintPipe&& other) noexcept
    : pid_(other.pid_),
      input_(other.input_),
      output_(other.output_),
      command_(std::move(other.command_)),
      broken_(other.broken_),
      failure_(std::move(other.failure_)),
      waiting_(std::move(other.waiting_)) {
    // The source gives up the child and the descriptors, so that its destructor neither ends the
    // command nor closes what now belongs to this object.
    other.pid_ = other.input_ = other.output_ = -1;
    other.failure_.clear();
}

PrintPipe& PrintPipe::operator=(PrintPipe&& other) noexcept {
    if (this != &other) {
        // The command held so far is ended before its pid and descriptors are overwritten, or
        // nothing could reap or close them any more.
        Abandon();
        pid_ = other.pid_;
        input_ = other.input_;
        output_ = other.output_;
        command_ = std::move(other.command_);
        broken_ = other.broken_;
        failure_ = std::move(other.failure_);
        waiting_ = std::move(other.waiting_);
        other.pid_ = other.input_ = other.output_ = -1;
        other.failure_.clear();
    }
    return *this;
}

Error PrintPipe::Start(const std::string& command, std::string& reason) {
    Abandon();
    command_ = command;
    broken_ = false;
    failure_.clear();
    waiting_ = Waiting();
    std::vector<std::string> words = SplitCommandLine(command);
    if (words.empty()) {
        reason = "no print command is set (VESK_PRINT_COMMAND)";
        return Error::FileNotFound;
    }
    int fds[2];
    // Close-on-exec keeps the write end out of the command, which would otherwise hold its own
    // input open and never see it end.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        reason = std::string("the printer cannot be opened: ") + strerror(errno);
        return ErrorFromErrno(errno);
    }
    output_ = memfd_create("vesk-print", MFD_CLOEXEC);
    // Without a memory file the command's output is dropped, and a failure is reported without
    // quoting it.
    const int sink = output_ >= 0 ? output_ : open("/dev/null", O_WRONLY | O_CLOEXEC);

    TSpawnOptions options;
    options.Argv = std::move(words);
    options.Stdin = fds[0];
    options.Stdout = sink;
    options.Stderr = sink;
    // The group's id is the command's pid, which lets EndCommand signal the command and its
    // children through the negative pid.
    options.OwnGroup = true;
    pid_t pid = -1;
    const int err = SpawnProcess(options, pid);
    // The child has its own copy by now. Ours has to go, or the pipe would still have a reader
    // after the command exits and Write would never get EPIPE.
    close(fds[0]);
    if (sink >= 0 && sink != output_)
        close(sink);
    if (err != 0) {
        close(fds[1]);
        if (output_ >= 0)
            close(output_);
        output_ = -1;
        reason = "the print command " + Quoted(command_) + " cannot be started: " + strerror(err);
        return ErrorFromErrno(err);
    }
    pid_ = pid;
    input_ = fds[1];
    // With O_NONBLOCK a full pipe answers EAGAIN instead of blocking, which brings Write back to
    // StillWaiting.
    fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
    lastAsked_ = NowMs();
    return Error::None;
}

bool PrintPipe::StillWaiting(uint64_t progress, const char* stall) {
    const uint64_t now = NowMs();
    const int limit = waiting_.StallLimitMs;
    if (now - progress >= static_cast<uint64_t>(limit)) {
        EndCommand();
        // Rounded up to whole seconds: a limit of 1500 ms reads as "2 seconds", one of 1000 ms as
        // "1 second".
        const int seconds = (limit + 999) / 1000;
        failure_ = "the print command " + Quoted(command_) + " " + stall + " for " +
                   std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
                   " and was stopped";
        return false;
    }
    // The stall limit was tested first, so it holds without KeepOn as well, and KeepOn is not
    // called more than once per tick however often the loops come here.
    if (!waiting_.KeepOn || now - lastAsked_ < static_cast<uint64_t>(kTickMs))
        return true;
    lastAsked_ = now;
    if (waiting_.KeepOn())
        return true;
    EndCommand();
    failure_ = "the print was stopped before its end";
    return false;
}

Error PrintPipe::Write(const void* buffer, size_t size, std::string& reason) {
    if (!failure_.empty()) {
        reason = failure_;
        return Error::WriteFault;
    }
    if (pid_ <= 0 || input_ < 0) {
        reason = "the printer is not open";
        return Error::InvalidHandle;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    uint64_t progress = NowMs();
    // A full pipe takes a write only once a whole page of it has been read: a command reading a
    // line at a time shows its progress in what is left in the pipe long before that.
    size_t untaken = Untaken(input_);
    while (size > 0) {
        const ssize_t written = WriteWithoutSigpipe(input_, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<size_t>(written);
            progress = NowMs();
            untaken = Untaken(input_);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd pfd{input_, POLLOUT, 0};
            poll(&pfd, 1, kTickMs);
            // Any drop restarts the stall clock: going from 65536 bytes left to 65000 is progress,
            // even if the next write still finds no room.
            const size_t left = Untaken(input_);
            if (left < untaken)
                progress = NowMs();
            untaken = left;
            if (!StillWaiting(progress, "took nothing")) {
                reason = failure_;
                return Error::WriteFault;
            }
            continue;
        }
        // The pid is kept, so that Finish can still reap the command and learn its exit status.
        broken_ = true;
        reason = "the print command " + Quoted(command_) + " stopped reading";
        return Error::WriteFault;
    }
    return Error::None;
}

Error PrintPipe::Finish(std::string& reason) {
    if (!failure_.empty()) {
        reason = failure_;
        Abandon();
        return Error::WriteFault;
    }
    if (pid_ <= 0) {
        reason = "the printer is not open";
        return Error::InvalidHandle;
    }
    // All that was written must be taken before the input ends: a command that never reads
    // shows here, where closing the pipe would leave it waiting for good.
    uint64_t progress = NowMs();
    for (size_t left = Untaken(input_); left > 0 && !ReaderGone(input_);) {
        Nap();
        const size_t now = Untaken(input_);
        if (now < left)
            progress = NowMs();
        left = now;
        if (left > 0 && !StillWaiting(progress, "took nothing")) {
            reason = failure_;
            Abandon();
            return Error::WriteFault;
        }
    }
    // Closing the pipe is what tells the command that its input is over. The stall clock then
    // starts anew, so the time spent draining does not count against its exit.
    close(input_);
    input_ = -1;
    int status = 0;
    pid_t waited;
    progress = NowMs();
    for (;;) {
        waited = waitpid(pid_, &status, WNOHANG);
        if (waited == pid_ || (waited < 0 && errno != EINTR))
            break;
        Nap();
        if (!StillWaiting(progress, "did not finish")) {
            reason = failure_;
            Abandon();
            return Error::WriteFault;
        }
    }
    // The child is reaped and its pid may go to another process, so nothing later may signal or
    // wait for it.
    pid_ = -1;
    const std::string said = LastLineOf(output_);
    if (output_ >= 0)
        close(output_);
    output_ = -1;

    std::string problem;
    // The first cause that applies is reported: a command that stopped reading and exited with 1
    // is blamed for its status, and broken_ counts only after an exit with 0.
    if (waited < 0)
        problem = std::string("cannot be waited for: ") + strerror(errno);
    else if (WIFSIGNALED(status))
        problem = "was stopped by signal " + std::to_string(WTERMSIG(status));
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        problem = "failed with exit status " + std::to_string(WEXITSTATUS(status));
    else if (broken_)
        problem = "stopped reading before the end";
    if (problem.empty())
        return Error::None;
    reason = "the print command " + Quoted(command_) + " " + problem;
    if (!said.empty())
        reason += ": " + said;
    return Error::WriteFault;
}

void PrintPipe::EndCommand() noexcept {
    if (input_ >= 0)
        close(input_);
    input_ = -1;
    if (pid_ <= 0)
        return;
    kill(-pid_, SIGTERM);
    const uint64_t deadline = NowMs() + kEndGraceMs;
    int status = 0;
    for (;;) {
        const pid_t waited = waitpid(pid_, &status, WNOHANG);
        if (waited == pid_ || (waited < 0 && errno != EINTR))
            break;
        if (NowMs() >= deadline) {
            kill(-pid_, SIGKILL);
            // SIGKILL cannot be caught or ignored, so this wait may block; only an interruption
            // repeats it.
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        Nap();
    }
    // What it started and what shrugged off the request go with it.
    kill(-pid_, SIGKILL);
    pid_ = -1;
}

// Given up half way: the command may still end by itself with what it has, within the limit.
void PrintPipe::Abandon() noexcept {
    if (input_ >= 0)
        close(input_);
    input_ = -1;
    if (pid_ > 0) {
        // With its input closed the command may finish alone. By default this takes up to 5000 ms,
        // then EndCommand adds its grace of 1000 ms. If the loop reaped the command, pid_ is -1
        // and EndCommand returns early.
        const uint64_t deadline = NowMs() + static_cast<uint64_t>(waiting_.StallLimitMs);
        int status = 0;
        while (NowMs() < deadline) {
            const pid_t waited = waitpid(pid_, &status, WNOHANG);
            if (waited == pid_ || (waited < 0 && errno != EINTR)) {
                pid_ = -1;
                break;
            }
            Nap();
        }
        EndCommand();
    }
    failure_.clear();
    if (output_ >= 0)
        close(output_);
    output_ = -1;
}

}  // namespace dos
