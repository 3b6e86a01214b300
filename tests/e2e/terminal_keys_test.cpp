#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vesk_e2e.h"
#include "x_session.h"

// Alt chords in real terminals with their default settings: xterm and mlterm send Alt in the
// eighth bit until told otherwise, kitty sends it as an ESC prefix.

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// A block of cells: columns Left to Right and rows Top to Bottom, the ends excluded.
struct TCells {
    int Left, Top, Right, Bottom;
};

// The rows above the status line, where the hint and the clock change by themselves, and above
// the row next to it, into which mlterm draws a pixel of the line's tall glyphs.
constexpr TCells kAboveStatusLine{0, 0, kColumns, kRows - 2};
constexpr TCells kGeneralMenu{20, 1, 42, 7};
constexpr TCells kDrawingsMenu{0, 1, 26, 9};
// The dialog's part below the General menu.
constexpr TCells kConfigDialog{10, 8, 70, 18};

bool SameCells(const XShot& a, const XShot& b, const TCells& cells) {
    if (a.Width != b.Width || a.Height != b.Height)
        return false;
    const int cellWidth = a.Width / kColumns;
    const int cellHeight = a.Height / kRows;
    const size_t length = static_cast<size_t>((cells.Right - cells.Left) * cellWidth) * 3;
    for (int y = cells.Top * cellHeight; y < cells.Bottom * cellHeight; ++y) {
        const size_t start = (static_cast<size_t>(y) * a.Width + cells.Left * cellWidth) * 3;
        if (std::memcmp(a.Rgb.data() + start, b.Rgb.data() + start, length) != 0)
            return false;
    }
    return true;
}

