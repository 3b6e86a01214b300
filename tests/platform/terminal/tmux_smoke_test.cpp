// Runs the smoke program under the real driver inside tmux, types at it and reads the pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace {

std::string Run(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HaveTmux() {
    return Run("tmux -V 2>/dev/null").rfind("tmux", 0) == 0;
}

// A private tmux server with one 80 x 25 shell, gone with the object.
class TTmux {
  public:
    TTmux() {
        static int counter = 0;
        socket_ = "vesk-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        Tmux("new-session -d -x 80 -y 25 -s main " + Quote("env PS1='$ ' sh"));
        WaitFor("$");
    }
    ~TTmux() { Tmux("kill-server"); }

    std::string Tmux(const std::string& args) const {
        return Run("LC_ALL=C.UTF-8 tmux -u -f /dev/null -L " + socket_ + " " + args + " 2>&1");
    }
    void Type(const std::string& literal) const { Tmux("send-keys -t main -l " + Quote(literal)); }
    void Keys(const std::string& names) const { Tmux("send-keys -t main " + names); }
    std::string Pane() const { return Tmux("capture-pane -p -t main"); }

    // Waits until the pane shows text; false after a generous time.
    bool WaitFor(const std::string& text) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < end) {
            if (Pane().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Starts the smoke program from the shell, noting the terminal's settings before and after
    // and its exit status.
    void StartSmoke(const std::string& options = "", const std::string& environment = "") const {
        const std::string d = dir_.Path().string();
        Type("cd " + Quote(d) + " && stty -a > before; " + environment + " " +
             Quote(TERMINAL_SMOKE_PATH) + " pid " + options +
             "; echo \"EX\"\"IT=$?\"; stty -a > after");
        Keys("Enter");
    }
    // The smoke program alone as the shell's foreground job.
    void StartSmokeAlone() const {
        Type("cd " + Quote(dir_.Path().string()) + " && stty -a > before");
        Keys("Enter");
        Type(Quote(TERMINAL_SMOKE_PATH) + " pid");
        Keys("Enter");
    }
    // Everything the pane's programs write from now on is kept for Output.
    void RecordOutput() const {
        Tmux("pipe-pane -o -t main " + Quote("cat > " + Quote((dir_.Path() / "output").string())));
    }
    std::string Output() const { return ReadFile(dir_.Path() / "output"); }
    int SmokePid() const { return std::atoi(ReadFile(dir_.Path() / "pid").c_str()); }
    // The settings the shell saw, without the window size (a test may change it).
    std::string Settings(const char* name) const {
        const std::string text = ReadFile(dir_.Path() / name);
        return text.substr(std::min(text.find('\n'), text.size()));
    }
    std::string Before() const { return Settings("before"); }
    std::string After() const { return Settings("after"); }
    bool WaitForSettings() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (!After().empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    std::string socket_;
    TTempDir dir_{"vesk-terminal"};
};

class TerminalSmoke : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
    }

    // The program has ended with status, and the shell has its terminal back as it was.
    // An empty status means any failure.
    void ExpectTerminalGivenBack(const TTmux& tmux, const std::string& status) {
        ASSERT_TRUE(tmux.WaitFor("EXIT=" + status)) << tmux.Pane();
        if (status.empty()) {
            EXPECT_EQ(tmux.Pane().find("EXIT=0"), std::string::npos) << tmux.Pane();
        }
        ASSERT_TRUE(tmux.WaitForSettings());
        EXPECT_EQ(tmux.After(), tmux.Before());
        const std::string pane = tmux.Pane();
        EXPECT_EQ(pane.find("VESK terminal smoke"), std::string::npos) << pane;
        // The prompt comes back after the program's status (the pane drops trailing blanks).
        EXPECT_NE(pane.find("\n$", pane.find("EXIT=")), std::string::npos) << pane;
    }
};

}  // namespace

