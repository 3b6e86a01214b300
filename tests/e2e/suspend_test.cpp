// Ctrl-Z in a real interactive shell: vesk stops as a job with the terminal given back, and fg
// brings it back whole, at the size the window has by then.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vesk_e2e.h"

namespace {

// As the pane shows it: without the blank after it.
constexpr char kPrompt[] = "prompt$";

std::unique_ptr<TmuxSession> StartShell(const TTempDir& dir) {
    TmuxSession::Options options;
    options.WorkDir = dir.Path();
    const char* path = std::getenv("PATH");
    options.Environment = {"HOME=" + dir.Path().string(),
                           "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
                           "TERM=xterm-256color",
                           "VESK_GRAPHICS=none",
                           "LC_ALL=",
                           "LC_CTYPE=",
                           "LANG=C.UTF-8",
                           "PS1=prompt$ "};
    return std::make_unique<TmuxSession>("bash --norc --noprofile -i", options);
}

// Every row of the screen as wide as the window, the menu bar on top and the status line at the
// bottom: the whole of vesk's screen, none of the shell's.
bool WholeScreen(const std::vector<std::string>& rows, size_t width, size_t height) {
    if (rows.size() != height || rows.front().find("Drawings") == std::string::npos ||
        rows.back().find("F10 Menu") == std::string::npos)
        return false;
    for (const std::string& row : rows) {
        if (row.find(kPrompt) != std::string::npos)
            return false;
    }
    // The desktop's shade reaches the last column.
    std::string shade;
    for (size_t i = 0; i < width; ++i)
        shade += "\u2593";
    return rows[height / 2] == shade;
}

}  // namespace

TEST(SuspendEndToEnd, CtrlZStopsVeskAsAJobAndFgBringsItBackAtTheNewSize) {
    if (!HaveTmux() || std::system("command -v bash >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux or bash is not installed";
    TTempDir dir;
    dir.Write("vesk.dat", CatalogueBytes({{.Number = 1, .Name = "A.DWG"}}));
    auto shell = StartShell(dir);
    ASSERT_TRUE(shell->WaitForText(kPrompt)) << shell->Screen();
    shell->SendText(VESK_BINARY);
    shell->SendKeys("Enter");
    ASSERT_TRUE(shell->WaitForText("1 drawings")) << shell->Screen();
    const size_t countAt = shell->Rows().front().find("1 drawings");
    shell->SendKeys("M-g");
    ASSERT_TRUE(shell->WaitForText("Update/weed")) << shell->Screen();

    shell->SendKeys("C-z");
    std::string screen;
    ASSERT_TRUE(shell->WaitFor(
        [](const std::string& s) {
            return s.find("Stopped") != std::string::npos &&
                   s.find(std::string(kPrompt), s.find("Stopped")) != std::string::npos;
        },
        screen))
        << screen;
    EXPECT_EQ(screen.find("Update/weed"), std::string::npos) << "vesk's screen is gone";
    // The shell has the terminal as it had it: what is typed is echoed, lines are read whole.
    shell->SendText("echo typed-$((6*7))");
    shell->SendKeys("Enter");
    ASSERT_TRUE(shell->WaitForText("typed-42")) << shell->Screen();

    shell->Resize(100, 30);
    shell->SendText("fg");
    shell->SendKeys("Enter");
    std::vector<std::string> rows;
    for (int i = 0; i < 100 && !WholeScreen(rows = shell->Rows(), 100, 30); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(WholeScreen(rows, 100, 30)) << shell->Screen();
    // Still where it was, the menu open, and the count at the new right edge.
    EXPECT_NE(shell->Screen().find("Update/weed"), std::string::npos) << shell->Screen();
    EXPECT_EQ(rows.front().find("1 drawings"), countAt + 20) << rows.front();

    // It answers as before, and ends as it would have.
    shell->SendKeys("Escape");
    shell->SendKeys("Escape");
    shell->SendKeys("M-x");
    ASSERT_TRUE(shell->WaitForText(kPrompt)) << shell->Screen();
    shell->SendText("echo vesk-ended-$?");
    shell->SendKeys("Enter");
    EXPECT_TRUE(shell->WaitForText("vesk-ended-0")) << shell->Screen();
}
