#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {}  // namespace

// A print command that takes the report a line a second for seven seconds (a slow printer, a
// spooler on a far host), then the rest at once: it is never idle for the five seconds that stop
// a command taking nothing, so the whole report is printed.
TEST(SlowPrinterEndToEnd, APrintCommandTakingTheReportSlowlyIsNotStopped) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    // Enough drawings for the report to fill the pipe to the command many times over.
    std::vector<TStoredDrawing> drawings;
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "D%04d.DWG", i);
        drawings.push_back(
            {.Number = static_cast<uint16_t>(i + 1), .Name = name, .Client = "ACME"});
    }
    dir.Write("vesk.dat", CatalogueBytes(drawings));
    const std::string script = dir.Write("slow-printer",
                                         "#!/bin/sh\n"
                                         "i=0\n"
                                         "while [ $i -lt 7 ] && IFS= read -r line; do\n"
                                         "  sleep 1; i=$((i+1))\n"
                                         "done\n"
                                         "cat > \"$1\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const auto printed = dir.Path() / "printed.txt";
    auto vesk = StartVesk(dir, {"VESK_PRINT_COMMAND=" + script + " " + printed.string()});
    ASSERT_TRUE(vesk->WaitForText("600 drawings")) << vesk->Screen();
    ASSERT_NO_FATAL_FAILURE(OpenReportRange(*vesk, "c", 1));  // to the printer
    vesk->SendKeys("Enter");
    ASSERT_TRUE(vesk->WaitForText("Printing...")) << vesk->Screen();
    std::string last;
    ASSERT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return s.find("Printing...") == std::string::npos; }, last,
        std::chrono::seconds(30)))
        << last;
    EXPECT_EQ(last.find("was stopped"), std::string::npos) << last;
    EXPECT_EQ(last.find("could not be written"), std::string::npos) << last;
    EXPECT_NE(FileText(printed).find("D0599.DWG"), std::string::npos) << "the whole report";
    vesk->SendKeys("M-x");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
}