TEST_F(TerminalSmoke, DrawsDecodesAndEndsWithAltX) {
    TTmux tmux;
    tmux.StartSmoke();
    ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
    const std::string pane = tmux.Pane();
    for (const char* glyph : {"\xE2\x95\x94", "\xE2\x95\x90", "\xE2\x95\x9D", "\xE2\x96\x93",
                              "\xE2\x86\x91\xE2\x86\x93", "\xC2\xB1", "\xE2\x98\xBA"})
        EXPECT_NE(pane.find(glyph), std::string::npos) << glyph << "\n" << pane;

    tmux.Keys("F2");
    EXPECT_TRUE(tmux.WaitFor("Last: Key 3C00")) << tmux.Pane();
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitFor("Last: Key 011B")) << tmux.Pane();
    tmux.Keys("M-f");
    EXPECT_TRUE(tmux.WaitFor("Last: Key 2100")) << tmux.Pane();
    tmux.Type("\xC3\xBC");  // u umlaut, CP437 0x81
    EXPECT_TRUE(tmux.WaitFor("Last: Key 0081")) << tmux.Pane();
    tmux.Type("\x1b[<2;5;3M");
    EXPECT_TRUE(tmux.WaitFor("Last: Down 4,2 2")) << tmux.Pane();

    tmux.Tmux("resize-window -t main -x 60 -y 20");
    EXPECT_TRUE(tmux.WaitFor("Size 60x20")) << tmux.Pane();

    tmux.Keys("M-x");
    ExpectTerminalGivenBack(tmux, "0");
}

// Keys as tmux sends them to a program in its panes.
TEST_F(TerminalSmoke, KeysArriveAsPcCodes) {
    const struct {
        const char* name;
        const char* code;
    } keys[] = {
        {"F1", "3B00"},     {"F10", "4400"},     {"Up", "4800"},    {"Home", "4700"},
        {"End", "4F00"},    {"PPage", "4900"},   {"NPage", "5100"}, {"IC", "5200"},
        {"DC", "5300"},     {"Left", "4B00"},    {"BTab", "0F00"},  {"Tab", "0F09"},
        {"BSpace", "0E08"}, {"Enter", "1C0D"},   {"C-a", "1E01"},   {"M-1", "7800"},
        {"S-Up", "4800"},   {"C-Right", "7400"}, {"a", "1E61"},
    };
    TTmux tmux;
    tmux.StartSmoke();
    ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
    for (const auto& key : keys) {
        tmux.Keys(key.name);
        EXPECT_TRUE(tmux.WaitFor(std::string("Last: Key ") + key.code)) << key.name << "\n"
                                                                        << tmux.Pane();
    }
    tmux.Keys("M-x");
    ExpectTerminalGivenBack(tmux, "0");
}

// Answers to questions are read with keys typed meanwhile kept, and peeking takes no key.
TEST_F(TerminalSmoke, QueriesKeepTypedKeys) {
    TTmux tmux;
    tmux.StartSmoke();
    ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
    tmux.Keys("F3 x");
    EXPECT_TRUE(tmux.WaitFor("Reply ESC[?")) << tmux.Pane();
    EXPECT_TRUE(tmux.WaitFor("Last: Key 2D78")) << tmux.Pane();
    tmux.Keys("F5 y");
    EXPECT_TRUE(tmux.WaitFor("Pending yes")) << tmux.Pane();
    EXPECT_TRUE(tmux.WaitFor("Last: Key 1579")) << tmux.Pane();
    tmux.Keys("F4");
    EXPECT_TRUE(tmux.WaitFor("Cell ")) << tmux.Pane();
    tmux.Keys("M-x");
    ExpectTerminalGivenBack(tmux, "0");
}

TEST_F(TerminalSmoke, SignalGivesTheTerminalBack) {
    TTmux tmux;
    tmux.StartSmoke();
    ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
    ASSERT_GT(tmux.SmokePid(), 0);
    ::kill(tmux.SmokePid(), SIGTERM);
    ExpectTerminalGivenBack(tmux, std::to_string(128 + SIGTERM));
}

TEST_F(TerminalSmoke, CrashGivesTheTerminalBack) {
    // Under the sanitizers a fault ends with their report and status, so any failure will do.
    const struct {
        const char* how;
        std::string status;
    } crashes[] = {{"abort", std::to_string(128 + SIGABRT)}, {"fault", ""}};
    for (const auto& crash : crashes) {
        SCOPED_TRACE(crash.how);
        TTmux tmux;
        tmux.StartSmoke(std::string("--crash=") + crash.how);
        ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
        tmux.Keys("F9");
        ExpectTerminalGivenBack(tmux, crash.status);
    }
}

TEST_F(TerminalSmoke, HandsTheTerminalToAnotherProgramAndBack) {
    TTmux tmux;
    tmux.StartSmoke();
    ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
    tmux.Keys("F6");
    ASSERT_TRUE(tmux.WaitFor("Handed back 0")) << tmux.Pane();
    EXPECT_EQ(tmux.Settings("handed"), tmux.Before());
    tmux.Keys("F2");
    EXPECT_TRUE(tmux.WaitFor("Last: Key 3C00")) << tmux.Pane();
    tmux.Keys("M-x");
    ExpectTerminalGivenBack(tmux, "0");
}

