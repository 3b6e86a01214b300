/*
 * Connects the views to the driver: cells go into a buffer through Put and reach the display at
 * Flush, while input comes back through NextEvent. On the way in, mouse events update the last
 * position and the held buttons, and a resize replaces the buffer's contents with blanks.
 */
#include "platform/tv/screen.h"

TScreen* TScreen::Instance = nullptr;

namespace {
int mouseHidden = 0;
}  // namespace

TScreen::TScreen(std::unique_ptr<TDriver> driver) : driver_(std::move(driver)) {
    const TPoint size = driver_->Size();
    buffer_.Resize(size.x, size.y);
    Instance = this;
}

TScreen::~TScreen() {
    // A screen created later may have taken over Instance, and it must stay registered.
    if (Instance == this)
        Instance = nullptr;
}

void TScreen::Put(int x, int y, TScreenCell cell) noexcept {
    if (x < 0 || y < 0 || x >= buffer_.Width() || y >= buffer_.Height())
        return;
    if (Clip && !Clip->Contains({x, y}))
        return;
    buffer_.At(x, y) = cell;
    ++CellsWritten;
}

// A press adds to the held buttons, a move replaces them with what it reports, and a release
// clears them all. TProgram relies on this to decide whether to repeat a held button.
void TScreen::NoteMouse(TEvent& event) {
    MouseWhere = event.Mouse.Where;
    if (event.What == evMouseUp) {
        MouseButtons = 0;
        return;
    }
    if (event.What == evMouseMove) {
        MouseButtons = event.Mouse.Buttons;
        return;
    }
    // evMouseDown
    MouseButtons |= event.Mouse.Buttons;
    const uint64_t now = driver_->Milliseconds();
    // Compares the buttons of this event, not the accumulated set, and needs the same cell. A
    // second press 333 ms after the first still counts; 334 ms does not.
    const bool twice = lastPress_.Valid && lastPress_.Button == event.Mouse.Buttons &&
                       lastPress_.Where == event.Mouse.Where &&
                       now - lastPress_.Time <= DoubleClickMs;
    event.Mouse.DoubleClick = twice;
    // A third quick press starts a new pair rather than making another double click.
    lastPress_ = {!twice, event.Mouse.Buttons, event.Mouse.Where, now};
}

bool TScreen::NextEvent(TEvent& event, int timeoutMs) {
    event = TEvent{};
    if (!driver_->WaitEvent(event, timeoutMs))
        return false;
    if (event.What & evMouse)
        NoteMouse(event);
    if (event.What == evCommand && event.Message.Command == cmScreenResized) {
        const TPoint size = driver_->Size();
        buffer_.Resize(size.x, size.y);
    }
    return true;
}

void TScreen::Flush(std::optional<TPoint> cursor) {
    driver_->Flush(buffer_, cursor.value_or(TPoint{0, 0}), cursor.has_value());
}

void HideMouse() noexcept {
    ++mouseHidden;
}
void ShowMouse() noexcept {
    if (mouseHidden > 0)
        --mouseHidden;
}
int MouseHiddenCount() noexcept {
    return mouseHidden;
}
