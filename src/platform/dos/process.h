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
    bool OwnGroup = false;    // a process group of its own, so that ending it ends what it started
    bool OwnSession = false;  // a session of its own, away from the caller's terminal
};

// Starts the program; 0 and its pid, or the errno that stopped it.
[[nodiscard]] int SpawnProcess(const TSpawnOptions& options, pid_t& pid);

// How a program started apart from the caller fared in its first moments.
struct TDetachedStart {
    int SpawnError = 0;        // the errno that kept it from starting; 0 when it started
    bool EndedAtOnce = false;  // it ended within the wait
    int ExitStatus = 0;        // when it ended of itself
    int Signal = 0;            // when a signal ended it
    std::string FirstLine;     // the first line it wrote (output and errors), when it ended at once

    bool Failed() const noexcept {
        return SpawnError != 0 || (EndedAtOnce && (ExitStatus != 0 || Signal != 0));
    }
};

// Starts argv (argv[0] looked up in PATH when it has no '/') in a session of its own, with no
// input (/dev/null) and its output and errors in an unnamed temporary file, so that nothing of
// it reaches the caller's terminal, and waits up to waitMs for it to end. One that goes on
// running is left to run; it is reaped later by ReapDetached (also called here), so that it
// never lingers as a zombie.
[[nodiscard]] TDetachedStart StartDetached(const std::vector<std::string>& argv, int waitMs);
// Reaps the programs started by StartDetached that have ended since; never waits.
void ReapDetached();

}  // namespace dos
