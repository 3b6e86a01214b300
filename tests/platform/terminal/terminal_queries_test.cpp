// Questions sent to the terminal at start and answered with the input: the real driver runs in a
// child process on a pseudo-terminal whose other end is the test, which reads what the driver
// writes and answers (or not) as a terminal would.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/terminal/terminal_driver.h"
#include "support/pty_terminal.h"

namespace {

// What the graphics detection asks, ending with the device attributes every terminal answers.
constexpr std::string_view kRequest =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?2;4;0S\x1b[c";
constexpr std::string_view kCellQuery = "\x1b[16t";
constexpr std::string_view kCellAnswer = "\x1b[6;20;10t";
constexpr std::string_view kKittyOk = "\x1b_Gi=31;OK\x1b\\";
constexpr std::string_view kAttributes = "\x1b[?62;4c";

// Each reply is one whole sequence: only the device attributes end in c.
bool AttributesIn(std::string_view reply) {
    return !reply.empty() && reply.back() == 'c';
}

std::string CellText(TPoint cell) {
    return std::to_string(cell.x) + "x" + std::to_string(cell.y);
}

// The keys a driver hands out until q, as their characters.
std::string KeysUntilQ(TTerminalDriver& driver) {
    std::string keys;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        TEvent event;
        if (!driver.WaitEvent(event, 1000) || event.What != evKeyDown)
            continue;
        keys += static_cast<char>(event.KeyDown.CharCode());
        if (event.KeyDown.CharCode() == 'q')
            break;
    }
    return keys;
}

// A child process running the terminal driver on a new pseudo-terminal; the test holds the
// terminal's end. The child's findings come back as text through a pipe.
class TPtyChild {
  public:
    using Scenario = std::function<void(TTerminalDriver& driver, std::string& report)>;
    using AfterDriver = std::function<void(std::string& report)>;

    // afterDriver, if given, runs once the driver has given the terminal back, as the shell.
    TPtyChild(winsize size, const Scenario& scenario, const AfterDriver& afterDriver = {})
        : pipe_(MakePipe()), terminal_(size, [&] { RunDriver(scenario, afterDriver); }) {
        ::close(pipe_.Write);
        pipe_.Write = -1;
    }
    ~TPtyChild() {
        if (pipe_.Read >= 0)
            ::close(pipe_.Read);
    }
    TPtyChild(const TPtyChild&) = delete;
    TPtyChild& operator=(const TPtyChild&) = delete;

    bool Started() const { return terminal_.Started() && pipe_.Read >= 0; }
    const std::string& Output() const { return terminal_.Output(); }
    bool WaitFor(std::string_view text) { return terminal_.WaitFor(text); }
    void Send(std::string_view bytes) { terminal_.Send(bytes); }
    void Resize(winsize size) { terminal_.Resize(size); }
    // Sends the bytes in two writes with a pause between, so the driver reads them apart.
    void SendSplit(std::string_view bytes, size_t at) {
        Send(bytes.substr(0, at));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Send(bytes.substr(at));
    }

    // Waits for the child's end and returns its report; empty when it did not end in time.
    std::string Report() {
        if (terminal_.WaitForEnd() != 0)
            return {};
        std::string report;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipe_.Read, buffer, sizeof buffer)) > 0)
            report.append(buffer, static_cast<size_t>(n));
        return report;
    }

  private:
    struct TPipe {
        int Read = -1;
        int Write = -1;
    };
    static TPipe MakePipe() {
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        return {fds[0], fds[1]};
    }

    void RunDriver(const Scenario& scenario, const AfterDriver& afterDriver) {
        ::close(pipe_.Read);
        ::setenv("TERM", "xterm-256color", 1);
        // A reply cut between two reads waits this long for its rest, whatever the load.
        ::setenv("ESCDELAY", "1000", 1);
        std::string error;
        std::string report;
        if (auto driver = TTerminalDriver::Open(error))
            scenario(*driver, report);
        else
            report = "cannot open: " + error;
        if (afterDriver)
            afterDriver(report);
        [[maybe_unused]] const ssize_t n = ::write(pipe_.Write, report.data(), report.size());
    }

    TPipe pipe_;  // before terminal_: the child inherits it
    TPtyTerminal terminal_;
};

