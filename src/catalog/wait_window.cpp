/*
 * Puts a 26 by 5 box on the desktop for as long as a scope lasts: the constructor inserts it and
 * flushes the screen, and the destructor deletes it through the pointer that Insert returned.
 */
#include "catalog/wait_window.h"

#include "platform/tv/program.h"
#include "platform/tv/statictext.h"
#include "platform/tv/window.h"

std::unique_ptr<TWindow> NewWaitWindow() {
    auto window = std::make_unique<TWindow>(TRect(27, 8, 53, 13), "", wnNoNumber);
    window->Flags = 0;
    window->Insert(std::make_unique<TStaticText>(TRect(2, 2, 24, 3), "\x03Wait a moment, please"));
    return window;
}

TWaitWindowScope::TWaitWindowScope() {
    if (TProgram::DeskTop == nullptr)
        return;
    window_ = TProgram::DeskTop->Insert(NewWaitWindow());
    if (TProgram::Application != nullptr)
        TProgram::Application->FlushScreen();
}

TWaitWindowScope::~TWaitWindowScope() {
    // window_ is still null when there was no desktop at construction, so there is nothing to
    // delete.
    if (window_ != nullptr && TProgram::DeskTop != nullptr)
        TProgram::DeskTop->Delete(window_);
}
