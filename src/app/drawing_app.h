#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/info_views.h"
#include "catalogue/catalogue_listener.h"
#include "platform/tv/program.h"

class TMenuBar;
class TProgressWindow;
class TStatusLine;

// The application: menu bar, status line with hints, the clock and the drawing count; loads
// the catalogue and the settings at start and saves the catalogue at the end. It shows what
// the catalogue tells: the count, the clock during long work, a wait window while the file is
// read or written, and a broadcast (cmCatalogueChanged, cmCatalogueReplaced) to the views.
class TDrawingApp : public TApplication, private TCatalogueListener {
  public:
    TDrawingApp();
    ~TDrawingApp() override;

    // Saves the catalogue when it changed and was not saved on the way out, and lets the
    // collections go. Call once, after Run and before the application is destroyed. Gives what
    // could not be saved when the user could not be asked (the program was told to end from
    // outside); the user has been told otherwise.
    [[nodiscard]] std::string Done();

    // Leaving (cmQuit) saves first; when that fails the user may try again, leave without
    // saving or stay.
    bool Valid(uint16_t command) override;

    void GetEvent(TEvent& event) override;
    void HandleEvent(TEvent& event) override;
    // What no view of a modal run took: F1 there opens the help of that place.
    void EventError(TEvent& event) override;
    void Idle() override;
    std::unique_ptr<TMenuBar> InitMenuBar(TRect r) override;
    std::unique_ptr<TStatusLine> InitStatusLine(TRect r) override;

    // What loading had to tell the user, shown once the screen is built.
    void ShowMessages(const std::vector<std::string>& messages);
    // While a picture is shown away from the screen: the notice on the status line, the clock
    // going on.
    void ShowPictureNotice(std::string_view notice);
    // While a save waits for another VESK's save of the same file; empty when the wait is over.
    void ShowSaveWait(const std::string& text);

    TClockView* ClockView = nullptr;         // owned by the application as a subview
    TDrawingCountView* CountView = nullptr;  // owned by the application as a subview

  private:
    void Changed() override;
    void CountChanged() override;
    void Replaced() override;
    void WorkBegins() override;
    void WorkStep() override;
    void WorkEnds() override;

    void Dispatch(uint16_t command, void* infoPtr);
    void ShowHelpHere();
    void RefreshDuringWork();
    [[nodiscard]] bool SaveBeforeLeaving();

    TView* idleTop_ = nullptr;  // the top view when the idle work last ran; only compared
    bool leftSaved_ = false;    // the way out saved, or the user chose to leave without
    bool helpShown_ = false;    // a help window is open: F1 opens no second one
    int work_ = 0;              // long work on the catalogue's file begun and not yet ended
    std::unique_ptr<TProgressWindow> wait_;  // shown while work_ is above 0
};
