#include "platform/terminal/terminal_driver.h"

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
#include "platform/terminal/terminal_signals.h"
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
    // Whether it has synchronized output. Asked before the graphics questions, so the device
    // attributes those end with bound the wait for this answer too.
    "\x1b[?2026$p"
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

// What the crash handler and atexit need to give the terminal back.
struct TTerminalState {
    termios original{};
    volatile sig_atomic_t raw = 0;  // the terminal is in our modes and must be given back
    bool open = false;
    bool atexitRegistered = false;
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
    return term::HungUp();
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

void MakeRaw() noexcept {
    termios raw = g.original;
    ::cfmakeraw(&raw);
    // The user's suspend key (Ctrl-Z) stays a signal, as in any program a job-control shell
    // runs; interrupt and quit come as keys.
    raw.c_lflag |= ISIG;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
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

// The terminal known to take direct colour, as its environment names it; none where a
// multiplexer stands between, whose environment describes the terminal outside it.
std::string KnownDirectTerminal(std::string_view termName) {
    if (!Environment("TMUX").empty() || !Environment("STY").empty() ||
        termName.starts_with("screen") || termName.starts_with("tmux"))
        return {};
    const struct {
        const char* variable;
        const char* terminal;
    } known[] = {{"XTERM_VERSION", "xterm"},
                 {"MLTERM", "mlterm"},
                 {"KITTY_WINDOW_ID", "kitty"},
                 {"VTE_VERSION", "a VTE terminal"},
                 {"KONSOLE_VERSION", "Konsole"}};
    for (const auto& k : known) {
        if (!Environment(k.variable).empty())
            return std::string(k.terminal) + " (" + k.variable + ")";
    }
    if (termName == "xterm-kitty")
        return "kitty (TERM=xterm-kitty)";
    return {};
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
    TSetup setup = Examine();
    if (!setup.CursorAddressing) {
        error = "the terminal (TERM=" + setup.Term +
                ") cannot move its cursor about the screen, which VESK needs; run it in a "
                "terminal window, or set TERM to the name of the terminal in use";
        return nullptr;
    }
    if (::tcgetattr(kIn, &g.original) != 0) {
        error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return nullptr;
    }
    if (!term::OpenWakePipe(error))
        return nullptr;
    g.open = true;
    if (!g.atexitRegistered) {
        std::atexit(AtExit);
        g.atexitRegistered = true;
    }
    auto driver = std::make_unique<TTerminalDriver>(TOpenKey{}, std::move(setup));
    term::InstallSignalHandlers(RestoreTerminal);
    driver->Enter();
    return driver;
}

TTerminalDriver::TSetup TTerminalDriver::Examine() {
    const TTerminfoFacts facts = ReadTerminfo();
    TSetup setup;
    setup.Term = Environment("TERM");
    setup.TerminfoFound = facts.Found;
    setup.CursorAddressing = setup.Term != "dumb" && (!facts.Found || facts.CursorAddressing);
    term::TColorFacts colors;
    colors.Setting = Environment("VESK_COLORS");
    colors.Term = setup.Term;
    colors.ColorTerm = Environment("COLORTERM");
    colors.TerminfoColors = facts.Colors;
    colors.TerminfoDirect = facts.DirectColor;
    colors.KnownDirect = KnownDirectTerminal(setup.Term);
    colors.KnownBright = KnownBright();
    term::TColorChoice choice = term::ChooseColors(colors);
    setup.Mode = choice.Mode;
    setup.ColorReason = std::move(choice.Reason);
    setup.Locale = term::LocaleFacts();
    setup.Charset =
        term::LocaleCharset(facts.LineDrawingPairs, facts.LineDrawingOn, facts.LineDrawingOff);
    setup.LineDrawingEnable = facts.LineDrawingEnable;
    setup.UpperHalf = term::LocaleUpperHalf();
    setup.EscapeDelayMs = EscapeDelay();
    setup.AltSetting = Environment("VESK_ALT");
    setup.XtermFamily = XtermFamily();
    return setup;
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
    term::RemoveSignalHandlers();
    term::CloseWakePipe();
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
    if (answers_.Cell.x > 0 && !suspended_ && WindowCellPixels().x == 0)
        Write(kCellSizeQuery);
    return true;
}

void TTerminalDriver::Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    if (suspended_)
        return;
    // Drawn for a size the terminal no longer has (the resize event is on its way): show what
    // fits, never past the edges.
    std::string update = screen.Size() == size_ ? encoder_.Update(screen, cursor, cursorVisible)
                                                : encoder_.Update(term::FitToSize(screen, size_),
                                                                  cursor, cursorVisible);
    if (update.empty())
        return;
    // Shown at once when whole, where the terminal can hold it back until then.
    if (SynchronizedOutput())
        update = "\x1b[?2026h" + update + "\x1b[?2026l";
    Write(update);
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
    for (std::string wakes = term::TakeWakes(); !wakes.empty(); wakes = term::TakeWakes()) {
        for (const char wake : wakes) {
            if (wake == static_cast<char>(term::TWake::Stop)) {
                // Ctrl-Z from a job-control shell or kill -TSTP: stop with the terminal given
                // back, and take it again when continued.
                Suspend();
                ::raise(SIGTSTP);
                Resume();
                resizePending_ = true;
            } else if (wake == static_cast<char>(term::TWake::Continue) && !suspended_) {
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
    event = CommandEvent(cmScreenResized);
    return true;
}

// What the driver learns from any answer, whoever asked.
void TTerminalDriver::NoteReply(std::string_view reply) {
    if (const int state = term::ModeReportState(reply, 1036); state >= 0) {
        answers_.AltMode = state;
        decoder_.SetEightBitAlt(term::EightBitAltFor(altSetting_, xtermFamily_, state));
    }
    if (const int state = term::ModeReportState(reply, 2026); state >= 0)
        answers_.SynchronizedOutput = state;
    const TPoint cell = ParseCellSizeReply(reply);
    if (cell.x > 0 && cell.y > 0 && cell != answers_.Cell) {
        answers_.Cell = cell;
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
        if (term::LeaveSignal() != 0)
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
        pollfd fds[2] = {{term::WakeFd(), POLLIN, 0}, {inputClosed_ ? -1 : kIn, POLLIN, 0}};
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
    if (term::LeaveSignal() == 0)
        return TLeaveRequest::None;
    return TerminalGone() ? TLeaveRequest::HangUp : TLeaveRequest::Terminate;
}

int TTerminalDriver::LeaveSignal() noexcept {
    return term::LeaveSignal();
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
        pollfd fds[2] = {{term::WakeFd(), POLLIN, 0}, {inputClosed_ ? -1 : kIn, POLLIN, 0}};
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
    term::HandOverSignals();
    suspended_ = true;
    return true;
}

void TTerminalDriver::Resume() {
    if (!suspended_)
        return;
    term::TakeBackSignals();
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

TPoint TTerminalDriver::WindowPixelSize() noexcept {
    winsize ws{};
    if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0)
        return {ws.ws_xpixel, ws.ws_ypixel};
    return {0, 0};
}

TPoint TTerminalDriver::CellPixelSize() {
    const TPoint cell = WindowCellPixels();
    return cell.x > 0 ? cell : answers_.Cell;
}
