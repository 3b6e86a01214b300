#include "platform/terminal/terminal_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/terminal/alt_keys.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/terminfo.h"

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

constexpr char kEnterSequence[] =
    "\x1b[?1049h"                        // alternate screen
    "\x1b[?7l"                           // no autowrap: the last column never scrolls
    "\x1b[?25l"                          // cursor hidden until a caret is asked for
    "\x1b[?1000h\x1b[?1002h\x1b[?1006h"  // presses, moves with a button held, SGR reports
    // Alt as an ESC prefix in xterm and mlterm (what was set is kept for the way out), and
    // whether that took: the answer decides how eight-bit characters are read.
    "\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h\x1b[?1036$p"
    "\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeaveSequence[] =
    "\x1b[?1036;1039r"
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l"
    "\x1b[0m\x1b[?25h\x1b[?7h"
    "\x1b[?1049l";

// Escape delays: a lone ESC is the Esc key after this long; a reply string may take longer.
constexpr int kDefaultEscapeDelayMs = 30;
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr int kStringDelayMs = 500;

// These end the program at once, with the terminal given back.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// These ask it to leave through its normal exit, which saves; the handler only notes them.
constexpr int kLeaveSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handlers and atexit need; touched by the handlers only with
// async-signal-safe calls.
struct TTerminalState {
    termios original{};
    volatile sig_atomic_t raw = 0;    // the terminal is in our modes and must be given back
    volatile sig_atomic_t leave = 0;  // the first leave signal that came, 0 before one did
    int wakeRead = -1;
    int wakeWrite = -1;
    bool open = false;
    bool atexitRegistered = false;
    struct sigaction previous[NSIG] {};
    struct sigaction previousWinch {};
    struct sigaction previousTstp {};
    struct sigaction previousCont {};
    struct sigaction previousPipe {};
};
TTerminalState g;

void WriteAllRaw(int fd, const char* data, size_t size) noexcept {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            return;
        }
    }
}

bool TerminalGone() noexcept {
    return g.leave == SIGHUP;
}

// Gives the terminal back; safe inside a signal handler.
void RestoreTerminal() noexcept {
    if (!g.raw)
        return;
    g.raw = 0;
    const int saved = errno;
    if (!TerminalGone())
        WriteAllRaw(kOut, kLeaveSequence, sizeof kLeaveSequence - 1);
    ::tcsetattr(kIn, TCSADRAIN, &g.original);
    errno = saved;
}

void AtExit() {
    RestoreTerminal();
}

bool IsFault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    RestoreTerminal();
    // Let whoever handled it before (the default: end the process) see it again. A fault
    // raised by the processor comes back by itself when the instruction runs again.
    ::sigaction(sig, &g.previous[sig], nullptr);
    if (!(IsFault(sig) && info && info->si_code > 0))
        ::raise(sig);
}

// While another program has the terminal, Ctrl-C and Ctrl-\ are meant for it alone.
void OnInterruptWhileHandedOver(int) {}

void Wake(char reason) noexcept {
    const int saved = errno;
    if (g.wakeWrite >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(g.wakeWrite, &reason, 1);
    }
    errno = saved;
}

void OnLeaveSignal(int sig) {
    if (g.leave == 0)
        g.leave = sig;
    Wake('q');
}

