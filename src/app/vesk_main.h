#pragma once

#include <memory>
#include <string>

class TDriver;

// What the command line asks for.
enum class TCommand { Run, Help, Version, Terminal, Wrong };
struct TCommandLine {
    TCommand Command = TCommand::Run;
    std::string Problem;  // for Wrong: what is wrong, to show before the usage
};
// --help (or -h) wins over --version, which wins over --terminal; anything else is wrong.
TCommandLine ParseCommandLine(int argc, const char* const* argv);
// The text --help prints, and that a wrong command line is answered with.
std::string UsageText();
// What --version prints: the program's banner.
std::string VersionText();

// The main block: the units' start-up steps, the application's run, and its end. Answers the
// process's exit status.
int RunVesk(std::unique_ptr<TDriver> driver);
