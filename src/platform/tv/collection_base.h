#pragma once

#include <string>

// What every collection shows to the views that list it (list boxes), whatever its items.
class TCollectionBase {
  public:
    virtual ~TCollectionBase() = default;

    virtual int GetCount() const noexcept = 0;
    // The text a list shows for item index; empty for collections of non-text items.
    virtual std::string ItemText(int /*index*/) const { return {}; }
};
