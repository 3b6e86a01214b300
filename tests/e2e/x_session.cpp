/*
 * Starts Xvfb and a terminal emulator as child processes, then sends keys and takes window dumps
 * by running xdotool and ImageMagick's import through the shell. The XDisplay comes first and has
 * to outlive its TerminalWindow, which connects to it by name. Shot turns a dump into the pixels
 * of the cells alone, WaitFor repeats it until a predicate holds, and CountColour and
 * DistinctColours reduce a shot to numbers a test can compare. Failures show as empty values, not
 * exceptions: no display name, no window id, or a shot of width 0.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "support/processes.h"

namespace {

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Returns what the command wrote to its standard output and drops its exit status, so a command
// that failed looks like one that printed nothing. The output is appended by length, which keeps
// the zero bytes of a binary window dump.
std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 65536> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

// Starts argv with the environment added; its own process group, so that it can be ended with
// what it started. Its error output goes to log, or nowhere without one.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int keepFd = -1, const std::filesystem::path& log = {}) {
    // The parent gets the child's id, or -1 when the fork failed, which Stop ignores.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child leads a group whose id is its own pid, which is what lets Stop signal it together
    // with its descendants through -pid.
    setpgid(0, 0);
    for (const auto& assignment : environment)
        putenv(const_cast<char*>(assignment.c_str()));
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    const int error = log.empty() ? null : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A log that cannot be opened falls back to /dev/null, so the program still starts.
    dup2(error >= 0 ? error : null, 2);
    // Comes after the other redirections, because descriptor 3 may be the one open gave to
    // /dev/null or the log; by now those have been copied to 0, 1 and 2.
    if (keepFd >= 0)
        dup2(keepFd, 3);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit leaves without running the parent's exit handlers or
    // flushing its buffered output a second time from the child.
    _exit(127);
}

// Asks the whole group to end, waits up to 50 x 20 ms, about a second, for its leader, and then
// kills the group. Both waitpid calls also reap the leader, so no zombie stays behind.
void Stop(pid_t pid) {
    // A pid of -1 or 0 must not reach kill: negated, they would mean process 1 and the caller's
    // own group.
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The test's options go in the middle: after ours, but before the command, because xterm takes
// everything behind -e as the command to run.
std::vector<std::string> Join(std::vector<std::string> first,
                              const std::vector<std::string>& options,
                              const std::vector<std::string>& last) {
    first.insert(first.end(), options.begin(), options.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
}

// Its default font, 6 x 13.
std::vector<std::string> XtermCommandLine(const std::vector<std::string>& options,
                                          const std::string& command) {
    return Join({"xterm", "-geometry", "80x25"}, options, {"-e", "sh", "-c", command});
}

// Its default font, fontconfig's monospace (DejaVu Sans Mono), 10 x 19.
std::vector<std::string> MltermCommandLine(const std::vector<std::string>& options,
                                           const std::string& command) {
    return Join({"mlterm", "--geometry=80x25"}, options, {"-e", "sh", "-c", command});
}

// Its window keeps the size asked for, not one remembered from an earlier run, and opens on the
// test's X display even where the user's session is Wayland. Under Xvfb it draws with Mesa's
// software OpenGL.
std::vector<std::string> KittyCommandLine(const std::vector<std::string>& options,
                                          const std::string& command) {
    return Join({"kitty", "--config", "NONE", "-o", "initial_window_width=80c", "-o",
                 "initial_window_height=25c", "-o", "remember_window_size=no", "-o",
                 "linux_display_server=x11", "-o", "font_family=DejaVu Sans Mono"},
                options, {"sh", "-c", command});
}

}  // namespace

bool HaveX() {
    return Installed("Xvfb") && Installed("xdotool") && Installed("import");
}

const XTerminal& Xterm() {
    // Two pixels of border on each side: 80 x 25 cells of 6 x 13 are 480 x 325, so the dump is 484
    // x 329 and Shot cuts it back. The object is static because TerminalWindow keeps a reference
    // to it.
    static const XTerminal terminal{"xterm", "xterm", 2, 2, 2, 2, XtermCommandLine};
    return terminal;
}

const XTerminal& Mlterm() {
    static const XTerminal terminal{"mlterm", "mlterm", 16, 2, 2, 2, MltermCommandLine};
    return terminal;
}

const XTerminal& Kitty() {
    // The window is a pixel wider and higher than its cells.
    static const XTerminal terminal{"kitty", "kitty", 0, 0, 1, 1, KittyCommandLine};
    return terminal;
}

bool HaveTerminal(const XTerminal& terminal) {
    return Installed(terminal.Program);
}

XDisplay::XDisplay() {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // Xvfb picks a free display itself and writes its number to descriptor 3. It must not reset
    // when its last client leaves (an xdotool run before the terminal came, the last test's
    // terminal): a terminal that connects meanwhile cannot open the display.
    pid_ = Spawn(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        {}, fds[1]);
    // The parent gives up its copy of the writing end, so that if Xvfb dies the read below sees
    // the end of the pipe at once and does not wait out the poll.
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // The number comes a character at a time up to the newline, with up to 10 seconds for each:
    // "99" and a newline make the name ":99". If nothing arrives the name stays empty and
    // Running() is false.
    while (poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty())
        name_ = ":" + number;
}

XDisplay::~XDisplay() {
    Stop(pid_);
}

TerminalWindow::TerminalWindow(const XDisplay& display, const XTerminal& terminal,
                               const std::filesystem::path& home,
                               const std::vector<std::string>& options, const std::string& command,
                               const std::vector<std::string>& environment,
                               const std::filesystem::path& log)
    : display_(display.Name()), terminal_(terminal) {
    std::vector<std::string> env = {"DISPLAY=" + display_, "HOME=" + home.string(),
                                    "XDG_CONFIG_HOME=" + (home / ".config").string()};
    // The caller's variables come last and Spawn sets them in order, so they win over the three
    // above.
    env.insert(env.end(), environment.begin(), environment.end());
    pid_ = Spawn(terminal.CommandLine(options, command), env, -1, log);
    // Searched for again and again rather than with xdotool's --sync: a search ends in an X
    // error when a window goes while it looks, as the terminal's helper windows and the last
    // test's terminal do.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window_.empty() && ProcessRunning(pid_) && std::chrono::steady_clock::now() < end) {
        std::istringstream lines(
            Xdotool("search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null"));
        // Takes the first window id listed. An empty answer leaves window_ empty and the loop
        // tries again, until the terminal ends or 20 seconds have passed.
        if (!std::getline(lines, window_))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // With no window manager nothing else hands out the focus, and the keys sent later go to
    // whichever window has it.
    if (!window_.empty())
        Xdotool("windowfocus --sync " + window_);
}

TerminalWindow::~TerminalWindow() {
    Stop(pid_);
}

std::string TerminalWindow::Xdotool(const std::string& arguments) const {
    // The arguments are read by the shell, so redirections work in them and free text needs
    // ShellQuote. The timeout bounds a --sync that would otherwise wait for ever.
    return Run("DISPLAY=" + display_ + " timeout 20 xdotool " + arguments);
}

void TerminalWindow::Key(const std::string& keys) {
    Xdotool("key --delay 50 " + keys);
}

void TerminalWindow::Type(const std::string& text) {
    Xdotool("type --delay 50 " + ShellQuote(text));
}

XShot TerminalWindow::Shot() const {
    XShot shot;
    const std::string ppm =
        Run("DISPLAY=" + display_ + " import -window " + window_ + " -depth 8 ppm:- 2>/dev/null");
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Skips the single whitespace byte that ends the PPM header; the pixels start right behind it,
    // even if their first byte looks like a space.
    in.get();
    const int cellsWidth = width - terminal_.Left - terminal_.Right;
    const int cellsHeight = height - terminal_.Top - terminal_.Bottom;
    if (magic != "P6" || cellsWidth <= 0 || cellsHeight <= 0 || maximum != 255)
        return shot;
    const size_t start = static_cast<size_t>(in.tellg());
    // A dump cut short would send the copying below past its end.
    if (ppm.size() < start + static_cast<size_t>(width) * height * 3)
        return shot;
    shot.Width = cellsWidth;
    shot.Height = cellsHeight;
    for (int y = terminal_.Top; y < terminal_.Top + cellsHeight; ++y) {
        // Skips whole rows of the dump and then the left border, at three bytes a pixel. For
        // xterm's first row of cells, y = 2, that is (2 x 484 + 2) x 3 = 2910 bytes past the
        // header.
        const size_t row = start + (static_cast<size_t>(y) * width + terminal_.Left) * 3;
        shot.Rgb.insert(shot.Rgb.end(), ppm.begin() + static_cast<std::ptrdiff_t>(row),
                        ppm.begin() + static_cast<std::ptrdiff_t>(row + shot.Width * 3));
    }
    return shot;
}

// The clock is looked at after the dump, so the predicate gets at least one try on a usable dump
// even with a limit of 0. It sees each non-empty dump once and in order, so it may compare one
// with the last.
bool TerminalWindow::WaitFor(const std::function<bool(const XShot&)>& predicate, XShot& shot,
                             std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        shot = Shot();
        if (shot.Width > 0 && predicate(shot))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// The tolerance holds for each channel by itself and includes its ends: 0xAA with 24 accepts 146
// to 194. Right and Bottom lie one past the last match, so a lone pixel at 5, 7 gives the box 5,
// 7, 6, 8. Without a match the box keeps its starting values, Left far greater than Right.
ColourCount CountColour(const XShot& shot, uint8_t r, uint8_t g, uint8_t b, int tolerance) {
    ColourCount count;
    for (int y = 0; y < shot.Height; ++y) {
        for (int x = 0; x < shot.Width; ++x) {
            const XShot::Pixel p = shot.At(x, y);
            if (std::abs(p.r - r) > tolerance || std::abs(p.g - g) > tolerance ||
                std::abs(p.b - b) > tolerance)
                continue;
            ++count.Pixels;
            count.Left = std::min(count.Left, x);
            count.Top = std::min(count.Top, y);
            count.Right = std::max(count.Right, x + 1);
            count.Bottom = std::max(count.Bottom, y + 1);
        }
    }
    return count;
}

// Looks at one pixel in nine, so a colour confined to thin lines can be missed. The three channels
// are packed into one number, which gives different colours different keys in the set.
int DistinctColours(const XShot& shot) {
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.Height; y += 3)
        for (int x = 0; x < shot.Width; x += 3) {
            const XShot::Pixel p = shot.At(x, y);
            colours.insert(uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b);
        }
    return static_cast<int>(colours.size());
}
