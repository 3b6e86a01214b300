#pragma once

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
