#pragma once

#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/error.h"

// The printer device: text written to it goes to the standard input of a print command,
// VESK_PRINT_COMMAND (default "lp"), split into words at blanks and started without a shell.
// The command's own output is kept out of the screen and quoted in the reason when it fails.
// Nothing waits on the command for good: one that takes nothing for the stall limit, or does
// not end within it once all is taken, or that the user stops, is ended (with whatever it
// started) and the print fails with the reason.

namespace dos {

// The words of a command line, split at spaces and tabs; no quoting, no shell.
std::vector<std::string> SplitCommandLine(std::string_view command);

// The print command from the environment, in host (UTF-8) form.
std::string PrintCommand();

// How the prints started from now on wait for their command. KeepOn, when set, is asked about
// every tenth of a second while the command keeps the program waiting; false stops the print.
struct PrintWaiting {
    std::function<bool()> KeepOn;
    int StallLimitMs = 5000;
};
void SetPrintWaiting(PrintWaiting waiting);

class PrintPipe {
  public:
    PrintPipe() = default;
    ~PrintPipe();
    PrintPipe(PrintPipe&& other) noexcept;
    PrintPipe& operator=(PrintPipe&& other) noexcept;
    PrintPipe(const PrintPipe&) = delete;
    PrintPipe& operator=(const PrintPipe&) = delete;

    // Starts the command (host form); a missing command fails here, with reason.
    [[nodiscard]] Error Start(const std::string& command, std::string& reason);
    [[nodiscard]] Error Write(const void* buffer, size_t size, std::string& reason);
    // Ends the input and waits: a command that fails or is killed is an error, with reason.
    [[nodiscard]] Error Finish(std::string& reason);
    // Open until Finish, also after the print was stopped (the reason waits for Finish).
    bool IsOpen() const noexcept { return pid_ > 0 || !failure_.empty(); }

  private:
    void Abandon() noexcept;
    // False once the command has shown no progress for the stall limit since progress, or
    // KeepOn (asked at most every tick) says stop; the command is then ended and failure_ says
    // why (stall: what it did not do).
    bool StillWaiting(uint64_t progress, const char* stall);
    // Ends the command and everything it started, and reaps it.
    void EndCommand() noexcept;

    pid_t pid_ = -1;
    int input_ = -1;   // our end of the command's standard input
    int output_ = -1;  // an unnamed file holding what the command printed
    std::string command_;
    bool broken_ = false;  // the command stopped reading
    std::string failure_;  // why the print was stopped, until Finish
    PrintWaiting waiting_;
    uint64_t lastAsked_ = 0;  // when KeepOn was last asked
};

}  // namespace dos
