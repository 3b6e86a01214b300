// Kept apart: term.h defines macros named like ordinary words (lines, columns...).
#include "platform/terminal/terminfo.h"

#include <term.h>
#include <unistd.h>

int TerminfoColorCount() noexcept {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != 0)  // OK
        return -1;
    char name[] = "colors";
    const int colors = tigetnum(name);
    del_curterm(cur_term);
    cur_term = nullptr;
    return colors < 0 ? -1 : colors;
}