constexpr winsize kNoPixels{25, 80, 0, 0};

// The driver's side: sends the questions, gathers the keys typed until q, then takes the reply
// as the first picture would.
void AskThenTakeAfterTheKeys(TTerminalDriver& driver, std::string& report) {
    driver.SendQuery(kRequest, AttributesIn, 10000);
    const std::string keys = KeysUntilQ(driver);
    const uint64_t wakeups = driver.Wakeups();
    const std::string reply = driver.TakeReply();
    report = "keys " + keys + "\nwaits " + std::to_string(driver.Wakeups() - wakeups) + "\ncell " +
             CellText(driver.CellPixelSize()) + "\nreply " + Printable(reply);
}

}  // namespace

// Answers that come before the first picture are there for it: split across reads and mixed with
// typed keys, which still arrive as keys. The cell's pixels are asked in the same write.
TEST(TerminalQueries, AnswersBeforeTheFirstPictureAreUsedAndKeysStayKeys) {
    TPtyChild child(kNoPixels, AskThenTakeAfterTheKeys);
    ASSERT_TRUE(child.Started());
    const std::string asked = std::string(kCellQuery) + std::string(kRequest);
    ASSERT_TRUE(child.WaitFor(asked)) << Printable(child.Output());

    child.Send("a");
    const std::string cell(kCellAnswer);
    child.SendSplit(cell + "b", 5);  // ESC [ 6 ; 2 | 0 ; 1 0 t
    const std::string kitty(kKittyOk);
    child.SendSplit(kitty, 6);  // inside the string
    child.SendSplit(std::string(kAttributes) + "q", 4);

    const std::string report = child.Report();
    EXPECT_NE(report.find("keys abq\n"), std::string::npos) << report;
    EXPECT_NE(report.find("waits 0\n"), std::string::npos) << report << ": the reply was whole";
    EXPECT_NE(report.find("cell 10x20\n"), std::string::npos) << report;
    EXPECT_NE(report.find("reply " + Printable(cell + kitty + std::string(kAttributes))),
              std::string::npos)
        << report;
    EXPECT_EQ(CountOf(child.Output(), kRequest), 1u) << "asked once only";
}

