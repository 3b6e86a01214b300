// The built vesk's command line: --help and --version without any terminal, a wrong argument
// told, and --terminal's report on a pseudo-terminal whose other end is the test, answering as a
// terminal would or keeping silent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "text/printable.h"

namespace {

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs vesk with the arguments through sh, its standard input /dev/null and its output pipes,
// in a session of its own: no terminal anywhere, not even /dev/tty.
TRun RunWithoutTerminal(const std::string& environment, const std::string& arguments) {
    TTempDir dir("vesk-command-line");
    const std::string out = (dir.Path() / "out").string();
    const std::string err = (dir.Path() / "err").string();
    const std::string command = "cd '" + dir.Path().string() + "' && env " + environment +
                                " setsid -w " VESK_BINARY " " + arguments + " < /dev/null > '" +
                                out + "' 2> '" + err + "'";
    TRun run;
    const int status = std::system(command.c_str());
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = dir.Read("out").value_or("");
    run.Err = dir.Read("err").value_or("");
    return run;
}

bool Has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CommandLine, HelpAndVersionNeedNoTerminal) {
    for (const char* environment : {"TERM=xterm-256color", "-u TERM", "TERM=dumb"}) {
        SCOPED_TRACE(environment);
        for (const char* help : {"--help", "-h"}) {
            const TRun run = RunWithoutTerminal(environment, help);
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_TRUE(run.Out.starts_with("Usage: vesk")) << run.Out;
            EXPECT_TRUE(Has(run.Out, "--terminal")) << run.Out;
            EXPECT_EQ(run.Err, "");
        }
        const TRun version = RunWithoutTerminal(environment, "--version");
        EXPECT_EQ(version.Status, 0) << version.Err;
        EXPECT_EQ(version.Out, "VESK V1.2 - CAD drawing catalogue\n");
        EXPECT_EQ(version.Err, "");
    }
    // Help wins, whatever else is asked.
    EXPECT_TRUE(RunWithoutTerminal("", "--version --help").Out.starts_with("Usage: vesk"));
}

TEST(CommandLine, AnythingElseIsToldWithTheUsage) {
    const struct {
        const char* arguments;
        const char* told;
    } cases[] = {
        {"--frobnicate", "vesk: unknown option '--frobnicate'\n"},
        {"-x", "vesk: unknown option '-x'\n"},
        {"--help=me", "vesk: unknown option '--help=me'\n"},
        {"drawings", "vesk: unexpected argument 'drawings'\n"},
        {"--help drawings", "vesk: unexpected argument 'drawings'\n"},
    };
    for (const auto& c : cases) {
        const TRun run = RunWithoutTerminal("TERM=xterm-256color", c.arguments);
        EXPECT_EQ(run.Status, 2) << c.arguments;
        EXPECT_TRUE(run.Err.starts_with(c.told)) << run.Err;
        EXPECT_TRUE(Has(run.Err, "Usage: vesk")) << run.Err;
        EXPECT_EQ(run.Out, "") << c.arguments;
    }
}

// With no terminal at all the report still tells the environment and what it chose from it.
TEST(CommandLine, TheTerminalReportWithoutATerminalTellsTheEnvironment) {
    const TRun run = RunWithoutTerminal(
        "TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8 LC_ALL= LC_CTYPE= "
        "VESK_GRAPHICS=sixel",
        "--terminal");
    EXPECT_EQ(run.Status, 0) << run.Err;
    for (const std::string_view line :
         {"TERM: xterm-256color\n", "COLORTERM: truecolor\n",
          "Locale: C.UTF-8, character set UTF-8 [LC_ALL unset, LC_CTYPE unset, LANG=C.UTF-8]\n",
          "Colours: direct (COLORTERM=truecolor)\n", "Graphics: sixel (VESK_GRAPHICS=sixel)\n",
          "Terminal: none", "Start-up answers: none: nothing was asked\n"})
        EXPECT_TRUE(Has(run.Out, line)) << line << "\n" << run.Out;
    const TRun dumb = RunWithoutTerminal("TERM=dumb", "--terminal");
    EXPECT_EQ(dumb.Status, 0) << dumb.Err;
    EXPECT_TRUE(Has(dumb.Out, "Colours: none (TERM=dumb has no colours)")) << dumb.Out;
}

