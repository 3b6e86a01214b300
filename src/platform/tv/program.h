#pragma once

#include <deque>
#include <memory>

#include "platform/tv/desktop.h"
#include "platform/tv/driver.h"
#include "platform/tv/group.h"

class TStatusLine;
class TMenuBar;

// The program: the root view on the screen, holding the desktop, the menu bar and the status
// line, and the source of every event (the driver's input and the queue of posted events).
//
// Views can be built before the program exists. A derived constructor that needs the desktop
// calls Init() first; Run() calls it when nobody did.
class TProgram : public TGroup {
  public:
    TProgram();
    ~TProgram() override;

    // The program and its standard views (owned by the program); null while there is none.
    static TProgram* Application;
    static TDeskTop* DeskTop;
    static TStatusLine* StatusLine;
    static TMenuBar* MenuBar;

    // Builds the status line, menu bar and desktop through the Init* factories (once).
    void Init();
    virtual std::unique_ptr<TStatusLine> InitStatusLine(TRect r);
    virtual std::unique_ptr<TMenuBar> InitMenuBar(TRect r);
    virtual std::unique_ptr<TDeskTop> InitDeskTop(TRect r);

    // Runs the event loop until cmQuit, or until the program is asked from outside to end.
    virtual void Run();
    // Whether, and how, the program has been asked from outside to end (see TDriver). From then
    // on every modal run ends with cmCancel as soon as it asks for an event.
    static TLeaveRequest LeaveRequested();
    void GetEvent(TEvent& event) override;
    void PutEvent(const TEvent& event) override;
    void HandleEvent(TEvent& event) override;
    // Runs whenever no event waits: the status line follows the focus, the command set is
    // announced when it changed.
    virtual void Idle();
    TPalette GetPalette() const override;

    // Shows the screen with the focused view's cursor.
    void FlushScreen();
    // How often a held mouse button repeats (evMouseAuto).
    static constexpr int AutoRepeatMs = 50;

  private:
    void OnScreenResized();
    std::deque<TEvent> pending_;
    bool initialized_ = false;
};

class TApplication : public TProgram {
  public:
    TApplication() = default;
};
