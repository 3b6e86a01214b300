#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/error.h"

// The printer device: text written to it goes to the standard input of a print command,
// VESK_PRINT_COMMAND (default "lp"), split into words at blanks and started without a shell.
// The command's own output is kept out of the screen and quoted in the reason when it fails.

namespace dos {

// The words of a command line, split at spaces and tabs; no quoting, no shell.
std::vector<std::string> SplitCommandLine(std::string_view command);

// The print command from the environment, in host (UTF-8) form.
std::string PrintCommand();

class PrintPipe {
  public:
    PrintPipe() = default;
    ~PrintPipe();
    PrintPipe(PrintPipe&& other) noexcept;
    PrintPipe& operator=(PrintPipe&& other) noexcept;
    PrintPipe(const PrintPipe&) = delete;
    PrintPipe& operator=(const PrintPipe&) = delete;

    // Starts the command (host form); a missing command fails here, with reason.
    Error Start(const std::string& command, std::string& reason);
    Error Write(const void* buffer, size_t size, std::string& reason);
    // Ends the input and waits: a command that fails or is killed is an error, with reason.
    Error Finish(std::string& reason);
    bool IsOpen() const noexcept { return pid_ > 0; }

  private:
    void Abandon() noexcept;

    pid_t pid_ = -1;
    int input_ = -1;   // our end of the command's standard input
    int output_ = -1;  // an unnamed file holding what the command printed
    std::string command_;
    bool broken_ = false;  // the command stopped reading
};

}  // namespace dos
