#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace term {
namespace {

// These end the program at once, with the terminal given back.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// These ask it to leave through its normal exit, which saves; the handler only notes them.
constexpr int kLeaveSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Touched by the handlers only with async-signal-safe calls.
struct TSignalState {
    volatile sig_atomic_t leave = 0;  // the first leave signal that came, 0 before one did
    int wakeRead = -1;
    int wakeWrite = -1;
    void (*giveBack)() noexcept = nullptr;
    bool stopIgnored = false;  // whoever started us wants no stop: Ctrl-Z does nothing
    struct sigaction previous[NSIG] {};
    struct sigaction previousWinch {};
    struct sigaction previousTstp {};
    struct sigaction previousCont {};
    struct sigaction previousPipe {};
};
TSignalState g;

bool IsFault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    if (g.giveBack)
        g.giveBack();
    // Let whoever handled it before (the default: end the process) see it again. A fault
    // raised by the processor comes back by itself when the instruction runs again.
    ::sigaction(sig, &g.previous[sig], nullptr);
    if (!(IsFault(sig) && info && info->si_code > 0))
        ::raise(sig);
}

// While another program has the terminal, Ctrl-C and Ctrl-\ are meant for it alone.
void OnInterruptWhileHandedOver(int) {}

void Wake(TWake reason) noexcept {
    const int saved = errno;
    if (g.wakeWrite >= 0) {
        const char byte = static_cast<char>(reason);
        [[maybe_unused]] const ssize_t n = ::write(g.wakeWrite, &byte, 1);
    }
    errno = saved;
}

void OnLeaveSignal(int sig) {
    if (g.leave == 0)
        g.leave = sig;
    Wake(TWake::Leave);
}

void OnWinch(int) {
    Wake(TWake::Resize);
}
void OnTstp(int) {
    Wake(TWake::Stop);
}
void OnCont(int) {
    Wake(TWake::Continue);
}

void Install(int sig, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, previous);
}

void InstallFatal(int sig, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    ::sigaction(sig, &action, previous);
}

bool OursToHandle(int sig) {
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) ? current.sa_sigaction == OnFatalSignal
                                           : current.sa_handler == OnInterruptWhileHandedOver ||
                                                 current.sa_handler == OnLeaveSignal;
}

bool Ignored(int sig) {
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
}

}  // namespace

bool OpenWakePipe(std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    g.wakeRead = fds[0];
    g.wakeWrite = fds[1];
    return true;
}

void CloseWakePipe() noexcept {
    ::close(g.wakeRead);
    ::close(g.wakeWrite);
    g.wakeRead = g.wakeWrite = -1;
}

int WakeFd() noexcept {
    return g.wakeRead;
}

std::string TakeWakes() {
    std::string wakes;
    char buffer[64];
    ssize_t n;
    while (g.wakeRead >= 0 && (n = ::read(g.wakeRead, buffer, sizeof buffer)) > 0)
        wakes.append(buffer, static_cast<size_t>(n));
    return wakes;
}

void InstallSignalHandlers(void (*giveBack)() noexcept) {
    g.giveBack = giveBack;
    for (int sig : kFatalSignals) {
        if (!Ignored(sig))
            InstallFatal(sig, &g.previous[sig]);
    }
    for (int sig : kLeaveSignals) {
        if (!Ignored(sig))
            Install(sig, OnLeaveSignal, &g.previous[sig]);
    }
    Install(SIGWINCH, OnWinch, &g.previousWinch);
    g.stopIgnored = Ignored(SIGTSTP);
    if (!g.stopIgnored)
        Install(SIGTSTP, OnTstp, &g.previousTstp);
    Install(SIGCONT, OnCont, &g.previousCont);
    // A terminal that went away must not end the program while it saves.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &g.previousPipe);
}

void RemoveSignalHandlers() {
    for (int sig : kFatalSignals) {
        if (OursToHandle(sig))
            ::sigaction(sig, &g.previous[sig], nullptr);
    }
    for (int sig : kLeaveSignals) {
        if (OursToHandle(sig))
            ::sigaction(sig, &g.previous[sig], nullptr);
    }
    ::sigaction(SIGWINCH, &g.previousWinch, nullptr);
    if (!g.stopIgnored)
        ::sigaction(SIGTSTP, &g.previousTstp, nullptr);
    ::sigaction(SIGCONT, &g.previousCont, nullptr);
    ::sigaction(SIGPIPE, &g.previousPipe, nullptr);
    g.giveBack = nullptr;
}

void HandOverSignals() {
    for (int sig : {SIGINT, SIGQUIT}) {
        if (OursToHandle(sig))
            Install(sig, OnInterruptWhileHandedOver, nullptr);
    }
    if (!g.stopIgnored)
        ::signal(SIGTSTP, SIG_DFL);
}

void TakeBackSignals() {
    for (int sig : {SIGINT, SIGQUIT}) {
        if (OursToHandle(sig))
            Install(sig, OnLeaveSignal, nullptr);
    }
    if (!g.stopIgnored)
        Install(SIGTSTP, OnTstp, nullptr);
}

int LeaveSignal() noexcept {
    return g.leave;
}

bool HungUp() noexcept {
    return g.leave == SIGHUP;
}

}  // namespace term
