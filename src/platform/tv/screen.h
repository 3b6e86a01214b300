#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/tv/driver.h"
#include "platform/tv/event.h"
#include "platform/tv/geometry.h"
#include "platform/tv/screen_buffer.h"

class TView;

// The one text screen: its cell buffer, the driver that shows it and delivers input, and the
// input bookkeeping the framework does itself (double clicks, the mouse's last place).
class TScreen {
  public:
    explicit TScreen(std::unique_ptr<TDriver> driver);
    ~TScreen();
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;

    // The screen in use, null when none exists (views then draw nowhere).
    static TScreen* Instance;

    TDriver& Driver() noexcept { return *driver_; }
    TScreenBuffer& Buffer() noexcept { return buffer_; }
    TPoint Size() const noexcept { return buffer_.Size(); }

    // The view drawn on this screen at (0, 0), the program; not owned, set by the program.
    TView* Root = nullptr;

    // Every cell views have written since the count was last reset.
    uint64_t CellsWritten = 0;
    // When set, drawing is limited to this rectangle of the screen.
    std::optional<TRect> Clip;

    // Writes one cell when it lies on the screen and inside the clip.
    void Put(int x, int y, TScreenCell cell) noexcept;

    // One input event from the driver with the double-click flag worked out; false when none
    // came within timeoutMs. A resize takes the new size into the buffer before it is returned.
    bool NextEvent(TEvent& event, int timeoutMs);

    // Shows the buffer with the cursor at a screen position (hidden when cursor is none).
    void Flush(std::optional<TPoint> cursor);

    // The mouse: the last place it was seen and the buttons held.
    TPoint MouseWhere{0, 0};
    uint8_t MouseButtons = 0;

    // Double clicks: two presses of one button on one cell within this many milliseconds.
    static constexpr uint64_t DoubleClickMs = 333;

  private:
    void NoteMouse(TEvent& event);

    std::unique_ptr<TDriver> driver_;
    TScreenBuffer buffer_;
    struct Press {
        bool Valid = false;
        uint8_t Button = 0;
        TPoint Where;
        uint64_t Time = 0;
    } lastPress_;
};

// The mouse pointer is shown by the terminal; these only count, for code that brackets
// full-screen work with them.
void HideMouse() noexcept;
void ShowMouse() noexcept;
int MouseHiddenCount() noexcept;
