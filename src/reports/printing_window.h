#pragma once

class TWindow;

// For its lifetime: "Printing..." on the desktop, and the print command waits on the user, so
// that Esc (or the program being asked to end) stops a print the command keeps waiting.
class TPrintingScope {
  public:
    TPrintingScope();
    ~TPrintingScope();
    TPrintingScope(const TPrintingScope&) = delete;
    TPrintingScope& operator=(const TPrintingScope&) = delete;

  private:
    TWindow* window_ = nullptr;  // owned by the desktop while shown
};
