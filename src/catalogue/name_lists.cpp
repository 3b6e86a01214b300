/*
 * Gathers distinct names in a hash set and sorts them only when a list is asked for; the builder
 * feeds three gatherers from each record.
 */
#include "catalogue/name_lists.h"

#include <algorithm>
#include <string>
#include <vector>

void TNameGatherer::Add(std::string_view name) {
    if (!name.empty() && name != NoneText)
        names_.insert(name);
}

std::unique_ptr<TStringCollection> TNameGatherer::List() const {
    std::vector<std::string_view> sorted(names_.begin(), names_.end());
    // Must be the byte order the list itself keeps, so that each Insert lands at the end.
    std::sort(sorted.begin(), sorted.end(),
              [](std::string_view a, std::string_view b) { return CompareBytes(a, b) < 0; });
    auto list = std::make_unique<TStringCollection>(100, 100);
    for (const std::string_view name : sorted)
        list->Insert(std::string(name));
    return list;
}

void TNameListsBuilder::Add(const TDrawing& drawing) {
    Salesmen.Add(drawing.Salesman());
    Clients.Add(drawing.Client());
    Products.Add(drawing.Product());
    Highest = std::max(Highest, drawing.Number);
}
