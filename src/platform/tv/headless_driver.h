#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/tv/driver.h"

// A driver with no terminal, for tests: a screen of any size, a script of input events and a
// clock the test sets. When the script has run dry it answers cmInputEnded (see driver.h), so
// every modal run ends with cmCancel instead of waiting for input that never comes.
class THeadlessDriver : public TDriver {
  public:
    explicit THeadlessDriver(int width = 80, int height = 25) : size_{width, height} {}

    TPoint Size() const noexcept override { return size_; }
    void Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override;
    bool WaitEvent(TEvent& event, int timeoutMs) override;
    bool KeyPending() override;
    uint64_t Milliseconds() override { return now_; }
    TTimeOfDay TimeOfDay() override { return time_; }

    // The script, in order.
    void Key(uint16_t keyCode, uint16_t shift = 0);
    // Every character of text as a typed key (CP437 bytes).
    void Type(const std::string& text);
    void MouseDown(TPoint where, uint8_t buttons = mbLeftButton);
    void MouseUp(TPoint where);
    void MouseMove(TPoint where, uint8_t buttons = mbLeftButton);
    void Click(TPoint where, uint8_t buttons = mbLeftButton);
    void DoubleClick(TPoint where, uint8_t buttons = mbLeftButton);
    // The clock moves on by ms when the script reaches this point.
    void Advance(uint64_t ms);
    // One round of the loop finds no input: the program runs Idle, or repeats a held button.
    void Pause();
    void Resize(int width, int height);
    void Post(const TEvent& event);
    // The program is asked to end (a signal) when the script reaches this point.
    void RequestLeave(TLeaveRequest request);
    TLeaveRequest LeaveRequested() override;

    // The test's clock.
    void SetMilliseconds(uint64_t ms) { now_ = ms; }
    void SetTimeOfDay(TTimeOfDay time) { time_ = time; }

    // Whether the script ran dry, and how many events are left in it.
    bool RanDry() const { return ranDry_; }
    void ClearRanDry() { ranDry_ = false; }
    size_t Remaining() const { return script_.size(); }

    // The last flushed screen: what a user would see now.
    const TScreenBuffer& Flushed() const { return flushed_; }
    std::string Row(int y) const;
    uint8_t Attr(int x, int y) const;
    TPoint FlushedCursor() const { return cursor_; }
    bool FlushedCursorVisible() const { return cursorVisible_; }
    int Flushes() const { return flushes_; }
    // Whether any flushed screen so far had the text in one row: what a user may have seen.
    bool EverShown(std::string_view text) const;

  private:
    enum class Kind { Event, Advance, Pause, Resize, Leave };
    struct Step {
        Kind What = Kind::Event;
        TEvent Event{};
        uint64_t Ms = 0;
        TPoint Size{};
        TLeaveRequest Leave = TLeaveRequest::None;
    };
    // Runs the clock and pause steps at the head of the script; true when an event heads it.
    bool Settle(bool& paused, bool polling);

    TPoint size_;
    std::deque<Step> script_;
    uint64_t now_ = 0;
    TTimeOfDay time_{};
    bool ranDry_ = false;
    TLeaveRequest leave_ = TLeaveRequest::None;
    TScreenBuffer flushed_;
    TPoint cursor_;
    bool cursorVisible_ = false;
    int flushes_ = 0;
    std::unordered_set<std::string> shownRows_;
};

// Screens as text, for tests: a row's characters (CP437), a cell's attribute, all rows.
std::string ScreenRow(const TScreenBuffer& screen, int y);
std::string ScreenRowPart(const TScreenBuffer& screen, int y, int x, int width);
uint8_t ScreenAttr(const TScreenBuffer& screen, int x, int y);
std::vector<std::string> ScreenDump(const TScreenBuffer& screen);
// Whether any row of the screen holds the text.
bool ScreenContains(const TScreenBuffer& screen, std::string_view text);