bool WaitForFile(const std::filesystem::path& path) {
    for (int i = 0; i < 150 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return std::filesystem::exists(path);
}

// What a terminal answers when asked for mode 1036 (Alt as an ESC prefix) before and after it
// is set, and what Alt-O sends each time.
struct TAltFacts {
    const char* Terminal;
    std::string Answer, Alt, AnswerOnceSet, AltOnceSet;
};

const TAltFacts* AltFactsOf(const XTerminal& terminal) {
    static const TAltFacts facts[] = {
        {"xterm", "\x1b[?1036;2$y", "\xC3\xAF", "\x1b[?1036;1$y", "\x1bo"},
        {"mlterm", "\x1b[?1036;2$y", "\xC3\xAF", "\x1b[?1036;1$y", "\x1bo"},
        // It does not know the mode and always sends the prefix.
        {"kitty", "\x1b[?1036;0$y", "\x1bo", "\x1b[?1036;0$y", "\x1bo"},
    };
    for (const TAltFacts& f : facts)
        if (terminal.Name == std::string(f.Terminal))
            return &f;
    return nullptr;
}

std::string TerminalName(const ::testing::TestParamInfo<const XTerminal*>& info) {
    return info.param->Name;
}

class RealTerminal : public ::testing::TestWithParam<const XTerminal*> {
  protected:
    void SetUp() override {
        if (!HaveX())
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        if (!HaveTerminal(Terminal()))
            GTEST_SKIP() << Terminal().Name << " is not installed";
        ASSERT_TRUE(display_.Running()) << "Xvfb did not start";
    }

    const XTerminal& Terminal() const { return *GetParam(); }

    // command in the terminal, in dir_, which is also its home: no configuration of the user's.
    std::unique_ptr<TerminalWindow> Start(const std::string& command,
                                          const std::vector<std::string>& environment = {}) {
        const std::string dir = dir_.Path().string();
        std::vector<std::string> env = {"LC_ALL=C.UTF-8"};
        env.insert(env.end(), environment.begin(), environment.end());
        auto window = std::make_unique<TerminalWindow>(
            display_, Terminal(), dir_.Path(), std::vector<std::string>{},
            "cd '" + dir + "' && " + command, env, Log());
        EXPECT_TRUE(window->Found()) << "no " << Terminal().Name << " window: " << TerminalLog();
        return window;
    }

    // vesk's first screen, drawn whole.
    static bool ScreenCame(const TerminalWindow& vesk, XShot& home) {
        XShot before;
        const auto cameAndSteady = [&before](const XShot& s) {
            const bool steady = SameCells(s, before, kAboveStatusLine);
            before = s;
            return DistinctColours(s) >= 4 && steady;
        };
        return vesk.WaitFor(cameAndSteady, home);
    }

    std::filesystem::path Log() const { return dir_.Path() / "terminal.log"; }
    std::string TerminalLog() const { return dir_.Read("terminal.log").value_or(""); }

    TTempDir dir_;
    XDisplay display_;
};

// The terminal facts the reading of keys rests on.
TEST_P(RealTerminal, SaysHowItSendsAlt) {
    const TAltFacts* facts = AltFactsOf(Terminal());
    ASSERT_NE(facts, nullptr);
    // Every answer is 11 bytes and each Alt-O 2; "ready" says when the key may be pressed.
    auto window = Start(
        "stty raw -echo; "
        "printf '\\033[?1036$p'; head -c 11 > answer; : > ready; head -c 2 > alt; "
        "printf '\\033[?1036h\\033[?1036$p'; head -c 11 > set-answer; : > set-ready; "
        "head -c 2 > set-alt; stty sane; : > done");
    ASSERT_TRUE(window->Found());
    ASSERT_TRUE(WaitForFile(dir_.Path() / "ready")) << "no answer to the first question";
    window->Key("alt+o");
    ASSERT_TRUE(WaitForFile(dir_.Path() / "set-ready")) << "no answer once the mode was set";
    window->Key("alt+o");
    ASSERT_TRUE(WaitForFile(dir_.Path() / "done"));
    EXPECT_EQ(dir_.Read("answer"), facts->Answer);
    EXPECT_EQ(dir_.Read("alt"), facts->Alt);
    EXPECT_EQ(dir_.Read("set-answer"), facts->AnswerOnceSet);
    EXPECT_EQ(dir_.Read("set-alt"), facts->AltOnceSet);
}

// Alt-G opens General, Alt-P moves to the Program field of the dialog and Alt-O presses OK,
// neither typing a character into a field, Alt-Left neither cancels it; Alt-D opens Drawings
// and Alt-X ends the program.
// Each step waits for the screen to show it acted. Once it has ended, the terminal sends Alt as
// it did before.
TEST_P(RealTerminal, AltKeysReachVeskAndNeverTypeIntoAField) {
    const TAltFacts* facts = AltFactsOf(Terminal());
    ASSERT_NE(facts, nullptr);
    auto vesk = Start(std::string(VESK_BINARY) +
                          "; echo $? > ended; stty raw -echo; printf '\\033[?1036$p'; "
                          "head -c 11 > answer; mv answer mode-after",
                      {"VESK_GRAPHICS=none"});
    ASSERT_TRUE(vesk->Found());
    XShot home;
    ASSERT_TRUE(ScreenCame(*vesk, home)) << "vesk's screen never came";
    const auto differs = [&home](const TCells& cells) {
        return [&home, cells](const XShot& s) { return !SameCells(s, home, cells); };
    };
    const auto backHome = [&home](const XShot& s) { return SameCells(s, home, kAboveStatusLine); };
    XShot shot;

    vesk->Key("alt+g");
    ASSERT_TRUE(vesk->WaitFor(differs(kGeneralMenu), shot)) << "Alt-G did not open General";
    vesk->Key("c");
    ASSERT_TRUE(vesk->WaitFor(differs(kConfigDialog), shot)) << "the dialog did not open";
    vesk->Type("*.dxf");
    vesk->Key("alt+p");
    vesk->Type("cad");
    // mlterm sends it as ESC and its own sequence, ESC ESC [ 1 ; 3 D: no Esc that cancels.
    vesk->Key("alt+Left");
    vesk->Key("alt+o");
    ASSERT_TRUE(vesk->WaitFor(backHome, shot)) << "Alt-O did not close the dialog";

    vesk->Key("alt+d");
    ASSERT_TRUE(vesk->WaitFor(differs(kDrawingsMenu), shot)) << "Alt-D did not open Drawings";
    // The first Esc closes the menu, the second leaves the menu bar.
    vesk->Key("Escape");
    ASSERT_TRUE(
        vesk->WaitFor([&home](const XShot& s) { return SameCells(s, home, kDrawingsMenu); }, shot))
        << "Esc did not close the menu";
    vesk->Key("Escape");
    ASSERT_TRUE(vesk->WaitFor(backHome, shot)) << "Esc did not leave the menu bar";
    vesk->Key("alt+x");
    ASSERT_TRUE(WaitForFile(dir_.Path() / "ended")) << "Alt-X did not end the program";
    EXPECT_EQ(dir_.Read("ended"), "0\n");
    ASSERT_TRUE(WaitForFile(dir_.Path() / "mode-after")) << "no answer once the program ended";
    EXPECT_EQ(dir_.Read("mode-after"), facts->Answer) << "Alt is not sent as it was before";

    // The file type and the program, each with its length byte: exactly what was typed.
    const std::string settings = dir_.Read("vesk.cfg").value_or("");
    EXPECT_NE(settings.find("\x05*.DXF\x03"
                            "cad"),
              std::string::npos)
        << "the settings are not what was typed";
}

// A program started with Launch has the terminal as it was before vesk, Alt as the user had it,
// and once vesk is back Alt works there again.
TEST_P(RealTerminal, ALaunchedProgramHasTheTerminalsOwnAlt) {
    const TAltFacts* facts = AltFactsOf(Terminal());
    ASSERT_NE(facts, nullptr);
    WriteFile(dir_.Path() / "vesk.cfg", SettingsWithProgram("c:\\probe.sh"));
    WriteFile(dir_.Path() / "probe.sh",
              "#!/bin/sh\n"
              "stty raw -echo; printf '\\033[?1036$p'; head -c 11 > answer; stty sane\n"
              "mv answer launched-mode\n");
    std::filesystem::permissions(dir_.Path() / "probe.sh", std::filesystem::perms::owner_all);
    auto vesk = Start(std::string(VESK_BINARY) + "; echo $? > ended", {"VESK_GRAPHICS=none"});
    ASSERT_TRUE(vesk->Found());
    XShot home;
    ASSERT_TRUE(ScreenCame(*vesk, home)) << "vesk's screen never came";
    XShot shot;
    vesk->Key("alt+g");
    ASSERT_TRUE(
        vesk->WaitFor([&home](const XShot& s) { return !SameCells(s, home, kGeneralMenu); }, shot))
        << "Alt-G did not open General";
    vesk->Key("l");
    ASSERT_TRUE(WaitForFile(dir_.Path() / "launched-mode")) << "the program did not run";
    EXPECT_EQ(dir_.Read("launched-mode"), facts->Answer) << "the program has vesk's Alt";
    ASSERT_TRUE(vesk->WaitFor(
        [&home](const XShot& s) { return SameCells(s, home, kAboveStatusLine); }, shot))
        << "vesk's screen did not come back";
    vesk->Key("alt+x");
    ASSERT_TRUE(WaitForFile(dir_.Path() / "ended")) << "Alt-X did not end the program once back";
    EXPECT_EQ(dir_.Read("ended"), "0\n");
}

// What vesk --terminal finds in each terminal at its default settings, the report written to a
// file while the questions go to the terminal.
TEST_P(RealTerminal, TheTerminalReportTellsWhatItFound) {
    const struct {
        const char* terminal;
        std::vector<std::string> lines;
    } expected[] = {
        {"xterm",
         {"Colours: direct (the terminal is xterm (XTERM_VERSION))",
          "Graphics: none (auto: neither kitty graphics nor sixel in the answers)",
          "Alt arrives as: an ESC prefix (mode 1036 answered 1 (set))",
          "Synchronized output: off (mode 2026 answered 0 (not known to the terminal))"}},
        {"mlterm",
         {"Colours: direct (the terminal is mlterm (MLTERM))",
          "Graphics: sixel (auto: the device attributes hold 4)",
          "Alt arrives as: an ESC prefix (mode 1036 answered 1 (set))",
          "Synchronized output: off (mode 2026 answered 0 (not known to the terminal))"}},
        {"kitty",
         {"Colours: direct (COLORTERM=truecolor)",
          "Graphics: kitty (auto: the terminal answered the kitty graphics query)",
          "Synchronized output: on (mode 2026 answered 2 (reset))"}},
    };
    auto window =
        Start(std::string(VESK_BINARY) + " --terminal > report; mv report report.txt; sleep 30");
    ASSERT_TRUE(window->Found());
    ASSERT_TRUE(WaitForFile(dir_.Path() / "report.txt")) << "no report";
    const std::string report = dir_.Read("report.txt").value_or("");
    for (const auto& e : expected) {
        if (Terminal().Name != std::string(e.terminal))
            continue;
        for (const std::string& line : e.lines)
            EXPECT_NE(report.find(line + "\n"), std::string::npos) << line << "\n" << report;
    }
    EXPECT_NE(report.find("Cell: "), std::string::npos) << report;
}

// vesk --terminal inside tmux inside each terminal: with allow-passthrough on, the terminal
// outside tmux answers through it and its graphics are chosen; with it off, nothing of it comes
// and the pictures are symbols.
TEST_P(RealTerminal, TheTerminalReportInsideTmuxTellsThePassthroughAndTheTerminalOutside) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    const struct {
        const char* terminal;
        const char* outside;
        const char* graphics;
    } expected[] = {
        {"xterm", "Outside tmux: XTerm(379), neither kitty graphics nor sixel",
         "Graphics: text (auto inside tmux, which passes sequences through to the terminal "
         "outside it, with neither kitty graphics nor sixel: symbols)"},
        {"mlterm", ", sixel\n",
         "Graphics: sixel through tmux (auto inside tmux, which passes sequences through to the "
         "terminal outside it: sixel there)"},
        {"kitty",
         "Outside tmux: kitty(0.26.5), kitty graphics, without Unicode placeholders (kitty 0.28 "
         "has them)",
         "Graphics: kitty through tmux (auto inside tmux, which passes sequences through to the "
         "terminal outside it: kitty there)"},
    };
    const std::string socket = (dir_.Path() / "tmux.socket").string();
    for (const bool passthrough : {true, false}) {
        SCOPED_TRACE(passthrough ? "allow-passthrough on" : "allow-passthrough off");
        const std::string name = passthrough ? "on" : "off";
        dir_.Write(name + ".conf", passthrough ? "set -g allow-passthrough on\n" : "");
        dir_.Write(name + ".sh", std::string(VESK_BINARY) + " --terminal > " + name + "; mv " +
                                     name + " " + name + ".txt; sleep 30\n");
        auto window =
            Start("tmux -S '" + socket + "' -f " + name + ".conf new-session 'sh " + name + ".sh'");
        ASSERT_TRUE(window->Found());
        const bool reported = WaitForFile(dir_.Path() / (name + ".txt"));
        window.reset();
        std::system(("tmux -S '" + socket + "' kill-server 2>/dev/null").c_str());
        ASSERT_TRUE(reported) << "no report";
        const std::string report = dir_.Read(name + ".txt").value_or("");
        EXPECT_NE(report.find("\ntmux: yes (TMUX="), std::string::npos) << report;
        if (!passthrough) {
            for (const char* line :
                 {"Passthrough: off, or the terminal outside tmux does not answer: none of its "
                  "answers came through (tmux's allow-passthrough option)\n",
                  "Outside tmux: no answer\n",
                  "Graphics: text (auto inside tmux, which passed on no answer of the terminal "
                  "outside it (allow-passthrough off, or that terminal did not answer): "
                  "symbols)\n"})
                EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
            continue;
        }
        EXPECT_NE(report.find("Passthrough: on: the terminal outside tmux answered through it\n"),
                  std::string::npos)
            << report;
        for (const auto& e : expected) {
            if (Terminal().Name != std::string(e.terminal))
                continue;
            for (const char* line : {e.outside, e.graphics})
                EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(XTerminals, RealTerminal, ::testing::Values(&Xterm(), &Mlterm(), &Kitty()),
                         TerminalName);

}  // namespace
