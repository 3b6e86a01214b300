/*
 * Chooses the program that opens a drawing and builds its argument words. ReadOpenEnvironment
 * takes a snapshot of the variables, and OpenCommandFor works from that snapshot alone.
 */
#include "open/open_command.h"

#include <cstdlib>

#include "platform/dos/print_pipe.h"

namespace {

constexpr std::string_view kPathMark = "%f";
constexpr const char* kDefaultProgram = "xdg-open";

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The word with every %f in it replaced by the path; whether it held one.
bool PutPathInto(std::string& word, std::string_view hostPath) {
    bool put = false;
    // The search goes on behind the inserted path, so a %f in the path itself is left alone and
    // cannot make the loop endless.
    for (size_t at = word.find(kPathMark); at != std::string::npos;
         at = word.find(kPathMark, at + hostPath.size())) {
        word.replace(at, kPathMark.size(), hostPath);
        put = true;
    }
    return put;
}

}  // namespace

TOpenEnvironment ReadOpenEnvironment() {
    TOpenEnvironment env;
    if (const char* command = std::getenv("VESK_OPEN_COMMAND"))
        env.Command = command;
    env.Graphical = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    return env;
}

std::vector<std::string> OpenCommandFor(std::string_view hostPath, const TOpenEnvironment& env) {
    std::vector<std::string> words;
    if (env.Command)
        words = dos::SplitCommandLine(*env.Command);
    // Also reached when the variable is set but yields no words, which counts as unset.
    if (words.empty() && env.Graphical)
        words = {kDefaultProgram};
    // Must come before the path is added, or the path would become the program to run.
    if (words.empty())
        return words;
    // PutPathInto stands before the || so that it runs for each word, even after one has taken the
    // path. The path goes in after the splitting, so its blanks do not break it up.
    bool placed = false;
    // The program itself is never the path, even when its name holds a %f.
    for (size_t i = 1; i < words.size(); ++i)
        placed = PutPathInto(words[i], hostPath) || placed;
    if (!placed)
        words.emplace_back(hostPath);
    return words;
}

std::string NoOpenCommandMessage() {
    return "No program is set to open drawings, and without a graphical session (DISPLAY or "
           "WAYLAND_DISPLAY) xdg-open cannot do it. Set VESK_OPEN_COMMAND to the program, e.g. "
           "VESK_OPEN_COMMAND='librecad %f' (%f stands for the drawing's path).";
}