// Stopped by kill -TSTP or by the suspend key in raw mode, the shell's job stops with the
// terminal exactly as the shell had it, and fg brings the program back to its own modes,
// answering keys; interrupt and quit still come as keys.
TEST_F(TerminalSmoke, StopAndContinue) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl-Z" : "kill -TSTP");
        TTmux tmux;
        tmux.StartSmokeAlone();
        ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
        ASSERT_GT(tmux.SmokePid(), 0);
        if (byKey)
            tmux.Keys("C-z");
        else
            ::kill(tmux.SmokePid(), SIGTSTP);
        ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Pane();
        tmux.Type("stty -a > stopped; fg; echo \"EX\"\"IT=$?\"; stty -a > after");
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
        tmux.Keys("F2");
        EXPECT_TRUE(tmux.WaitFor("Last: Key 3C00")) << tmux.Pane();
        tmux.Keys("C-c");
        EXPECT_TRUE(tmux.WaitFor("Last: Key 2E03")) << tmux.Pane();
        tmux.Keys("M-x");
        ExpectTerminalGivenBack(tmux, "0");
        EXPECT_EQ(tmux.Settings("stopped"), tmux.Before());
    }
}

// Started with the stop ignored (a supervisor that wants no stop), Ctrl-Z does nothing.
TEST_F(TerminalSmoke, AnIgnoredStopStaysIgnored) {
    TTmux tmux;
    tmux.StartSmoke("", "trap '' TSTP;");
    ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
    tmux.Keys("C-z");
    tmux.Keys("F2");
    EXPECT_TRUE(tmux.WaitFor("Last: Key 3C00")) << tmux.Pane();
    EXPECT_EQ(tmux.Pane().find("Stopped"), std::string::npos) << tmux.Pane();
    tmux.Keys("M-x");
    ExpectTerminalGivenBack(tmux, "0");
}

// A picture's wait for its key follows a resize and sleeps between seconds, where a poll every
// few milliseconds would wake hundreds of times.
TEST_F(TerminalSmoke, AKeyWaitFollowsResizesAndSleeps) {
    TTmux tmux;
    tmux.StartSmoke();
    ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
    tmux.Keys("F7");
    ASSERT_TRUE(tmux.WaitFor("Waiting 80x25")) << tmux.Pane();
    tmux.Tmux("resize-window -t main -x 70 -y 20");
    EXPECT_TRUE(tmux.WaitFor("Waiting 70x20")) << tmux.Pane();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string pane = tmux.Pane();
    const size_t at = pane.find("wakeups ");
    ASSERT_NE(at, std::string::npos) << pane;
    EXPECT_LT(std::atoi(pane.c_str() + at + 8), 12) << pane;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitFor("Waited")) << tmux.Pane();
    EXPECT_TRUE(tmux.WaitFor("Last: Key 1071")) << tmux.Pane();
    tmux.Keys("M-x");
    ExpectTerminalGivenBack(tmux, "0");
}

// Where the locale has no box or shade characters the terminal's line-drawing set draws them,
// and what neither has becomes an ASCII stand-in: never UTF-8 bytes it would show as garbage.
TEST_F(TerminalSmoke, ALocaleWithoutUtf8GetsLineDrawing) {
    TTmux tmux;
    tmux.RecordOutput();
    tmux.StartSmoke("", "LC_ALL=C");
    ASSERT_TRUE(tmux.WaitFor("VESK terminal smoke")) << tmux.Pane();
    const std::string pane = tmux.Pane();
    // The pane keeps line-drawing cells as the VT100 letters that stand for them.
    EXPECT_NE(pane.find("lqqqq"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Shades aaa arrows -. plus-minus g face ?"), std::string::npos) << pane;
    tmux.Keys("M-x");
    ExpectTerminalGivenBack(tmux, "0");
    const std::string sent = tmux.Output();
    // However the pane's terminfo entry switches sets (tmux's own uses SO and SI).
    EXPECT_NE(sent.find("lqqqq"), std::string::npos);
    EXPECT_NE(sent.find("aaa"), std::string::npos);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](char c) { return c & 0x80; }), 0);
}

TEST_F(TerminalSmoke, ATerminalThatCannotPlaceItsCursorIsRefused) {
    TTmux tmux;
    tmux.StartSmoke("", "TERM=dumb");
    ASSERT_TRUE(tmux.WaitFor("EXIT=2")) << tmux.Pane();
    EXPECT_NE(tmux.Pane().find("(TERM=dumb) cannot move its cursor"), std::string::npos)
        << tmux.Pane();
}
