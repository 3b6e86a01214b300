#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"
#include "vesk_e2e.h"

namespace {

// Catalogues PLAN.DWG for Acme Ltd; nothing is saved yet (the autosave comes after five).
void AddPlan(TmuxSession& vesk) {
    ASSERT_TRUE(vesk.WaitForText("0 drawings")) << vesk.Screen();
    AddThroughPicker(vesk, 0, "PLAN.DWG", "Acme Ltd", "1 drawings");
}

void MakePlan(const TTempDir& dir) {
    std::ofstream(dir.Path() / "PLAN.DWG") << std::string(321, 'x');
}

struct SignalCase {
    const char* name;
    int signal;
    std::vector<std::string> keys;  // what the user had begun when the signal came
    const char* shown;
};

}  // namespace

// A change not yet saved survives each termination signal, whatever is open at the time: the
// program leaves through its exit, saves, and tells the shell which signal ended it. An open
// question is not answered (the drawing stays) and an open dialog is not confirmed.
TEST(EndToEnd, EachTerminationSignalSavesThePendingChangeAndEndsTheProgram) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    const SignalCase cases[] = {
        {"TERM at the desktop", SIGTERM, {}, "1 drawings"},
        {"INT in an open menu", SIGINT, {"M-d"}, "Remove a drawing"},
        {"QUIT in a question", SIGQUIT, {"M-d", "r", "Enter"}, "Do you really want to delete"},
        {"HUP in the drawing dialog", SIGHUP, {"M-d", "a", "Enter"}, "Salesman"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        MakePlan(dir);
        auto vesk = StartVesk(dir);
        AddPlan(*vesk);
        for (const auto& key : c.keys)
            vesk->SendKeys(key);
        ASSERT_TRUE(vesk->WaitForText(c.shown)) << vesk->Screen();
        if (c.signal == SIGHUP)
            vesk->SendText("Unconfirmed");
        const int pid = VeskPid(*vesk);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, c.signal), 0);
        EXPECT_TRUE(WaitUntilGone(pid)) << vesk->Screen();
        EXPECT_TRUE(vesk->WaitForText("vesk-ended-" + std::to_string(128 + c.signal)))
            << vesk->Screen();
        const std::string saved = FileText(dir.Path() / "vesk.dat");
        EXPECT_NE(saved.find("Acme Ltd"), std::string::npos);
        EXPECT_NE(saved.find("PLAN.DWG"), std::string::npos);
        EXPECT_EQ(saved.find("Unconfirmed"), std::string::npos);
    }
}

// The terminal window closes with a change pending: the program gets the hang-up from the
// system, with nobody to see it, and still saves.
TEST(EndToEnd, ClosingTheTerminalSavesThePendingChange) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    MakePlan(dir);
    auto vesk = StartVesk(dir);
    AddPlan(*vesk);
    const int pid = VeskPid(*vesk);
    ASSERT_GT(pid, 0);
    vesk->CloseTerminal();
    EXPECT_TRUE(WaitUntilGone(pid));
    EXPECT_NE(FileText(dir.Path() / "vesk.dat").find("Acme Ltd"), std::string::npos);
}