void OnWinch(int) {
    Wake('w');
}
void OnTstp(int) {
    Wake('z');
}
void OnCont(int) {
    Wake('c');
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

void InstallHandlers() {
    // nohup and the like: what is ignored stays ignored.
    for (int sig : kFatalSignals) {
        if (!Ignored(sig))
            InstallFatal(sig, &g.previous[sig]);
    }
    for (int sig : kLeaveSignals) {
        if (!Ignored(sig))
            Install(sig, OnLeaveSignal, &g.previous[sig]);
    }
    Install(SIGWINCH, OnWinch, &g.previousWinch);
    Install(SIGTSTP, OnTstp, &g.previousTstp);
    Install(SIGCONT, OnCont, &g.previousCont);
    // A terminal that went away must not end the program while it saves.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &g.previousPipe);
}

void RemoveHandlers() {
    for (int sig : kFatalSignals) {
        if (OursToHandle(sig))
            ::sigaction(sig, &g.previous[sig], nullptr);
    }
    for (int sig : kLeaveSignals) {
        if (OursToHandle(sig))
            ::sigaction(sig, &g.previous[sig], nullptr);
    }
    ::sigaction(SIGWINCH, &g.previousWinch, nullptr);
    ::sigaction(SIGTSTP, &g.previousTstp, nullptr);
    ::sigaction(SIGCONT, &g.previousCont, nullptr);
    ::sigaction(SIGPIPE, &g.previousPipe, nullptr);
}

// Another program gets the terminal: Ctrl-C and Ctrl-\ do not end us, Ctrl-Z stops us with it.
void HandOverSignals() {
    for (int sig : {SIGINT, SIGQUIT}) {
        if (OursToHandle(sig))
            Install(sig, OnInterruptWhileHandedOver, nullptr);
    }
    ::signal(SIGTSTP, SIG_DFL);
}

void TakeBackSignals() {
    for (int sig : {SIGINT, SIGQUIT}) {
        if (OursToHandle(sig))
            Install(sig, OnLeaveSignal, nullptr);
    }
    Install(SIGTSTP, OnTstp, nullptr);
}

void MakeRaw() noexcept {
    termios raw = g.original;
    ::cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(kIn, TCSADRAIN, &raw);
}

uint64_t NowMs() noexcept {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// xterm and mlterm name themselves only here; both send eight-bit Alt unless told otherwise
// and have sixteen colours whatever terminfo's entry for TERM says.
bool XtermFamily() {
    return !Environment("XTERM_VERSION").empty() || !Environment("MLTERM").empty();
}

bool KnownBright() {
    return XtermFamily() || !Environment("KONSOLE_VERSION").empty() ||
           !Environment("VTE_VERSION").empty();
}

int EscapeDelay() {
    // The variable ncurses users know.
    if (const char* text = std::getenv("ESCDELAY")) {
        const int value = std::atoi(text);
        if (value > 0 && value <= 2000)
            return value;
    }
    return kDefaultEscapeDelayMs;
}

// Reads "ESC [ 6 ; height ; width t".
TPoint ParseCellSizeReply(std::string_view reply) {
    const size_t start = reply.find("\x1b[6;");
    if (start == std::string_view::npos)
        return {0, 0};
    int values[2] = {0, 0};
    int index = 0;
    for (size_t i = start + 4; i < reply.size() && index < 2; ++i) {
        const char c = reply[i];
        if (c >= '0' && c <= '9')
            values[index] = std::min(values[index] * 10 + (c - '0'), 100000);
        else if (c == ';')
            ++index;
        else if (c == 't')
            return {values[1], values[0]};
        else
            break;
    }
    return {0, 0};
}

// The cell's pixels from the window's size; {0, 0} where the terminal leaves them out.
TPoint WindowCellPixels() noexcept {
    winsize ws{};
    if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 &&
        ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row)
        return {ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row};
    return {0, 0};
}

}  // namespace

