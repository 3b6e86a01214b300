/*
 * Shows a "Printing..." window and lets the user stop a print while the program waits for the
 * print command. The scope's constructor hands KeepPrinting to the print pipe as its KeepOn
 * callback and its destructor takes it back, so the hook and the window last as long as the scope.
 * Without a desktop only the hook is set.
 */
#include "reports/printing_window.h"

#include <memory>

#include "platform/dos/print_pipe.h"
#include "platform/tv/program.h"
#include "platform/tv/screen.h"
#include "platform/tv/statictext.h"
#include "platform/tv/window.h"

namespace {

// Esc (or Ctrl-C, which a terminal user tries first) stops the print; whatever else came
// meanwhile is handled once the print is over.
bool KeepPrinting() {
    if (TProgram::LeaveRequested() != TLeaveRequest::None)
        return false;
    if (TProgram::Application != nullptr)
        TProgram::Application->Idle();
    TScreen* screen = TScreen::Instance;
    TEvent event;
    while (screen != nullptr && screen->NextEvent(event, 0)) {
        if (event.What == evKeyDown &&
            (event.KeyDown.KeyCode == kbEsc || event.KeyDown.KeyCode == CtrlKey('c')))
            return false;
        // Events are read from the screen itself, so the others have to be handed to the
        // application here; with no application they are dropped.
        if (TProgram::Application != nullptr)
            TProgram::Application->PutEvent(event);
    }
    return true;
}

}  // namespace

TPrintingScope::TPrintingScope() {
    dos::PrintWaiting waiting;
    waiting.KeepOn = KeepPrinting;
    dos::SetPrintWaiting(std::move(waiting));
    if (TProgram::DeskTop == nullptr)
        return;
    auto window = std::make_unique<TWindow>(TRect(25, 8, 55, 13), "Printing...", wnNoNumber);
    // No flags: the user cannot move, resize or close the window, which the scope removes itself.
    window->Flags = 0;
    window->Insert(std::make_unique<TStaticText>(TRect(2, 2, 28, 3),
                                                 "\x03"
                                                 "Esc stops the print"));
    window_ = TProgram::DeskTop->Insert(std::move(window));
    // Drawn now, since the print that follows may keep the program from its usual redrawing.
    if (TProgram::Application != nullptr)
        TProgram::Application->FlushScreen();
}

TPrintingScope::~TPrintingScope() {
    dos::SetPrintWaiting({});
    if (window_ != nullptr && TProgram::DeskTop != nullptr)
        TProgram::DeskTop->Delete(window_);
}
