#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/tv/event.h"
#include "platform/tv/geometry.h"
#include "platform/tv/screen_buffer.h"

// Sent by a driver (as evCommand) when the screen changed size.
inline constexpr uint16_t cmScreenResized = 65000;

// Why the program is asked from outside to end: a termination signal while the terminal is
// still there, or a hang-up, after which nothing can be shown to or asked of the user.
enum class TLeaveRequest : uint8_t { None, Terminate, HangUp };

struct TTimeOfDay {
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
};

// The framework's only window on the outside world. Two implementations: the terminal driver
// and the headless driver of the tests. Optional services have do-nothing defaults.
class TDriver {
  public:
    virtual ~TDriver() = default;

    // Current size of the screen in cells.
    virtual TPoint Size() const noexcept = 0;

    // Counts the times the terminal lost what it showed (a new size, a return from another
    // program): whatever was drawn outside the cells must be drawn again.
    virtual unsigned ScreenChanges() const noexcept { return 0; }

    // Shows the screen: sends what changed since the last flush and places the cursor.
    virtual void Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) = 0;

    // Waits up to timeoutMs (0: poll; negative: no limit) for one input event and returns true
    // with it: evKeyDown, evMouseDown / evMouseUp / evMouseMove (global position, no
    // double-click flag: the framework detects those), or evCommand cmScreenResized after the
    // screen changed size. Returns false when the time ran out.
    virtual bool WaitEvent(TEvent& event, int timeoutMs) = 0;

    // Whether a key is waiting, without taking it; mouse input does not count.
    virtual bool KeyPending() = 0;

    // Blocks up to timeoutMs until input or a change of size arrives, taking neither; false
    // when the driver cannot wait so (the caller then sleeps for itself).
    virtual bool WaitInput(int /*timeoutMs*/) { return false; }

    // How long an idle wait for input may last: until the clock's next second is due.
    virtual int IdleWaitMs() { return 100; }

    // A monotonic clock in milliseconds (double clicks, time-outs).
    virtual uint64_t Milliseconds() = 0;

    // The local time of day.
    virtual TTimeOfDay TimeOfDay() = 0;

    // The next Flush sends every cell, not only the changed ones (after graphics, say).
    virtual void Invalidate() {}

    // Hands the terminal to another program (Suspend) and takes it back (Resume).
    [[nodiscard]] virtual bool Suspend() { return true; }
    virtual void Resume() {}

    // Raw bytes for the terminal, sent at once (graphics protocols).
    virtual void WriteRaw(std::string_view /*bytes*/) {}

    // Sends a request to the terminal and collects its reply sequences until complete() says the
    // collected reply is whole or timeoutMs passes. Keys typed meanwhile stay queued as input.
    virtual std::string Query(std::string_view /*request*/,
                              const std::function<bool(std::string_view)>& /*complete*/,
                              int /*timeoutMs*/) {
        return {};
    }

    // Sends a request and goes on at once; the reply sequences are collected by every later
    // read of input (keys typed meanwhile stay input) until complete() says the collected reply
    // is whole. budgetMs: how long after sending the reply is worth waiting for. A terminal's
    // driver may send questions of its own with it (the cell's pixel size). A new request
    // replaces one whose reply was not taken.
    virtual void SendQuery(std::string_view /*request*/,
                           std::function<bool(std::string_view)> /*complete*/, int /*budgetMs*/) {}
    // The reply to SendQuery's request, waiting for the rest only while its budget lasts;
    // empty when none was sent or nothing came. Replies coming later are dropped.
    virtual std::string TakeReply() { return {}; }

    // Pixel size of one cell, {0, 0} when unknown; never waits for the terminal.
    virtual TPoint CellPixelSize() { return {0, 0}; }

    // Once asked to end it stays so; a WaitEvent under way then returns at once.
    virtual TLeaveRequest LeaveRequested() { return TLeaveRequest::None; }
};

// Sent by a driver (as evCommand) when its input has ended for good; only the headless driver
// of the tests does, when its script runs dry. The program then ends the innermost modal run
// with cmCancel each time it is asked for an event, so a test can never hang in a loop.
inline constexpr uint16_t cmInputEnded = 65001;
