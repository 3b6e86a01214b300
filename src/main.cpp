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
    return RunVesk(std::move(driver));
}
