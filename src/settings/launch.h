#pragma once

#include <string>
#include <string_view>
#include <vector>

// The Program setting taken apart: the program up to the first blank, then its arguments, split
// at blanks. Texts in CP437.
struct TLaunchCommand {
    std::string Program;
    std::vector<std::string> Arguments;
    // The program names a DOS path (a drive letter or a backslash), not a host program.
    bool DosPath = false;
};

TLaunchCommand ParseLaunchCommand(std::string_view setting);

// What the host runs: the program's host path (or a bare name looked up in PATH), the whole
// argument vector and the directory it starts in, all as host text.
struct TLaunchPlan {
    std::string Program;
    std::vector<std::string> Argv;
    std::string WorkDir;  // empty: the program's own
};

// Maps the command to the host. Gives the reason, for the user, when it cannot be run (no
// program set, a path that leads nowhere, a directory, a file that may not be run); empty when
// the plan is ready.
[[nodiscard]] std::string PlanLaunch(const TLaunchCommand& command, TLaunchPlan& plan);

// Starts the program without a shell and waits for it to end. Gives the reason when it could
// not be started; empty when it ran, whatever its exit status.
[[nodiscard]] std::string RunProgram(const TLaunchPlan& plan);

// The user's message for a program that could not be started, naming it as set.
std::string LaunchFailureText(std::string_view setting, std::string_view reason);

// "Launch", the whole command: the catalogue saved, then the program the Program setting names.
void LaunchProgram();
