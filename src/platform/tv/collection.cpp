/*
 * Keeps a list of strings sorted by the virtual Compare, which is CompareBytes unless overridden.
 * Insert and IndexOf both begin with the binary search in Search, so its answer depends on the
 * items being in Compare's order.
 */
#include "platform/tv/collection.h"

#include <algorithm>
#include <cstring>

#include "platform/tv/collection_stream.h"

int CompareBytes(std::string_view a, std::string_view b) noexcept {
    const size_t common = std::min(a.size(), b.size());
    // An empty view may hold a null pointer, which memcmp must not get even for length 0.
    if (common != 0) {
        const int order = std::memcmp(a.data(), b.data(), common);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

const std::string& TStringCollection::At(int index) const noexcept {
    static const std::string kNone;
    return ValidIndex(index) ? ItemAt(index) : kNone;
}

bool TStringCollection::Search(const std::string& key, int& index) const {
    return collection_detail::SearchSorted(
        Count(), [&](int i) { return Compare(At(i), key); }, index);
}

CollectionResult TStringCollection::Insert(std::string item) {
    int index = 0;
    if (Search(item, index)) {
        if (!duplicates_)
            return CollectionResult::Duplicate;
        // Search gives the first equal item; stepping past the rest keeps duplicates in order of
        // arrival. Adding "b" to a, b, b, c moves index from 1 to 3.
        while (index < Count() && Compare(At(index), item) == 0)
            ++index;
    }
    return AtInsert(index, std::move(item));
}

int TStringCollection::IndexOf(const std::string& item) const {
    int index = 0;
    // An overridden Compare may call different texts equal, so the text itself is checked before
    // the scan.
    if (Search(item, index) && At(index) == item)
        return index;
    for (int i = 0; i < Count(); ++i)
        if (At(i) == item)
            return i;
    return -1;
}

void TStringCollection::Store(TStream& s) const {
    StoreStringCollection(s, *this);
}

std::unique_ptr<TStreamable> TStringCollection::Load(TStream& s) {
    return LoadStringCollection<TStringCollection>(s, 10, 10);
}
