#pragma once

// Shows the wait window on the desktop while file work runs, when there is a desktop.
class TWaitWindowScope {
  public:
    TWaitWindowScope();
    ~TWaitWindowScope();
    TWaitWindowScope(const TWaitWindowScope&) = delete;
    TWaitWindowScope& operator=(const TWaitWindowScope&) = delete;
};