namespace {

// vesk --terminal on a pseudo-terminal; its report goes to the terminal, or to a file when
// given one (the questions then go to /dev/tty, the same terminal).
class TPtyReport : public TPtyTerminal {
  public:
    TPtyReport(const std::vector<std::string>& environment, const std::string& reportFile = {})
        : TPtyTerminal({25, 80, 0, 0}, [&] { Exec(environment, reportFile); }) {}

  private:
    static void Exec(const std::vector<std::string>& environment, const std::string& reportFile) {
        if (!reportFile.empty()) {
            const int file = ::open(reportFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0)
                ::_exit(126);
        }
        std::vector<const char*> envp;
        for (const std::string& assignment : environment)
            envp.push_back(assignment.c_str());
        envp.push_back(nullptr);
        const char* argv[] = {VESK_BINARY, "--terminal", nullptr};
        ::execve(argv[0], const_cast<char**>(argv), const_cast<char**>(envp.data()));
        ::_exit(127);
    }
};

const std::vector<std::string> kXtermEnvironment = {"TERM=xterm", "XTERM_VERSION=XTerm(379)",
                                                    "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};

// What xterm -ti vt340 answers: Alt's mode set, synchronized output unknown to it, the cell,
// the sixel limit, the attributes with sixel.
constexpr std::string_view kVt340Answers =
    "\x1b[?1036;1$y\x1b[?2026;0$y\x1b[6;16;8t\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6c";

}  // namespace

TEST(CommandLine, TheTerminalReportTellsEachAnswer) {
    TPtyReport vesk(kXtermEnvironment);
    ASSERT_TRUE(vesk.Started());
    ASSERT_TRUE(vesk.WaitFor("\x1b[c")) << Printable(vesk.Output());
    vesk.Send(kVt340Answers);
    EXPECT_EQ(vesk.WaitForEnd(), 0);
    const std::string& out = vesk.Output();
    for (const std::string_view line : {
             "Colours: direct (the terminal is xterm (XTERM_VERSION))",
             "Graphics: sixel (auto: the device attributes hold 4)",
             "Sixel limit: 1000 x 1000 (answered)",
             "Window: 80 x 25 cells, no pixels in the window size",
             "Cell: 8 x 16 pixels (answered)",
             "Alt arrives as: an ESC prefix (mode 1036 answered 1 (set))",
             "Synchronized output: off (mode 2026 answered 0 (not known to the terminal))",
             "ESC[16t (the cell's pixels): answered ESC[6;16;8t",
             "(kitty graphics): no answer",
             "ESC[?2;4;0S (the sixel limit): answered ESC[?2;0;1000;1000S",
             "ESC[c (device attributes): answered ESC[?63;1;2;4;6c",
         })
        EXPECT_TRUE(Has(out, line)) << line << "\n" << Printable(out);
    // The report comes after the terminal is given back, not on the alternate screen.
    EXPECT_GT(out.find("Start-up answers"), out.rfind("\x1b[?1049l")) << Printable(out);
}

// A terminal that answers nothing costs the report half a second and is told as such; a
// terminal with synchronized output and kitty graphics is told so. The report may go to a file.
TEST(CommandLine, TheTerminalReportOfASilentAndOfAKittyTerminal) {
    {
        TPtyReport vesk(kXtermEnvironment);
        ASSERT_TRUE(vesk.Started());
        EXPECT_EQ(vesk.WaitForEnd(), 0);
        for (const std::string_view line : {
                 "Graphics: none (auto: no answer in time)",
                 "Alt arrives as: an eight-bit character, read as the chord (mode 1036 no answer)",
                 "Synchronized output: off (mode 2026 no answer)",
                 "ESC[c (device attributes): no answer",
                 "everything that came: nothing",
             })
            EXPECT_TRUE(Has(vesk.Output(), line)) << line << "\n" << Printable(vesk.Output());
    }
    TTempDir dir("vesk-report");
    const std::string file = (dir.Path() / "report").string();
    std::vector<std::string> kitty = {"TERM=xterm-kitty", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
    TPtyReport vesk(kitty, file);
    ASSERT_TRUE(vesk.Started());
    ASSERT_TRUE(vesk.WaitFor("\x1b[c")) << Printable(vesk.Output());
    vesk.Send("\x1b[?1036;0$y\x1b[?2026;2$y\x1b[6;20;10t\x1b_Gi=31;OK\x1b\\\x1b[?62;c");
    EXPECT_EQ(vesk.WaitForEnd(), 0);
    const std::string report = dir.Read("report").value_or("");
    for (const std::string_view line : {
             "Graphics: kitty (auto: the terminal answered the kitty graphics query)",
             "Synchronized output: on (mode 2026 answered 2 (reset))",
             "Cell: 10 x 20 pixels (answered)",
             "(kitty graphics): answered ESC_Gi=31;OKESC\\",
         })
        EXPECT_TRUE(Has(report, line)) << line << "\n" << report;
    EXPECT_FALSE(Has(vesk.Output(), "Start-up answers")) << "the report went to the file";
}

// Where no picture question is asked (VESK_GRAPHICS=none) the device attributes alone bound the
// driver's own; inside tmux the report tells what the terminal outside it answered through tmux.
TEST(CommandLine, TheTerminalReportWithoutPictureQuestionsAndThroughTmux) {
    {
        std::vector<std::string> none = kXtermEnvironment;
        none.push_back("VESK_GRAPHICS=none");
        TPtyReport vesk(none);
        ASSERT_TRUE(vesk.Started());
        ASSERT_TRUE(vesk.WaitFor("\x1b[c")) << Printable(vesk.Output());
        EXPECT_EQ(vesk.Output().find("\x1b_G"), std::string::npos) << "kitty was asked";
        vesk.Send("\x1b[?1036;1$y\x1b[?2026;0$y\x1b[6;16;8t\x1b[?63;1;2;4;6c");
        EXPECT_EQ(vesk.WaitForEnd(), 0);
        for (const std::string_view line : {
                 "Graphics: none (VESK_GRAPHICS=none)",
                 "Sixel limit: not asked",
                 "Alt arrives as: an ESC prefix (mode 1036 answered 1 (set))",
                 "graphics questions (kitty, sixel): not asked: VESK_GRAPHICS=none",
                 "ESC[c (device attributes): answered ESC[?63;1;2;4;6c",
             })
            EXPECT_TRUE(Has(vesk.Output(), line)) << line << "\n" << Printable(vesk.Output());
    }
    // tmux answers its own device attributes at once; those of a kitty 0.35 outside come after.
    std::vector<std::string> tmux = {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0",
                                     "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
    TPtyReport vesk(tmux);
    ASSERT_TRUE(vesk.Started());
    ASSERT_TRUE(vesk.WaitFor("\x1bPtmux;")) << Printable(vesk.Output());
    ASSERT_TRUE(vesk.WaitFor("\x1b\\\x1b[c")) << Printable(vesk.Output());
    vesk.Send("\x1b[?1;2c\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.35.2)\x1b\\\x1b[?62;c");
    EXPECT_EQ(vesk.WaitForEnd(), 0);
    for (const std::string_view line : {
             "tmux: yes (TMUX=/tmp/tmux-0/default,1,0, TERM_PROGRAM unset",
             "Passthrough: on: the terminal outside tmux answered through it",
             "Outside tmux: kitty(0.35.2), kitty graphics, with Unicode placeholders",
             "Graphics: kitty through tmux as Unicode placeholders (auto inside tmux, which passes "
             "sequences through to the terminal outside it: kitty there, as Unicode placeholders, "
             "which tmux keeps)",
             "Start-up answers, within 2000 ms:",
             "ESC[>q (name and version): answered ESCP>|kitty(0.35.2)ESC\\",
         })
        EXPECT_TRUE(Has(vesk.Output(), line)) << line << "\n" << Printable(vesk.Output());
}
