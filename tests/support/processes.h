#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

// Whether a process of that id still runs; one that has ended but was not yet reaped does not.
inline bool ProcessRunning(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The number of a process that has ended: a child that is reaped at once.
inline long EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}
