#pragma once

#include <memory>

class TWindow;

// The small window that asks the user to wait while the catalogue files are read or written.
std::unique_ptr<TWindow> NewWaitWindow();

// Shows the wait window on the desktop for its lifetime, when there is a desktop. No events are
// handled meanwhile, so the screen is shown at once.
class TWaitWindowScope {
  public:
    TWaitWindowScope();
    ~TWaitWindowScope();
    TWaitWindowScope(const TWaitWindowScope&) = delete;
    TWaitWindowScope& operator=(const TWaitWindowScope&) = delete;

  private:
    TWindow* window_ = nullptr;  // owned by the desktop while shown
};
