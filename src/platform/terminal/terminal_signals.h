#pragma once

#include <string>

// The terminal driver's signals, for the whole process. A crash (SEGV, BUS, FPE, ILL, ABRT) gives
// the terminal back and then ends the program as it would have ended; INT, TERM, HUP and QUIT
// are only noted, for the program to leave through its normal exit; WINCH, TSTP and CONT wake
// the driver's wait. The handlers only note and wake: all else happens outside them.
namespace term {

// What woke the driver, one byte in the wake-up pipe each.
enum class TWake : char { Leave = 'q', Resize = 'w', Stop = 'z', Continue = 'c' };

// The pipe the handlers write to and the driver's wait polls; false with the reason in error.
[[nodiscard]] bool OpenWakePipe(std::string& error);
void CloseWakePipe() noexcept;
// The end to poll and read; -1 when closed.
int WakeFd() noexcept;
// The wake-ups written since the last call, in order; empty when none.
std::string TakeWakes();

// giveBack runs inside the handler of a crash, so it may make only async-signal-safe calls.
// What is ignored (nohup) stays ignored.
void InstallSignalHandlers(void (*giveBack)() noexcept);
void RemoveSignalHandlers();
// While another program has the terminal: Ctrl-C and Ctrl-\ are for it alone, Ctrl-Z stops it
// and us together.
void HandOverSignals();
void TakeBackSignals();

// The first signal that asked the program to leave, 0 before one did; it outlives the handlers.
int LeaveSignal() noexcept;
// A hang-up asked: nobody reads the terminal any more.
bool HungUp() noexcept;

}  // namespace term