std::unique_ptr<TTerminalDriver> TTerminalDriver::Open(std::string& error) {
    if (g.open) {
        error = "the terminal is already in use by this program";
        return nullptr;
    }
    if (!::isatty(kIn) || !::isatty(kOut)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    const std::string_view termName = Environment("TERM");
    const TTerminfoFacts facts = ReadTerminfo();
    if (termName == "dumb" || (facts.Found && !facts.CursorAddressing)) {
        error = "the terminal (TERM=" + std::string(termName) +
                ") cannot move its cursor about the screen, which VESK needs; run it in a "
                "terminal window, or set TERM to the name of the terminal in use";
        return nullptr;
    }
    if (::tcgetattr(kIn, &g.original) != 0) {
        error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return nullptr;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    g.wakeRead = fds[0];
    g.wakeWrite = fds[1];
    g.open = true;
    if (!g.atexitRegistered) {
        std::atexit(AtExit);
        g.atexitRegistered = true;
    }
    TSetup setup;
    setup.Mode = term::ColorModeFor(
        term::ColorCountFor(termName, Environment("COLORTERM"), facts.Colors, KnownBright()));
    setup.Charset =
        term::LocaleCharset(facts.LineDrawingPairs, facts.LineDrawingOn, facts.LineDrawingOff);
    setup.LineDrawingEnable = facts.LineDrawingEnable;
    setup.UpperHalf = term::LocaleUpperHalf();
    setup.EscapeDelayMs = EscapeDelay();
    setup.AltSetting = Environment("VESK_ALT");
    setup.XtermFamily = XtermFamily();
    auto driver = std::make_unique<TTerminalDriver>(TOpenKey{}, std::move(setup));
    InstallHandlers();
    driver->Enter();
    return driver;
}

TTerminalDriver::TTerminalDriver(TOpenKey, TSetup setup)
    : encoder_(setup.Mode, std::move(setup.Charset)),
      escapeDelayMs_(setup.EscapeDelayMs),
      altSetting_(std::move(setup.AltSetting)),
      lineDrawingEnable_(std::move(setup.LineDrawingEnable)),
      xtermFamily_(setup.XtermFamily) {
    // Until the terminal answers whether it took the ESC prefix.
    decoder_.SetEightBitAlt(term::EightBitAltFor(altSetting_, xtermFamily_, -1));
    decoder_.SetSingleByteInput(setup.UpperHalf);
    UpdateSize();
}

TTerminalDriver::~TTerminalDriver() {
    AwaitOpenQuery();
    RestoreTerminal();
    RemoveHandlers();
    ::close(g.wakeRead);
    ::close(g.wakeWrite);
    g.wakeRead = g.wakeWrite = -1;
    g.open = false;
}

void TTerminalDriver::Enter() noexcept {
    g.raw = 1;
    MakeRaw();
    Write(kEnterSequence);
    Write(lineDrawingEnable_);
    if (allMouseMoves_)
        Write("\x1b[?1003h");
    encoder_.Invalidate();
    encoder_.ForgetCursor();
    suspended_ = false;
    ++screenChanges_;
}

void TTerminalDriver::Write(std::string_view bytes) noexcept {
    // Nobody reads a hung-up terminal, and a write there could only fail or wait.
    if (!TerminalGone())
        WriteAllRaw(kOut, bytes.data(), bytes.size());
}

bool TTerminalDriver::UpdateSize() noexcept {
    winsize ws{};
    TPoint size = size_;
    if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        size = {ws.ws_col, ws.ws_row};
    if (size == size_)
        return false;
    size_ = size;
    encoder_.Invalidate();
    ++screenChanges_;
    // The font may have changed with the window; the answer comes in with the other input.
    if (answeredCell_.x > 0 && !suspended_ && WindowCellPixels().x == 0)
        Write(kCellSizeQuery);
    return true;
}

void TTerminalDriver::Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    if (suspended_)
        return;
    if (screen.Size() == size_) {
        Write(encoder_.Update(screen, cursor, cursorVisible));
        return;
    }
    // Drawn for a size the terminal no longer has (the resize event is on its way): show what
    // fits, never past the edges.
    Write(encoder_.Update(term::FitToSize(screen, size_), cursor, cursorVisible));
}

void TTerminalDriver::ReadInput(int timeoutMs) noexcept {
    if (inputClosed_)
        return;
    pollfd pfd{kIn, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0)
        return;
    char buffer[4096];
    const ssize_t n = ::read(kIn, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        lastInputMs_ = NowMs();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputClosed_ = true;  // the terminal went away; waits now only time out
    }
}

void TTerminalDriver::SettleStaleEscape() noexcept {
    if (!decoder_.HasPartial())
        return;
    const int delay = decoder_.InString() ? kStringDelayMs : escapeDelayMs_;
    if (NowMs() >= lastInputMs_ + static_cast<uint64_t>(delay))
        decoder_.Expire();
}

void TTerminalDriver::TakeWakeups() {
    char reasons[64];
    ssize_t n;
    while ((n = ::read(g.wakeRead, reasons, sizeof reasons)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (reasons[i] == 'z') {
                // Ctrl-Z from a job-control shell or kill -TSTP: stop with the terminal given
                // back, and take it again when continued.
                Suspend();
                ::raise(SIGTSTP);
                Resume();
                resizePending_ = true;
            } else if (reasons[i] == 'c' && !suspended_) {
                Enter();  // someone may have changed the modes while we were stopped
                resizePending_ = true;
            }
        }
    }
    if (UpdateSize())
        resizePending_ = true;
}

bool TTerminalDriver::HandleWakeups(TEvent& event) {
    TakeWakeups();
    if (!resizePending_)
        return false;
    resizePending_ = false;
    event = TEvent{};
    event.What = evCommand;
    event.Message.Command = cmScreenResized;
    return true;
}

// What the driver learns from any answer, whoever asked.
void TTerminalDriver::NoteReply(std::string_view reply) {
    const int state = term::ModeReportState(reply, 1036);
    if (state >= 0)
        decoder_.SetEightBitAlt(term::EightBitAltFor(altSetting_, xtermFamily_, state));
    const TPoint cell = ParseCellSizeReply(reply);
    if (cell.x > 0 && cell.y > 0 && cell != answeredCell_) {
        answeredCell_ = cell;
        ++screenChanges_;  // a picture shown for the old size of a cell is the wrong size now
    }
}

// Answers as they come in: the driver's own, and those a sent query collects.
void TTerminalDriver::DropReplies() {
    std::string reply;
    while (decoder_.PopReply(reply)) {
        NoteReply(reply);
        Collect(reply);
    }
}

// For what is left of the query's time. Also before the terminal is given back: answers still
// on their way would be read by the shell as if typed (only a run of under half a second can
// meet one).
void TTerminalDriver::AwaitOpenQuery() {
    DropReplies();
    while (pending_.Open && !pending_.Whole && !inputClosed_ && !suspended_) {
        const uint64_t now = NowMs();
        if (now >= pending_.Deadline)
            break;
        // Keys read meanwhile stay in the decoder's queue for WaitEvent.
        ReadInput(static_cast<int>(pending_.Deadline - now));
        ++wakeups_;
        DropReplies();
    }
}

void TTerminalDriver::Collect(std::string_view reply) {
    if (!pending_.Open || pending_.Whole)
        return;
    pending_.Reply += reply;
    pending_.Whole = pending_.Complete(pending_.Reply);
}

bool TTerminalDriver::WaitEvent(TEvent& event, int timeoutMs) {
    const uint64_t start = NowMs();
    for (;;) {
        if (g.leave != 0)
            return false;
        if (resizePending_ && HandleWakeups(event))
            return true;
        DropReplies();
        if (decoder_.PopEvent(event))
            return true;
        const uint64_t now = NowMs();
        int wait = -1;
        if (timeoutMs >= 0) {
            const uint64_t end = start + static_cast<uint64_t>(timeoutMs);
            wait = now >= end ? 0 : static_cast<int>(end - now);
        }
        if (decoder_.HasPartial()) {
            const int delay = decoder_.InString() ? kStringDelayMs : escapeDelayMs_;
            const uint64_t due = lastInputMs_ + static_cast<uint64_t>(delay);
            if (now >= due) {
                decoder_.Expire();
                continue;
            }
            const int untilDue = static_cast<int>(due - now);
            wait = wait < 0 ? untilDue : std::min(wait, untilDue);
        }
        pollfd fds[2] = {{g.wakeRead, POLLIN, 0}, {inputClosed_ ? -1 : kIn, POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        ++wakeups_;
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0 && (fds[0].revents & POLLIN) && HandleWakeups(event))
            return true;
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            ReadInput(0);
            continue;
        }
        if (ready > 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)))
            inputClosed_ = true;  // the terminal went away; waits now only time out
        if (timeoutMs >= 0 && NowMs() >= start + static_cast<uint64_t>(timeoutMs))
            return false;
    }
}

