#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/tv/listviewer.h"

// Typing in a list of names: each letter moves the focus to the first entry that begins with
// the letters typed so far, without regard to case; Backspace takes the last one back; after a
// second without typing the next letter starts a new search.
class TTypeAhead {
  public:
    static constexpr uint64_t PauseMs = 1000;

    // The entry to focus for a typed key at time now (ms); none when the key is not part of
    // the search or no entry begins with the letters. Taken tells whether the key was used.
    std::optional<int> Key(uint16_t keyCode, uint64_t now, int count,
                           const std::function<std::string(int)>& textOf, bool& taken);
    void Reset() { typed_.clear(); }
    const std::string& Typed() const noexcept { return typed_; }

  private:
    std::optional<int> FirstBeginning(const std::string& prefix, int count,
                                      const std::function<std::string(int)>& textOf) const;

    std::string typed_;  // folded to one case
    uint64_t last_ = 0;
};

// A list box of names that searches as the user types; everything else it does as before.
class TTypeAheadListBox : public TListBox {
  public:
    using TListBox::TListBox;
    void HandleEvent(TEvent& event) override;
    void NewList(TCollectionBase* list) override;

  private:
    TTypeAhead typeAhead_;
};
