/*
 * Gives tests a small application to drive without a real terminal. The fixture sets up the
 * headless screen, then creates, initialises and draws the application, so a test body starts with
 * a menu bar and status line in place. Commands left over after the base class has handled an
 * event end up in the application, and a probe view counts the broadcasts and mouse presses that
 * reach it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/tv/dialog.h"
#include "platform/tv/menuview.h"
#include "platform/tv/program.h"
#include "platform/tv/statusline.h"
#include "support/headless_screen.h"

// A status line with the two definitions programs typically have: keys outside dialogs, a
// label inside them, and a hint per help context.
class TTestStatusLine : public TStatusLine {
  public:
    using TStatusLine::TStatusLine;
    std::string Hint(uint16_t helpCtx) override {
        return helpCtx == 0 ? "Ready" : "Context " + std::to_string(helpCtx);
    }
};

inline constexpr uint16_t cmTestOne = 1001;
inline constexpr uint16_t cmTestTwo = 1002;
inline constexpr uint16_t cmTestThree = 1003;

class TTestApp : public TApplication {
  public:
    std::unique_ptr<TStatusLine> InitStatusLine(TRect r) override {
        // Cuts the rectangle down to its bottom row: with r.b.y at 25 the line takes row 24 alone.
        r.a.y = r.b.y - 1;
        std::vector<TStatusDef> defs;
        defs.emplace_back(0, 0,
                          std::vector<TStatusItem>{{"~F10~ Menu", kbF10, cmMenu},
                                                   {"~Alt-X~ Quit", kbAltX, cmQuit}});
        // Takes help contexts from 1 up, so the two key items belong to context 0 alone.
        defs.emplace_back(1, 0xFFFF, std::vector<TStatusItem>{{"Label", 0, 0}});
        return std::make_unique<TTestStatusLine>(r, std::move(defs));
    }
    std::unique_ptr<TMenuBar> InitMenuBar(TRect r) override {
        r.b.y = r.a.y + 1;
        TMenu menu{{SubMenu("~F~ile", {MenuItem("~O~ne", cmTestOne), MenuLine(),
                                       MenuItem("~T~wo", cmTestTwo)}),
                    SubMenu("~E~dit", {MenuItem("T~h~ree", cmTestThree)})}};
        return std::make_unique<TMenuBar>(r, std::move(menu));
    }
    // The base class goes first, so a command it clears is not recorded. What remains is stored
    // and then cleared, which marks it as handled.
    void HandleEvent(TEvent& event) override {
        TApplication::HandleEvent(event);
        if (event.What == evCommand) {
            LastCommand = event.Message.Command;
            ClearEvent(event);
        }
    }
    // Keeps the latest command until another replaces it; 0 means none has been recorded.
    uint16_t LastCommand = 0;
};

// A headless screen and a program on it.
class TvTest : public ::testing::Test, protected THeadlessScreen<> {
  protected:
    explicit TvTest(int width = 80, int height = 25) : THeadlessScreen(width, height) {
        App = std::make_unique<TTestApp>();
        App->Init();
        App->DrawView();
    }

    // The screen position of a view's local point.
    static TPoint At(const TView* v, int x, int y) { return v->MakeGlobal({x, y}); }

    // As a member it is destroyed before the base classes, so the screen outlives the program
    // drawn on it.
    std::unique_ptr<TTestApp> App;
};

// A selectable view that counts what reaches it.
class TProbe : public TView {
  public:
    explicit TProbe(const TRect& r, bool takesOwnPress = false)
        : TView(r), takesOwnPress_(takesOwnPress) {
        Options |= ofSelectable;
        EventMask |= evBroadcast;
    }
    void HandleEvent(TEvent& event) override {
        if (event.What == evBroadcast && event.Message.Command == cmTestOne)
            ++Broadcasts;
        if (event.What == evMouseDown) {
            // Counted before the early return, so a press the probe keeps for itself still shows
            // up here.
            ++Presses;
            LastButtons = event.Mouse.Buttons;
            if (takesOwnPress_ && event.Mouse.Buttons == mbRightButton) {
                ClearEvent(event);  // handled before the view's own handling: no focus change
                return;
            }
        }
        TView::HandleEvent(event);
    }
    int Broadcasts = 0;
    int Presses = 0;
    uint8_t LastButtons = 0;

  private:
    bool takesOwnPress_;
};
