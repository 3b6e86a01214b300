#include "platform/dos/print_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/tv/cp437.h"

extern char** environ;

namespace dos {
namespace {

constexpr size_t kQuotedOutput = 160;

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
    const off_t start = end > 4096 ? end - 4096 : 0;
    std::string text(static_cast<size_t>(end - start), '\0');
    const ssize_t got = pread(fd, text.data(), text.size(), start);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const size_t lineStart = text.find_last_of('\n');
    if (lineStart != std::string::npos)
        text.erase(0, lineStart + 1);
    std::string line;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        line += code >= 32 && code < 127 ? c : '?';
    }
    if (line.size() > kQuotedOutput)
        line = line.substr(0, kQuotedOutput) + "...";
    return line;
}

// Writes with SIGPIPE held back, so that a command that stops reading gives EPIPE rather than
// ending the program.
ssize_t WriteWithoutSigpipe(int fd, const void* buffer, size_t size) noexcept {
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    const ssize_t written = write(fd, buffer, size);
    const int err = errno;
    if (written < 0 && err == EPIPE) {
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
    for (size_t i = 0; i <= command.size(); ++i) {
        if (i == command.size() || command[i] == ' ' || command[i] == '\t') {
            if (i > start)
                words.emplace_back(command.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

std::string PrintCommand() {
    const char* command = getenv("VESK_PRINT_COMMAND");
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
      broken_(other.broken_) {
    other.pid_ = other.input_ = other.output_ = -1;
}

PrintPipe& PrintPipe::operator=(PrintPipe&& other) noexcept {
    if (this != &other) {
        Abandon();
        pid_ = other.pid_;
        input_ = other.input_;
        output_ = other.output_;
        command_ = std::move(other.command_);
        broken_ = other.broken_;
        other.pid_ = other.input_ = other.output_ = -1;
    }
    return *this;
}

Error PrintPipe::Start(const std::string& command, std::string& reason) {
    Abandon();
    command_ = command;
    broken_ = false;
    std::vector<std::string> words = SplitCommandLine(command);
    if (words.empty()) {
        reason = "no print command is set (VESK_PRINT_COMMAND)";
        return Error::FileNotFound;
    }
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        reason = std::string("the printer cannot be opened: ") + strerror(errno);
        return ErrorFromErrno(errno);
    }
    output_ = memfd_create("vesk-print", MFD_CLOEXEC);
    const int sink = output_ >= 0 ? output_ : open("/dev/null", O_WRONLY | O_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    if (sink >= 0) {
        posix_spawn_file_actions_adddup2(&actions, sink, 1);
        posix_spawn_file_actions_adddup2(&actions, sink, 2);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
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
    return Error::None;
}

Error PrintPipe::Write(const void* buffer, size_t size, std::string& reason) {
    if (pid_ <= 0 || input_ < 0) {
        reason = "the printer is not open";
        return Error::InvalidHandle;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t written = WriteWithoutSigpipe(input_, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            broken_ = true;
            reason = "the print command " + Quoted(command_) + " stopped reading";
            return Error::WriteFault;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return Error::None;
}

Error PrintPipe::Finish(std::string& reason) {
    if (pid_ <= 0) {
        reason = "the printer is not open";
        return Error::InvalidHandle;
    }
    close(input_);
    input_ = -1;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    pid_ = -1;
    const std::string said = LastLineOf(output_);
    if (output_ >= 0)
        close(output_);
    output_ = -1;

    std::string problem;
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

void PrintPipe::Abandon() noexcept {
    if (input_ >= 0)
        close(input_);
    input_ = -1;
    if (pid_ > 0) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    if (output_ >= 0)
        close(output_);
    output_ = -1;
}

}  // namespace dos