TLeaveRequest TTerminalDriver::LeaveRequested() {
    if (g.leave == 0)
        return TLeaveRequest::None;
    return TerminalGone() ? TLeaveRequest::HangUp : TLeaveRequest::Terminate;
}

int TTerminalDriver::LeaveSignal() noexcept {
    return g.leave;
}

bool TTerminalDriver::KeyPending() {
    ReadInput(0);
    TakeWakeups();  // a resize while a picture waits for its key is followed too
    SettleStaleEscape();
    return decoder_.HasKey();
}

bool TTerminalDriver::WaitInput(int timeoutMs) {
    const uint64_t end = NowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    const unsigned changes = screenChanges_;
    for (;;) {
        TakeWakeups();
        DropReplies();
        SettleStaleEscape();
        const uint64_t now = NowMs();
        if (decoder_.HasKey() || screenChanges_ != changes || now >= end)
            return true;
        int wait = static_cast<int>(end - now);
        if (decoder_.HasPartial()) {
            const int delay = decoder_.InString() ? kStringDelayMs : escapeDelayMs_;
            const uint64_t due = lastInputMs_ + static_cast<uint64_t>(delay);
            wait = std::min(wait, due > now ? static_cast<int>(due - now) : 0);
        }
        pollfd fds[2] = {{g.wakeRead, POLLIN, 0}, {inputClosed_ ? -1 : kIn, POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        ++wakeups_;
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready > 0 && (fds[1].revents & POLLIN))
            ReadInput(0);
        else if (ready > 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)))
            inputClosed_ = true;
    }
}

