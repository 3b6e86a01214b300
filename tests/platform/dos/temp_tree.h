#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <string>

#include "support/temp_dir.h"

// A directory tree of its own for each test, removed at the end, named as the host's calls
// take it.
class TempTree : public TTempDir {
  public:
    TempTree() : TTempDir("vesk-dos") {}

    std::string Root() const { return Path().string(); }

    // Stamps a file with a local date and time.
    void Stamp(const std::string& relative, int year, int month, int day, int hour, int minute,
               int second) const {
        tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
        utimensat(AT_FDCWD, Path(relative).c_str(), times, 0);
    }
};

// Sets an environment variable for a test and restores it afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

inline bool RunningAsRoot() {
    return geteuid() == 0;
}
