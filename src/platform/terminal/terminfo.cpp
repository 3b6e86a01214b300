// Kept apart: term.h defines macros named like ordinary words (lines, columns...).
#include "platform/terminal/terminfo.h"

#include <term.h>
#include <unistd.h>
#include <cstdio>

namespace {

std::string StringCapability(const char* name) {
    // Some curses headers declare the parameter as plain char*, hence the writable copy; it holds
    // 15 characters at most.
    char copy[16];
    std::snprintf(copy, sizeof copy, "%s", name);
    const char* value = tigetstr(copy);
    // Null means the entry lacks the string, -1 that the name is no string capability; both become
    // empty.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1))
        return {};
    return value;
}

// RGB may also be a number or a string in an entry; any form says the same.
bool Flag(const char* name) {
    char copy[16];
    std::snprintf(copy, sizeof copy, "%s", name);
    return tigetflag(copy) > 0 || tigetnum(copy) > 0 || !StringCapability(name).empty();
}

}  // namespace

TTerminfoFacts ReadTerminfo() noexcept {
    TTerminfoFacts facts;
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != 0)  // OK
        return facts;
    facts.Found = true;
    char colors[] = "colors";
    const int count = tigetnum(colors);
    facts.Colors = count < 0 ? -1 : count;
    facts.CursorAddressing = !StringCapability("cup").empty();
    facts.DirectColor = Flag("RGB") || Flag("Tc");
    facts.LineDrawingPairs = StringCapability("acsc");
    facts.LineDrawingOn = StringCapability("smacs");
    facts.LineDrawingOff = StringCapability("rmacs");
    facts.LineDrawingEnable = StringCapability("enacs");
    if (facts.LineDrawingOn.empty() || facts.LineDrawingOff.empty()) {
        facts.LineDrawingPairs.clear();
        facts.LineDrawingEnable.clear();
    }
    del_curterm(cur_term);
    cur_term = nullptr;
    return facts;
}
