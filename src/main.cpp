#include <cstdio>
#include <string>

#include "app/vesk_main.h"
#include "platform/terminal/terminal_driver.h"

// Arguments on the command line have no effect.
int main() {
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