// A terminal that never answers: the first picture, opened after the questions' time has run
// out, takes no answer without waiting for one or asking again. Answers coming later still
// never turn into keys, and a late answer about the cell is kept for the next picture.
TEST(TerminalQueries, ASilentTerminalCostsTheFirstPictureNoWait) {
    TPtyChild child(kNoPixels, [](TTerminalDriver& driver, std::string& report) {
        driver.SendQuery(kRequest, AttributesIn, 100);
        TEvent event;
        const bool input = driver.WaitEvent(event, 400);  // the user reaches the first picture
        const uint64_t wakeups = driver.Wakeups();
        const std::string reply = driver.TakeReply();
        report = "input " + std::to_string(input) + "\nwaits " +
                 std::to_string(driver.Wakeups() - wakeups) + "\nreply [" + Printable(reply) +
                 "]\ncell " + CellText(driver.CellPixelSize()) + "\n";
        const unsigned changes = driver.ScreenChanges();
        driver.WriteRaw("{taken}");
        report += "keys " + KeysUntilQ(driver) + "\n";
        report += "late cell " + CellText(driver.CellPixelSize()) + "\n";
        report += "changed " + std::to_string(driver.ScreenChanges() != changes) + "\n";
        report += "late reply [" + Printable(driver.TakeReply()) + "]\n";
    });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitFor("{taken}")) << Printable(child.Output());
    child.Send(std::string(kCellAnswer) + std::string(kKittyOk) + std::string(kAttributes) + "xq");

    const std::string report = child.Report();
    EXPECT_NE(report.find("input 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("waits 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("reply []\n"), std::string::npos) << report;
    EXPECT_NE(report.find("cell 0x0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("keys xq\n"), std::string::npos) << report;
    // The picture shown meanwhile is drawn again at the size the late answer tells.
    EXPECT_NE(report.find("late cell 10x20\n"), std::string::npos) << report;
    EXPECT_NE(report.find("changed 1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("late reply []\n"), std::string::npos) << report;
    EXPECT_EQ(CountOf(child.Output(), kRequest), 1u) << Printable(child.Output());
    EXPECT_EQ(CountOf(child.Output(), kCellQuery), 1u) << Printable(child.Output());
}

// After a resize the cell may have another size: asked again without waiting, the last answer
// serving until the new one comes. A window size with pixels needs no question at all.
TEST(TerminalQueries, TheCellIsAskedAgainAfterAResizeWithoutWaiting) {
    TPtyChild child(kNoPixels, [](TTerminalDriver& driver, std::string& report) {
        driver.SendQuery(kRequest, AttributesIn, 10000);
        report = "first " + std::to_string(driver.TakeReply().empty()) + "\n";
        TEvent event;
        while (!(driver.WaitEvent(event, 10000) && event.What == evCommand &&
                 event.Message.Command == cmScreenResized)) {
        }
        const uint64_t wakeups = driver.Wakeups();
        report += "resized cell " + CellText(driver.CellPixelSize()) + " waits " +
                  std::to_string(driver.Wakeups() - wakeups) + "\n";
        const unsigned changes = driver.ScreenChanges();
        driver.WriteRaw("{resized}");
        while (driver.ScreenChanges() == changes && driver.WaitInput(10000)) {
        }
        report += "answered cell " + CellText(driver.CellPixelSize()) + "\n";
        driver.WriteRaw("{answered}");
        while (!(driver.WaitEvent(event, 10000) && event.What == evCommand &&
                 event.Message.Command == cmScreenResized)) {
        }
        report += "with pixels cell " + CellText(driver.CellPixelSize()) + "\n";
    });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitFor(kRequest)) << Printable(child.Output());
    child.Send(std::string(kCellAnswer) + std::string(kAttributes));
    child.Resize({30, 100, 0, 0});
    ASSERT_TRUE(child.WaitFor("{resized}")) << Printable(child.Output());
    EXPECT_EQ(CountOf(child.Output(), kCellQuery), 2u) << Printable(child.Output());
    child.Send("\x1b[6;24;12t");
    ASSERT_TRUE(child.WaitFor("{answered}")) << Printable(child.Output());
    child.Resize({40, 120, 1200, 800});

    const std::string report = child.Report();
    EXPECT_NE(report.find("first 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("resized cell 10x20 waits 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("answered cell 12x24\n"), std::string::npos) << report;
    EXPECT_NE(report.find("with pixels cell 10x20\n"), std::string::npos) << report;
    EXPECT_EQ(CountOf(child.Output(), kCellQuery), 2u) << "pixels in the size: nothing to ask";
}

TEST(TerminalQueries, AWindowSizeWithPixelsAsksNothingAboutTheCell) {
    TPtyChild child({25, 80, 800, 400}, [](TTerminalDriver& driver, std::string& report) {
        driver.SendQuery(kRequest, AttributesIn, 10000);
        report = "cell " + CellText(driver.CellPixelSize()) + "\n";
        report += "reply " + Printable(driver.TakeReply()) + "\n";
    });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitFor(kRequest)) << Printable(child.Output());
    child.Send(kAttributes);
    const std::string report = child.Report();
    EXPECT_NE(report.find("cell 10x16\n"), std::string::npos) << report;
    EXPECT_NE(report.find("reply " + Printable(kAttributes)), std::string::npos) << report;
    EXPECT_EQ(CountOf(child.Output(), kCellQuery), 0u) << Printable(child.Output());
}

// A terminal still answering when the program ends: the answers are taken by the driver before
// it gives the terminal back, not left for the shell to read as typed text.
TEST(TerminalQueries, AnswersStillOnTheirWayAtTheEndAreNotLeftForTheShell) {
    TPtyChild child(
        kNoPixels,
        [](TTerminalDriver& driver, std::string&) {
            driver.SendQuery(kRequest, AttributesIn, 5000);
        },
        [](std::string& report) {
            // The shell's reading: whatever arrives within a second, byte by byte.
            termios modes{};
            ::tcgetattr(STDIN_FILENO, &modes);
            modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            modes.c_cc[VMIN] = 0;
            modes.c_cc[VTIME] = 0;
            ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
            std::string left;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (std::chrono::steady_clock::now() < end) {
                pollfd pfd{STDIN_FILENO, POLLIN, 0};
                char buffer[256];
                if (::poll(&pfd, 1, 50) > 0) {
                    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                    if (n > 0)
                        left.append(buffer, static_cast<size_t>(n));
                }
            }
            report = "left [" + Printable(left) + "]\n";
        });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitFor(kRequest)) << Printable(child.Output());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a slow terminal
    child.Send(std::string(kCellAnswer) + std::string(kAttributes));
    const std::string report = child.Report();
    EXPECT_NE(report.find("left []\n"), std::string::npos) << report;
}

namespace {

void Write(TScreenBuffer& screen, int y, std::string_view text) {
    for (size_t x = 0; x < text.size(); ++x)
        screen.At(static_cast<int>(x), y) = {static_cast<uint8_t>(text[x]), 0x1F};
}

}  // namespace

// Mode 2026 is asked at start; where the terminal answers that it has it (1 set, 2 reset), every
// screen update comes between its marks, so the terminal shows it whole; a terminal that does
// not know the mode, or says nothing, gets the updates as before.
TEST(TerminalQueries, SynchronizedOutputWhereTheTerminalHasIt) {
    constexpr std::string_view kAsked = "\x1b[?2026$p";
    const struct {
        const char* what;
        std::string answer;
        bool wrapped;
    } cases[] = {
        {"has it, reset", "\x1b[?2026;2$y", true},
        {"has it, set", "\x1b[?2026;1$y", true},
        {"does not know it", "\x1b[?2026;0$y", false},
        {"has it permanently reset", "\x1b[?2026;4$y", false},
        {"answers nothing", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPtyChild child(kNoPixels, [](TTerminalDriver& driver, std::string& report) {
            const std::string keys = KeysUntilQ(driver);
            TScreenBuffer screen(80, 25);
            Write(screen, 3, "{first}");
            driver.Flush(screen, {0, 0}, false);
            driver.Flush(screen, {0, 0}, false);  // nothing changed: nothing sent
            Write(screen, 4, "{second}");
            driver.Flush(screen, {0, 0}, false);
            report = "keys " + keys + "\nsynchronized " +
                     std::to_string(driver.SynchronizedOutput()) + "\n";
        });
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(child.WaitFor(kAsked)) << Printable(child.Output());
        child.Send(c.answer + "q");
        const std::string report = child.Report();
        EXPECT_NE(report.find("keys q\n"), std::string::npos) << report << ": no answer is a key";
        EXPECT_NE(report.find("synchronized " + std::to_string(c.wrapped)), std::string::npos)
            << report;
        const std::string& out = child.Output();
        const size_t first = out.find("{first}");
        const size_t second = out.find("{second}");
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(second, std::string::npos);
        EXPECT_EQ(CountOf(out, "\x1b[?2026h"), c.wrapped ? 2u : 0u) << Printable(out);
        EXPECT_EQ(CountOf(out, "\x1b[?2026l"), c.wrapped ? 2u : 0u) << Printable(out);
        if (c.wrapped) {
            EXPECT_LT(out.rfind("\x1b[?2026h", first), first);
            EXPECT_GT(out.find("\x1b[?2026l", first), first);
            EXPECT_LT(out.find("\x1b[?2026l", first), second) << "one update, one pair";
            EXPECT_LT(out.rfind("\x1b[?2026h", second), second);
        }
    }
}
