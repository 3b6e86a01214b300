#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

// A directory tree of its own for each test, removed at the end.
class TempTree {
  public:
    TempTree() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vesk-dos-XXXXXX";
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        // A real path, so that drive roots compare equal to getcwd() answers.
        if (!root_.empty())
            root_ = std::filesystem::canonical(root_).string();
    }
    ~TempTree() {
        std::error_code ignored;
        // Directories made unwritable by a test must be writable again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored))
                chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    void MakeDir(const std::string& relative) const {
        std::filesystem::create_directories(Path(relative));
    }
    void Write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(Path(relative), std::ios::binary) << bytes;
    }
    std::optional<std::string> Read(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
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
    // The names in a directory, sorted, to see that no temporary file is left behind.
    std::string Listing(const std::string& relative = "") const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path(relative)))
            names.insert(entry.path().filename().string());
        std::string out;
        for (const auto& name : names)
            out += (out.empty() ? "" : " ") + name;
        return out;
    }

  private:
    std::string root_;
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
