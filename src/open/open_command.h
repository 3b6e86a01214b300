#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's program for opening a drawing: VESK_OPEN_COMMAND, split into words at blanks and
// run without a shell, where %f stands for the drawing's host path (else the path is the last
// word); without it, xdg-open where a graphical session is there (DISPLAY or WAYLAND_DISPLAY).

// What the choice depends on, read from the environment (or made up by a test).
struct TOpenEnvironment {
    std::optional<std::string> Command;  // VESK_OPEN_COMMAND, in host form, when set
    bool Graphical = false;              // DISPLAY or WAYLAND_DISPLAY is set and not empty
};
TOpenEnvironment ReadOpenEnvironment();

// The words to run for the drawing at hostPath; empty when no program can be chosen (the
// variable unset, or set to blanks only, and no graphical session).
std::vector<std::string> OpenCommandFor(std::string_view hostPath, const TOpenEnvironment& env);

// What to tell the user when OpenCommandFor found none: what to set.
std::string NoOpenCommandMessage();
