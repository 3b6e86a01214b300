#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace dos {

// How a program is started: without a shell, with every signal at its default and none
// blocked, whatever the caller had set for its own sake.
struct TSpawnOptions {
    // The program: a name without '/' is looked up in PATH; empty: Argv[0].
    std::string Program;
    std::vector<std::string> Argv;
    std::string WorkDir;  // empty: the caller's
    int Stdin = -1;       // -1: the caller's
    int Stdout = -1;
    int Stderr = -1;
    bool OwnGroup = false;  // a process group of its own, so that ending it ends what it started
};

// Starts the program; 0 and its pid, or the errno that stopped it.
int SpawnProcess(const TSpawnOptions& options, pid_t& pid);

}  // namespace dos
