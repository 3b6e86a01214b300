#pragma once

// The number of colours terminfo gives for $TERM: -1 when it has no entry or no such field.
// Outside namespace term: ncurses declares a struct of that name.
int TerminfoColorCount() noexcept;
