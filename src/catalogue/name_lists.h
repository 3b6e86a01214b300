#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "catalogue/drawing.h"
#include "platform/tv/collection.h"

// The distinct names of one field but "none", put into a name list in its order at the end:
// appending sorted names costs nothing, where inserting thousands at their places would move the
// list each time, and most records repeat a name already seen.
class TNameGatherer {
  public:
    void Add(std::string_view name);
    // A new list of the names added, in byte order.
    std::unique_ptr<TStringCollection> List() const;

  private:
    // Lifetime: the texts of the records added, which must outlive the gatherer's List.
    std::unordered_set<std::string_view> names_;
};

// The three name lists and the highest number of a set of records.
struct TNameListsBuilder {
    void Add(const TDrawing& drawing);

    TNameGatherer Salesmen, Clients, Products;
    uint16_t Highest = 0;
};
