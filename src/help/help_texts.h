#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The texts of F1's help, one topic for each place: the keys that work there and what each
// does, and on the desktop one line for each menu command. All of them are in one table.

// One line of a topic: a key (or a menu command) and what it does; a line without a key goes on
// with the meaning above it, and one without either is blank. A heading stands on its own.
struct THelpLine {
    std::string_view Key;
    std::string_view Meaning;
    bool Heading = false;
};

// A topic: its title, its own lines, then the lines it shares with others (the keys of every
// dialog).
struct THelpTopic {
    std::string_view Title;
    std::span<const THelpLine> Lines;
    std::span<const THelpLine> Shared;
};

// The columns a line is laid out in: the key, then the meaning.
inline constexpr size_t HelpKeyWidth = 21;
inline constexpr size_t HelpMeaningWidth = 52;

// The topic of the place with the help context the status line follows. Context 0 is the
// desktop's while no dialog is open (onDesktop) and a plain dialog's otherwise; a context with
// no topic of its own gets the plain dialog's.
const THelpTopic& HelpTopicFor(uint16_t helpCtx, bool onDesktop);
