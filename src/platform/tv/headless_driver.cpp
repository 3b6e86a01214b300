/*
 * Plays a queue of scripted steps to the program as its input and records the screens it draws.
 * The posting methods append to script_; WaitEvent takes steps from the front, with Settle first
 * applying the clock, leave and pause steps that are not events. Time and screen size therefore
 * change at their place in the script, not when the test queues them. Flush keeps the latest
 * screen and the distinct rows shown so far, which the query methods read.
 */
#include "platform/tv/headless_driver.h"

void THeadlessDriver::Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    flushed_ = screen;
    cursor_ = cursor;
    cursorVisible_ = cursorVisible;
    ++flushes_;
    // A set keeps one copy of a repeated row, so many similar flushes add little.
    for (int y = 0; y < screen.Height(); ++y)
        shownRows_.insert(ScreenRow(screen, y));
}

bool THeadlessDriver::EverShown(std::string_view text) const {
    for (const auto& row : shownRows_) {
        if (row.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// False has two meanings: with paused set, this round has no input; without it, the script is
// empty. Clock and leave steps are used up on the way, even when polling.
bool THeadlessDriver::Settle(bool& paused, bool polling) {
    paused = false;
    while (!script_.empty()) {
        Step& s = script_.front();
        if (s.What == Kind::Advance) {
            now_ += s.Ms;
            script_.pop_front();
        } else if (s.What == Kind::Leave) {
            leave_ = s.Leave;
            script_.pop_front();
        } else if (s.What == Kind::Pause) {
            // A poll sees nothing; the wait that follows it takes the pause.
            if (!polling)
                script_.pop_front();
            paused = true;
            return false;
        } else {
            return true;
        }
    }
    return false;
}

bool THeadlessDriver::WaitEvent(TEvent& event, int timeoutMs) {
    bool paused = false;
    const bool ready = Settle(paused, timeoutMs == 0);
    // A leave request comes before a waiting event, which stays in the script.
    if (leave_ != TLeaveRequest::None)
        return false;
    if (!ready) {
        if (paused || timeoutMs == 0)
            return false;
        // Dry: the input has ended for good.
        ranDry_ = true;
        // Nothing is queued for this, so each further wait on an empty script gets the same
        // answer.
        event = CommandEvent(cmInputEnded);
        return true;
    }
    Step s = script_.front();
    script_.pop_front();
    if (s.What == Kind::Resize) {
        // The size changes just as its event is delivered, so the program does not see the new
        // size early.
        size_ = s.Size;
        event = CommandEvent(cmScreenResized);
        return true;
    }
    event = s.Event;
    return true;
}

// Looks ahead without using anything up. Clock, pause, resize and leave steps are passed over, and
// the first real event decides: a mouse event before a key gives false.
bool THeadlessDriver::KeyPending() {
    for (const Step& s : script_) {
        if (s.What == Kind::Event && s.Event.What == evKeyDown)
            return true;
        if (s.What == Kind::Event)
            return false;
    }
    return false;
}

void THeadlessDriver::RequestLeave(TLeaveRequest request) {
    script_.push_back({.What = Kind::Leave, .Leave = request});
}

TLeaveRequest THeadlessDriver::LeaveRequested() {
    // A request the script has reached, even when nobody waited for input since.
    bool paused = false;
    // Settle runs as a poll, so a pause behind the request is kept for the next wait, though clock
    // steps behind it do run.
    if (leave_ == TLeaveRequest::None && !script_.empty() && script_.front().What == Kind::Leave)
        Settle(paused, true);
    return leave_;
}

void THeadlessDriver::Post(const TEvent& event) {
    script_.push_back({.Event = event});
}

void THeadlessDriver::Key(uint16_t keyCode, uint16_t shift) {
    Post(KeyEvent(keyCode, shift));
}

void THeadlessDriver::Type(const std::string& text) {
    for (char c : text) {
        // The unsigned cast keeps bytes above 0x7F from spreading sign bits into the scan code
        // half. Scan code 0x1E with character 0x61 gives 0x1E61.
        const auto code = static_cast<uint8_t>(c);
        const uint8_t scan = ScanCodeOfLetter(c);
        Key(static_cast<uint16_t>((scan << 8) | code));
    }
}

void THeadlessDriver::MouseDown(TPoint where, uint8_t buttons) {
    Post(MouseEvent(evMouseDown, where, buttons));
}

void THeadlessDriver::MouseUp(TPoint where) {
    Post(MouseEvent(evMouseUp, where, 0));
}

void THeadlessDriver::MouseMove(TPoint where, uint8_t buttons) {
    Post(MouseEvent(evMouseMove, where, buttons));
}

void THeadlessDriver::Click(TPoint where, uint8_t buttons) {
    MouseDown(where, buttons);
    MouseUp(where);
}

void THeadlessDriver::DoubleClick(TPoint where, uint8_t buttons) {
    Click(where, buttons);
    // Puts the second press 50 ms after the first on the scripted clock.
    Advance(50);
    Click(where, buttons);
}

void THeadlessDriver::Advance(uint64_t ms) {
    script_.push_back({.What = Kind::Advance, .Ms = ms});
}

void THeadlessDriver::Pause() {
    script_.push_back({.What = Kind::Pause});
}

void THeadlessDriver::Resize(int width, int height) {
    script_.push_back({.What = Kind::Resize, .Size = {width, height}});
}

std::string THeadlessDriver::Row(int y) const {
    return ScreenRow(flushed_, y);
}

uint8_t THeadlessDriver::Attr(int x, int y) const {
    return ScreenAttr(flushed_, x, y);
}

std::string ScreenRow(const TScreenBuffer& screen, int y) {
    if (y < 0 || y >= screen.Height())
        return {};
    return screen.RowText(y);
}

std::string ScreenRowPart(const TScreenBuffer& screen, int y, int x, int width) {
    const std::string row = ScreenRow(screen, y);
    if (x < 0 || x >= static_cast<int>(row.size()))
        return {};
    // substr stops at the row's end: 10 characters from column 75 of an 80 column row give 5.
    return row.substr(static_cast<size_t>(x), static_cast<size_t>(width));
}

uint8_t ScreenAttr(const TScreenBuffer& screen, int x, int y) {
    // Outside the screen the answer is 0, which a caller cannot tell from a cell whose attribute
    // is 0.
    if (x < 0 || y < 0 || x >= screen.Width() || y >= screen.Height())
        return 0;
    return screen.At(x, y).Attr;
}

std::vector<std::string> ScreenDump(const TScreenBuffer& screen) {
    std::vector<std::string> rows;
    for (int y = 0; y < screen.Height(); ++y)
        rows.push_back(screen.RowText(y));
    return rows;
}

bool ScreenContains(const TScreenBuffer& screen, std::string_view text) {
    // Rows are searched one at a time, so text that runs over from one row to the next is not
    // found.
    for (int y = 0; y < screen.Height(); ++y) {
        if (ScreenRow(screen, y).find(text) != std::string::npos)
            return true;
    }
    return false;
}
