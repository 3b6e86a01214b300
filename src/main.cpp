#include <cstdio>
#include <string>

#include "app/terminal_report.h"
#include "app/vesk_main.h"
#include "platform/terminal/terminal_driver.h"

namespace {

// Text for standard output, which may be a file or a pipe; 1 when it cannot be written.
int Print(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::perror("vesk: cannot write to standard output");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const TCommandLine line = ParseCommandLine(argc, argv);
    switch (line.Command) {
        case TCommand::Help:
            return Print(UsageText());
        case TCommand::Version:
            return Print(VersionText());
        case TCommand::Terminal:
            return Print(TerminalReport());
        case TCommand::Wrong:
            std::fprintf(stderr, "vesk: %s\n%s", line.Problem.c_str(), UsageText().c_str());
            return 2;
        case TCommand::Run:
            break;
    }
    std::string error;
    auto driver = TTerminalDriver::Open(error);
    if (!driver) {
        std::fprintf(stderr, "vesk: %s\n", error.c_str());
        return 1;
    }
    const int status = RunVesk(std::move(driver));
    // Left because of a signal, and saved: the shell is told which, as it would be otherwise.
    if (const int signal = TTerminalDriver::LeaveSignal(); signal != 0)
        return 128 + signal;
    return status;
}
