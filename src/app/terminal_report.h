#pragma once

#include <string>

// What `vesk --terminal` prints, for a user to paste into a bug report: what VESK finds out about
// the terminal and the environment, what it chooses from that (colours, graphics, Alt,
// synchronized output) and why, and each answer to its start-up questions or its absence. The
// questions go to the terminal of standard input and output, else to /dev/tty (so the report
// may go to a file or a pipe); without either only the environment is told.
std::string TerminalReport();
