#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "catalog/drawing.h"
#include "platform/tv/collection.h"

// The distinct names of one field but "none", put into a name list in its order at the end:
// appending sorted names costs nothing, where inserting thousands at their places would move the
// list each time, and most records repeat a name already seen.
class TNameGatherer {
  public:
    void Add(std::string_view name);
    void FillList(TStringCollection& list);

  private:
    void Grow();

    // Lifetime: the texts of the records added, which must outlive the gatherer's FillList.
    std::vector<std::string_view> names_;
    // The names again, open-addressed and at most a quarter full; an empty view is a free slot.
    // A set of nodes costs an allocation per name, and loading spends most of its time here.
    std::vector<std::string_view> slots_;
};

// The three name lists and the highest number of a set of records.
class TNameListsBuilder {
  public:
    void Add(const TDrawing& drawing);
    // Makes Salesmen, Clients and Products anew of the names added; raises LastNumber to the
    // highest number added.
    void Publish();

  private:
    TNameGatherer salesmen_, clients_, products_;
    uint16_t highest_ = 0;
};
