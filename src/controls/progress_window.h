#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tv/geometry.h"

class TStaticText;
class TWindow;

// The one window for long work (adding a folder, the weed, printing, reading or writing the
// catalogue): what is done so far and, for work that can stop, how to stop it. While it is
// shown the work looks at the input through it now and then, as an event loop would: Esc and
// Ctrl-C stop the work (and so does the program being asked to end), every other event that
// came meanwhile, keys and mouse alike, is kept in its order for after the work, and the
// application's idle work (the clock) goes on. What the work did before it stopped is the
// work's to keep. Without a desktop nothing is shown and only the ask to end stops the work.
class TProgressWindow {
  public:
    // The text (lines parted by '\r', '\x03' centring a line) sits in the middle of the window;
    // the stop line, when the work can stop ("\x03Esc stops"), on its last row.
    TProgressWindow(const TRect& bounds, std::string_view title, std::string_view text,
                    std::string_view stopLine);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    // How often a step looks at the input and shows what is done: often enough that Esc is
    // felt at once, seldom enough that the looking costs nothing beside the work.
    static constexpr uint64_t LookEveryMs = 50;

    // A step of the work is done. At the first step, every LookEveryMs after it and at the step
    // after LookAtNextStep, shows what text gives and looks at the input. False once a stop
    // was asked, now or before.
    [[nodiscard]] bool Step(const std::function<std::string()>& text = {});
    // Looks at the input now; true once a stop was asked.
    [[nodiscard]] bool StopAsked();
    // The next step looks and shows whatever the time: the user was just asked something and
    // may have typed on.
    void LookAtNextStep() noexcept { lookNext_ = true; }
    // Shows text in place of what the window said.
    void Show(std::string_view text);

  private:
    void Put(std::string_view text);

    TWindow* window_ = nullptr;    // owned by the desktop while shown
    TStaticText* text_ = nullptr;  // owned by window_
    int textRows_ = 0;
    bool lookNext_ = true;
    bool stopped_ = false;
    uint64_t lookedAt_ = 0;  // the screen's clock at the last look
};

// The window that asks the user to wait while work that cannot stop runs (the catalogue's file
// read or written, an export), shown on the desktop for its lifetime.
std::unique_ptr<TProgressWindow> NewWaitWindow();
