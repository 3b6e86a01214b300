#pragma once

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/tv/collection.h"
#include "platform/tv/objstream.h"

// How collections are stored, after their type number: Count, Limit and Delta (16-bit signed),
// the Count items, then for sorted collections the Duplicates byte. Object items are stored
// objects with their own type numbers; string items are length-prefixed texts.
//
// Loading never leaves a null item and never trusts the numbers: a negative Count, an item that
// is null, of another type or cut short, a Duplicates byte other than 0 or 1, or any read failure
// puts the stream in error and stops. The items read whole before that stay in the collection:
// its Count says how many there are, the stream's Status that the rest was lost. A Count above
// MaxCollectionSize gives the items that fit; those beyond are read and counted for a caller who
// asks (the catalogue tells the user), and otherwise stop the reading as damage does. Limit and
// Delta are not needed to read the items, so impossible ones (Limit negative, below Count or
// above MaxCollectionSize; Delta negative, or 0 for a collection made to grow) give way to the
// collection's own and cost no item.
//
// A stored sorted collection of records is then a few lines:
//   class TPartList : public TSortedCollection<TPart>, public TStreamable {
//     public:
//       TPartList(int limit, int delta) : TSortedCollection(limit, delta) {}
//       int Compare(const std::string_view& a, const std::string_view& b) const override {
//           return CompareBytes(a, b);
//       }
//       std::string_view KeyOf(const TPart& part) const override { return part.Name; }
//       uint16_t StreamType() const noexcept override { return 150; }
//       void Store(TStream& s) const override { StoreSortedCollection(s, *this); }
//       static std::unique_ptr<TStreamable> Load(TStream& s) {
//           return LoadSortedCollection<TPartList>(s, 20, 20);
//       }
//   };
//   RegisterType({150, &TPartList::Load});  // at start-up, beside TPart's own declaration

struct TCollectionHeader {
    int Count = 0;
    int Limit = 0;
    int Delta = 0;
};

void WriteCollectionHeader(TStream& s, const TCollectionHeader& header);
// False, with the stream in stReadError, for a negative Count; Limit and Delta as stored.
bool ReadCollectionHeader(TStream& s, TCollectionHeader& header);
bool IsPossibleLimit(const TCollectionHeader& header) noexcept;
// A Delta of 0 never lets the list grow: a collection made to grow (its own Delta above 0, as
// the catalogue and the printer list are) keeps its own, one made to stay full (the settings)
// takes it.
bool IsPossibleDelta(const TCollectionHeader& header, int ownDelta) noexcept;
// Reads the Duplicates byte after the items: false, with the stream in stReadError, unless it
// is 0 or 1.
bool ReadDuplicatesFlag(TStream& s, bool& duplicates);

template <class Item>
void WriteCollectionHeader(TStream& s, const TBasicCollection<Item>& c) {
    WriteCollectionHeader(s, {c.Count(), c.Limit(), c.Delta()});
}

// Reads the header and takes its possible Limit and Delta; the collection is emptied first.
template <class Item>
bool LoadCollectionHeader(TStream& s, TBasicCollection<Item>& c, int& count) {
    c.FreeAll();
    TCollectionHeader header;
    if (!ReadCollectionHeader(s, header))
        return false;
    c.SetLimit(IsPossibleLimit(header) ? header.Limit : std::max(c.Limit(), header.Count));
    if (IsPossibleDelta(header, c.Delta()))
        c.SetDelta(header.Delta);
    count = header.Count;
    return true;
}

template <class T>
void StoreCollection(TStream& s, const TCollection<T>& c) {
    WriteCollectionHeader(s, c);
    for (int i = 0; i < c.Count(); ++i)
        s.Put(c.At(i));
}

// Takes no notice of the items as they come.
struct TIgnoreItems {
    template <class T>
    void operator()(const T&) const noexcept {}
};

// The next stored item of a collection: null, with the stream in error, unless it was read whole.
template <class T>
std::unique_ptr<T> GetCollectionItem(TStream& s) {
    std::unique_ptr<T> item = s.template GetAs<T>();
    if (s.Status() != stOk)
        return nullptr;
    if (!item)
        s.Error(stGetError, 0);
    return item;
}

// True when the whole collection was read. onItem sees each item once it is in the collection,
// while its bytes are still in the cache: what is gathered from the items costs far less then
// than in a second pass over them all. With unheld, the items stored beyond MaxCollectionSize
// are read too and their number put there (the reading stops at the first one that is not
// whole, as damage); without it, they are damage.
template <class T, class OnItem = TIgnoreItems>
bool LoadCollectionItems(TStream& s, TCollection<T>& c, OnItem onItem = {}, int* unheld = nullptr) {
    int count = 0;
    if (!LoadCollectionHeader(s, c, count))
        return false;
    const int held = std::min(count, MaxCollectionSize);
    for (int i = 0; i < held; ++i) {
        std::unique_ptr<T> item = GetCollectionItem<T>(s);
        if (!item)
            return false;
        const T& added = *item;
        c.AtInsert(c.Count(), std::move(item));
        onItem(added);
    }
    if (count > held && unheld == nullptr) {
        s.Error(stReadError, 0);
        return false;
    }
    for (int i = held; i < count; ++i) {
        if (!GetCollectionItem<T>(s))
            return false;
        ++*unheld;
    }
    return true;
}

template <class T, class Key>
void StoreSortedCollection(TStream& s, const TSortedCollection<T, Key>& c) {
    StoreCollection(s, c);
    s.WriteU8(c.Duplicates() ? 1 : 0);
}

template <class T, class Key, class OnItem = TIgnoreItems>
bool LoadSortedCollectionItems(TStream& s, TSortedCollection<T, Key>& c, OnItem onItem = {},
                               int* unheld = nullptr) {
    if (!LoadCollectionItems(s, c, std::move(onItem), unheld))
        return false;
    bool duplicates = false;
    if (!ReadDuplicatesFlag(s, duplicates))
        return false;
    c.SetDuplicates(duplicates);
    return true;
}

void StoreStringCollection(TStream& s, const TStringCollection& c);
bool LoadStringCollectionItems(TStream& s, TStringCollection& c);

// Loaders for the registry: C is built from args (its capacity and growth when the stored
// header is unusable), then filled from the stream.
template <class C, class... Args>
std::unique_ptr<TStreamable> LoadSortedCollection(TStream& s, Args&&... args) {
    auto c = std::make_unique<C>(std::forward<Args>(args)...);
    LoadSortedCollectionItems(s, *c);
    return c;
}

template <class C, class... Args>
std::unique_ptr<TStreamable> LoadStringCollection(TStream& s, Args&&... args) {
    auto c = std::make_unique<C>(std::forward<Args>(args)...);
    LoadStringCollectionItems(s, *c);
    return c;
}