int TTerminalDriver::IdleWaitMs() {
    return TLocalClock::MsToNextSecond();
}

uint64_t TTerminalDriver::Milliseconds() {
    return NowMs();
}

TTimeOfDay TTerminalDriver::TimeOfDay() {
    return clock_.Now();
}

bool TTerminalDriver::Suspend() {
    if (suspended_)
        return true;
    AwaitOpenQuery();
    RestoreTerminal();
    HandOverSignals();
    suspended_ = true;
    return true;
}

void TTerminalDriver::Resume() {
    if (!suspended_)
        return;
    TakeBackSignals();
    Enter();
    if (UpdateSize())
        resizePending_ = true;
}

void TTerminalDriver::ReportAllMouseMoves(bool on) {
    allMouseMoves_ = on;
    decoder_.SetPlainMotion(on);
    if (!suspended_)
        Write(on ? "\x1b[?1003h" : "\x1b[?1003l");
}

void TTerminalDriver::WriteRaw(std::string_view bytes) {
    if (suspended_)
        return;
    Write(bytes);
    encoder_.ForgetCursor();
}

std::string TTerminalDriver::Query(std::string_view request,
                                   const std::function<bool(std::string_view)>& complete,
                                   int timeoutMs) {
    std::string collected;
    if (suspended_)
        return collected;
    DropReplies();
    Write(request);
    const uint64_t end = NowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    for (;;) {
        std::string reply;
        while (decoder_.PopReply(reply)) {
            NoteReply(reply);
            collected += reply;
        }
        if (!collected.empty() && complete(collected))
            return collected;
        const uint64_t now = NowMs();
        if (now >= end || inputClosed_)
            return collected;
        // Keys read meanwhile stay in the decoder's queue for WaitEvent.
        ReadInput(static_cast<int>(end - now));
    }
}

void TTerminalDriver::SendQuery(std::string_view request,
                                std::function<bool(std::string_view)> complete, int budgetMs) {
    pending_ = {};
    if (suspended_)
        return;
    DropReplies();
    // One write: the terminal answers in order, so an answer to the request's last question
    // (device attributes, say) means the cell's is in too.
    std::string bytes;
    if (WindowCellPixels().x == 0)
        bytes = kCellSizeQuery;
    bytes += request;
    Write(bytes);
    pending_.Complete = std::move(complete);
    pending_.Deadline = NowMs() + static_cast<uint64_t>(std::max(budgetMs, 0));
    pending_.Open = true;
}

std::string TTerminalDriver::TakeReply() {
    AwaitOpenQuery();
    std::string reply = std::move(pending_.Reply);
    pending_ = {};
    return reply;
}

TPoint TTerminalDriver::CellPixelSize() {
    const TPoint cell = WindowCellPixels();
    return cell.x > 0 ? cell : answeredCell_;
}
