// The built vesk on a pseudo-terminal whose other end is the test: what it asks the terminal at
// start, before its first screen, and what the first slide makes of the answers or of silence.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/pty_terminal.h"
#include "vesk_e2e.h"

namespace {

// The cell's pixels (the window size has none here), the graphics kind and sixel limit, and the
// device attributes that every terminal answers last.
constexpr std::string_view kQuestions =
    "\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?2;4;0S\x1b[c";
// What xterm -ti vt340 answers, at 8 x 16 pixels a cell and a maxGraphicSize of 400 x 400.
constexpr std::string_view kVt340Answers = "\x1b[6;16;8t\x1b[?2;0;400;400S\x1b[?63;1;2;4;6c";
constexpr std::string_view kSixelStart = "\x1bP";

// vesk on an 80 x 25 pseudo-terminal; the test reads all it writes and types or answers.
class TPtyVesk : public TPtyTerminal {
  public:
    explicit TPtyVesk(const TTempDir& dir)
        : TPtyTerminal({25, 80, 0, 0}, [&dir] { ExecVesk(dir); }) {}

    // Keys as separate presses.
    void Type(const std::vector<std::string_view>& keys) {
        for (const std::string_view key : keys) {
            Send(key);
            ReadFor(std::chrono::milliseconds(150));
        }
    }

  private:
    static void ExecVesk(const TTempDir& dir) {
        const std::string home = "HOME=" + dir.Path().string();
        const char* path = std::getenv("PATH");
        const std::string pathSetting = std::string("PATH=") + (path ? path : "/usr/bin:/bin");
        if (::chdir(dir.Path().c_str()) != 0)
            ::_exit(126);
        const char* argv[] = {VESK_BINARY, nullptr};
        const char* envp[] = {home.c_str(), pathSetting.c_str(), "TERM=xterm-256color",
                              "LANG=C.UTF-8", nullptr};
        ::execve(argv[0], const_cast<char**>(argv), const_cast<char**>(envp));
        ::_exit(127);
    }
};

class StartupQueriesEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { WriteOneDrawingWithSlide(dir_, "slide_kz.sld"); }

    // Display a drawing, the one in the chooser.
    static void DisplayTheDrawing(TPtyVesk& vesk) {
        vesk.Type(
            {"\x1b"
             "d",
             "d", "\r"});
    }

    // From the chooser: closes it and ends the program.
    static void Leave(TPtyVesk& vesk) {
        vesk.Type({"\x1b",
                   "\x1b"
                   "x"});
        EXPECT_EQ(vesk.WaitForEnd(), 0);
    }

    TTempDir dir_{"vesk-queries"};
};

}  // namespace

// Asked in one write before the first screen; answered there, the first slide is sixel within
// the limit the terminal gave, and nothing more is asked.
TEST_F(StartupQueriesEndToEnd, TheQuestionsGoBeforeTheFirstScreenAndTheSlideUsesTheAnswers) {
    TPtyVesk vesk(dir_);
    ASSERT_TRUE(vesk.Started());
    ASSERT_TRUE(vesk.WaitFor("1 drawings")) << vesk.Output();
    const size_t asked = vesk.Output().find(kQuestions);
    ASSERT_NE(asked, std::string::npos) << "one write holds them all";
    EXPECT_LT(asked, vesk.Output().find("1 drawings")) << "asked before the first screen";
    vesk.Send(kVt340Answers);
    vesk.ReadFor(std::chrono::milliseconds(200));

    const size_t before = vesk.Output().size();
    DisplayTheDrawing(vesk);
    ASSERT_TRUE(vesk.WaitFor(kSixelStart, before)) << "the slide as sixel";
    // The window has 640 x 384 pixels above its last row; the limit makes that 400 x 300.
    EXPECT_NE(vesk.Output().find("\"1;1;400;300", before), std::string::npos)
        << vesk.Output().substr(vesk.Output().find(kSixelStart, before), 40);
    EXPECT_EQ(CountOf(vesk.Output(), "\x1b[c"), 1u) << "asked once only";
    vesk.Type({"\r"});  // back from the slide
    Leave(vesk);
}

// A terminal that answers nothing: the slide opened after the questions' time has run out
// shows the facts in a box, and is not asked again.
TEST_F(StartupQueriesEndToEnd, ASilentTerminalGetsTheFactsInABoxWithoutBeingAskedAgain) {
    TPtyVesk vesk(dir_);
    ASSERT_TRUE(vesk.Started());
    ASSERT_TRUE(vesk.WaitFor("1 drawings")) << vesk.Output();
    ASSERT_NE(vesk.Output().find(kQuestions), std::string::npos);
    vesk.ReadFor(std::chrono::milliseconds(700));

    const size_t before = vesk.Output().size();
    DisplayTheDrawing(vesk);
    ASSERT_TRUE(vesk.WaitFor("Last updated:", before)) << vesk.Output().substr(before);
    EXPECT_EQ(vesk.Output().find(kSixelStart, before), std::string::npos);
    EXPECT_EQ(CountOf(vesk.Output(), "\x1b[c"), 1u) << "asked once only";
    vesk.Type({"\r"});
    Leave(vesk);
}

// Synchronized output is asked in the same start, before the graphics questions, so the device
// attributes they end with bound its answer too; answered, the screens that follow come whole
// between its marks.
TEST_F(StartupQueriesEndToEnd, SynchronizedOutputIsAskedAtStartAndUsedWhenAnswered) {
    TPtyVesk vesk(dir_);
    ASSERT_TRUE(vesk.Started());
    ASSERT_TRUE(vesk.WaitFor("1 drawings")) << vesk.Output();
    const size_t asked = vesk.Output().find("\x1b[?2026$p");
    ASSERT_NE(asked, std::string::npos);
    EXPECT_LT(asked, vesk.Output().find(kQuestions));
    EXPECT_EQ(vesk.Output().find("\x1b[?2026h"), std::string::npos) << "not before the answer";
    vesk.Send("\x1b[?2026;2$y" + std::string(kVt340Answers));
    vesk.ReadFor(std::chrono::milliseconds(200));

    const size_t before = vesk.Output().size();
    vesk.Type(
        {"\x1b"
         "d"});
    // The hot letter has its own colour: the rest of the item follows it.
    ASSERT_TRUE(vesk.WaitFor("dd a drawing", before)) << vesk.Output().substr(before);
    const size_t menu = vesk.Output().find("dd a drawing", before);
    const size_t start = vesk.Output().rfind("\x1b[?2026h", menu);
    EXPECT_TRUE(start != std::string::npos && start >= before) << "the menu came unmarked";
    EXPECT_NE(vesk.Output().find("\x1b[?2026l", menu), std::string::npos);
    vesk.Type({"\x1b"});
    Leave(vesk);
}
