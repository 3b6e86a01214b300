/*
 * Runs a window beside long work and turns the work's own steps into chances to look at the input.
 * The work calls Step after each piece; when a look is due, Step puts the new text in the window
 * and goes on to StopAsked, which reads the waiting events, runs the idle work and flushes the
 * screen. The stop flag is set once and stays set, so later steps answer false at once.
 */
#include "controls/progress_window.h"

#include <algorithm>
#include <memory>

#include "platform/tv/program.h"
#include "platform/tv/screen.h"
#include "platform/tv/statictext.h"
#include "platform/tv/window.h"

namespace {

bool StopsTheWork(const TEvent& event) {
    return event.What == evKeyDown &&
           (event.KeyDown.KeyCode == kbEsc || event.KeyDown.KeyCode == CtrlKey('c'));
}

uint64_t Now() {
    return TScreen::Instance != nullptr ? TScreen::Instance->Driver().Milliseconds() : 0;
}

}  // namespace

TProgressWindow::TProgressWindow(const TRect& bounds, std::string_view title, std::string_view text,
                                 std::string_view stopLine) {
    if (TProgram::DeskTop == nullptr)
        return;
    auto window = std::make_unique<TWindow>(bounds, std::string(title), wnNoNumber);
    // Without flags the frame has no close box and the window can't be moved or zoomed.
    window->Flags = 0;
    const int width = bounds.b.x - bounds.a.x;
    const int lastRow = bounds.b.y - bounds.a.y - 2;
    // Rows count from the frame: a window 6 high has its last inner row at 4, so with a stop line
    // there the text gets rows 1 to 3.
    const int textEnd = stopLine.empty() ? lastRow + 1 : lastRow;
    textRows_ = std::max(1, textEnd - 1);
    text_ =
        window->Insert(std::make_unique<TStaticText>(TRect(2, 1, width - 2, 1 + textRows_), ""));
    if (!stopLine.empty())
        window->Insert(std::make_unique<TStaticText>(TRect(2, lastRow, width - 2, lastRow + 1),
                                                     std::string(stopLine)));
    window_ = TProgram::DeskTop->Insert(std::move(window));
    Show(text);
}

TProgressWindow::~TProgressWindow() {
    if (window_ != nullptr && TProgram::DeskTop != nullptr)
        TProgram::DeskTop->Delete(window_);
}

void TProgressWindow::Show(std::string_view text) {
    Put(text);
    if (TProgram::Application != nullptr)
        TProgram::Application->FlushScreen();
}

void TProgressWindow::Put(std::string_view text) {
    if (text_ == nullptr)
        return;
    // Blank lines above it put the text in the middle of its rows.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\r'));
    // One line in 3 rows gets one blank line above; two lines get none, and text taller than its
    // rows starts at the top.
    text_->Text = std::string(static_cast<size_t>(std::max(0, (textRows_ - lines) / 2)), '\r');
    text_->Text += text;
    text_->DrawView();
}

bool TProgressWindow::Step(const std::function<std::string()>& text) {
    if (stopped_)
        return false;
    const uint64_t now = Now();
    if (!lookNext_ && now - lookedAt_ < LookEveryMs)
        return true;
    lookNext_ = false;
    lookedAt_ = now;
    // Put and not Show, because StopAsked flushes the screen anyway.
    if (text)
        Put(text());
    return !StopAsked();
}

// The events come first, so that the idle work and the screen see what they did.
bool TProgressWindow::StopAsked() {
    TProgram* application = TProgram::Application;
    TScreen* screen = TScreen::Instance;
    TEvent event;
    // The loop ends at the stop key, which is not passed on; events behind it stay unread.
    while (!stopped_ && screen != nullptr && application != nullptr &&
           screen->NextEvent(event, 0)) {
        if (StopsTheWork(event))
            stopped_ = true;
        else
            application->PutEvent(event);
    }
    if (TProgram::LeaveRequested() != TLeaveRequest::None)
        stopped_ = true;
    if (application != nullptr) {
        if (!stopped_)
            application->Idle();
        application->FlushScreen();
    }
    return stopped_;
}

std::unique_ptr<TProgressWindow> NewWaitWindow() {
    return std::make_unique<TProgressWindow>(TRect(27, 8, 53, 13), "",
                                             "\x03"
                                             "Wait a moment, please",
                                             "");
}
