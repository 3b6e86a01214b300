#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/tv/collection_base.h"
#include "platform/tv/objstream.h"

// Collections that own their items. Count, Limit and Delta keep their classic meaning, which
// stored files carry: Limit is the capacity, and a full collection grows it by Delta; one with
// Delta 0 that is full cannot take another item. No collection holds more than
// MaxCollectionSize items. Nothing here throws on a refused insert: the caller gets the result.

inline constexpr int MaxCollectionSize = 16380;

enum class CollectionResult {
    Ok,
    IndexError,  // an index outside the collection
    Overflow,    // full, and it could not grow
    Duplicate,   // a sorted collection without Duplicates already holds an equal key
    NullItem,    // collections never hold a null item
};

// Byte-wise order of two texts by unsigned codes, a proper prefix first: -1, 0 or 1.
int CompareBytes(std::string_view a, std::string_view b) noexcept;

namespace collection_detail {

// The first index whose item does not sort before the key (compareAt(i) compares item i with
// the key), and whether an item there equals it. Any answer of compareAt is safe.
template <class CompareAt>
bool SearchSorted(int count, CompareAt&& compareAt, int& index) {
    int low = 0;
    int high = count - 1;
    bool found = false;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        int order = compareAt(middle);
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (order == 0)
                found = true;
        }
    }
    index = low;
    return found;
}

}  // namespace collection_detail

// What every collection shares, whatever it holds; Item is std::unique_ptr<T> or std::string.
template <class Item>
class TBasicCollection : public TCollectionBase {
  public:
    TBasicCollection(const TBasicCollection&) = delete;
    TBasicCollection& operator=(const TBasicCollection&) = delete;

    int GetCount() const noexcept override { return Count(); }
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    int Limit() const noexcept { return limit_; }
    int Delta() const noexcept { return delta_; }

    // Never below Count nor above MaxCollectionSize.
    void SetLimit(int limit);
    // Never negative; at most what a stored 16-bit field holds.
    void SetDelta(int delta) noexcept { delta_ = std::clamp(delta, 0, 32767); }

    // index may be Count (append). A refused item is destroyed.
    CollectionResult AtInsert(int index, Item item);
    // Replaces the item at index, destroying the old one. A refused item is destroyed.
    CollectionResult AtPut(int index, Item item);
    // Takes the item out and gives it to the caller; an empty Item for a bad index.
    Item AtDelete(int index);
    // Takes the item out and destroys it; false for a bad index.
    bool AtFree(int index);
    // Destroys every item; Limit stays.
    void FreeAll() noexcept { items_.clear(); }

  protected:
    TBasicCollection(int limit, int delta) {
        SetDelta(delta);
        SetLimit(limit);
    }

    bool ValidIndex(int index) const noexcept { return index >= 0 && index < Count(); }
    const Item& ItemAt(int index) const noexcept { return items_[static_cast<size_t>(index)]; }

  private:
    static bool Holdable(const Item& item) noexcept {
        if constexpr (std::is_same_v<Item, std::string>)
            return true;
        else
            return item != nullptr;
    }

    std::vector<Item> items_;
    int limit_ = 0;
    int delta_ = 0;
};

template <class Item>
void TBasicCollection<Item>::SetLimit(int limit) {
    // Limit is the stored capacity; the vector itself grows geometrically, so growing by a
    // small Delta does not copy every item each time.
    limit_ = std::clamp(limit, Count(), MaxCollectionSize);
}

template <class Item>
CollectionResult TBasicCollection<Item>::AtInsert(int index, Item item) {
    if (index < 0 || index > Count())
        return CollectionResult::IndexError;
    if (!Holdable(item))
        return CollectionResult::NullItem;
    if (Count() == limit_)
        SetLimit(limit_ + delta_);
    if (Count() == limit_)
        return CollectionResult::Overflow;
    items_.insert(items_.begin() + index, std::move(item));
    return CollectionResult::Ok;
}

template <class Item>
CollectionResult TBasicCollection<Item>::AtPut(int index, Item item) {
    if (!ValidIndex(index))
        return CollectionResult::IndexError;
    if (!Holdable(item))
        return CollectionResult::NullItem;
    items_[static_cast<size_t>(index)] = std::move(item);
    return CollectionResult::Ok;
}

template <class Item>
Item TBasicCollection<Item>::AtDelete(int index) {
    if (!ValidIndex(index))
        return Item{};
    Item item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    return item;
}

template <class Item>
bool TBasicCollection<Item>::AtFree(int index) {
    if (!ValidIndex(index))
        return false;
    items_.erase(items_.begin() + index);
    return true;
}

// A collection of owned objects, in the order they were put in.
template <class T>
class TCollection : public TBasicCollection<std::unique_ptr<T>> {
    using Base = TBasicCollection<std::unique_ptr<T>>;

  public:
    using ItemType = T;

    TCollection(int limit, int delta) : Base(limit, delta) {}

    // The item at index, owned by the collection; null for a bad index.
    T* At(int index) const noexcept {
        return this->ValidIndex(index) ? this->ItemAt(index).get() : nullptr;
    }

    // At the end here; at its sorted place in sorted collections. A refused item is destroyed.
    virtual CollectionResult Insert(std::unique_ptr<T> item) {
        return this->AtInsert(this->Count(), std::move(item));
    }
    // Where the collection holds this very object; -1 when it does not.
    virtual int IndexOf(const T* item) const;

    // The action must not insert or remove items.
    template <class Action>
    void ForEach(Action&& action) const {
        for (int i = 0; i < this->Count(); ++i)
            action(*At(i));
    }
    template <class Test>
    T* FirstThat(Test&& test) const {
        for (int i = 0; i < this->Count(); ++i)
            if (test(*At(i)))
                return At(i);
        return nullptr;
    }
    template <class Test>
    T* LastThat(Test&& test) const {
        for (int i = this->Count() - 1; i >= 0; --i)
            if (test(*At(i)))
                return At(i);
        return nullptr;
    }
};

template <class T>
int TCollection<T>::IndexOf(const T* item) const {
    for (int i = 0; i < this->Count(); ++i)
        if (At(i) == item && item != nullptr)
            return i;
    return -1;
}

// Objects kept in the order of their keys. Compare(a, b) answers -1, 0 or 1 for a before, equal
// to or after b; Search calls it as Compare(key of an item, key searched for).
template <class T, class Key = std::string_view>
class TSortedCollection : public TCollection<T> {
  public:
    TSortedCollection(int limit, int delta) : TCollection<T>(limit, delta) {}

    virtual int Compare(const Key& a, const Key& b) const = 0;
    // By value: a view of the key is enough and costs no copy.
    virtual Key KeyOf(const T& item) const = 0;

    // True when an item has an equal key; index is then the first such item, otherwise where
    // the key would be inserted (Count when every item sorts before it).
    bool Search(const Key& key, int& index) const {
        return collection_detail::SearchSorted(
            this->Count(), [&](int i) { return Compare(KeyOf(*this->At(i)), key); }, index);
    }

    // At its sorted place, after any equal keys when Duplicates are allowed; an equal key is
    // otherwise refused (Duplicate) and the item destroyed.
    CollectionResult Insert(std::unique_ptr<T> item) override;
    // Found through Search; a collection that has fallen out of order is searched item by item.
    int IndexOf(const T* item) const override;

    bool Duplicates() const noexcept { return duplicates_; }
    void SetDuplicates(bool duplicates) noexcept { duplicates_ = duplicates; }

  private:
    bool duplicates_ = false;
};

template <class T, class Key>
CollectionResult TSortedCollection<T, Key>::Insert(std::unique_ptr<T> item) {
    if (!item)
        return CollectionResult::NullItem;
    const Key& key = KeyOf(*item);
    int index = 0;
    if (Search(key, index)) {
        if (!duplicates_)
            return CollectionResult::Duplicate;
        while (index < this->Count() && Compare(KeyOf(*this->At(index)), key) == 0)
            ++index;
    }
    return this->AtInsert(index, std::move(item));
}

template <class T, class Key>
int TSortedCollection<T, Key>::IndexOf(const T* item) const {
    if (item == nullptr)
        return -1;
    const Key& key = KeyOf(*item);
    int index = 0;
    if (Search(key, index)) {
        for (; index < this->Count() && Compare(KeyOf(*this->At(index)), key) == 0; ++index)
            if (this->At(index) == item)
                return index;
    }
    return TCollection<T>::IndexOf(item);
}

// The platform's plain string collection, as a stored type.
inline constexpr uint16_t StringCollectionType = 51;

// Owned texts in byte-wise order (Compare may be overridden); the empty text stands for the
// absent string of stored files.
class TStringCollection : public TBasicCollection<std::string>, public TStreamable {
  public:
    TStringCollection(int limit, int delta) : TBasicCollection(limit, delta) {}

    // The text at index; the empty text for a bad index.
    const std::string& At(int index) const noexcept;
    std::string ItemText(int index) const override { return At(index); }

    virtual int Compare(const std::string& a, const std::string& b) const {
        return CompareBytes(a, b);
    }
    // As TSortedCollection::Search.
    bool Search(const std::string& key, int& index) const;
    // At its sorted place; an equal text is refused (Duplicate) unless Duplicates are allowed.
    virtual CollectionResult Insert(std::string item);
    // Where an equal text is (through Search, then item by item); -1 when there is none.
    int IndexOf(const std::string& item) const;

    bool Duplicates() const noexcept { return duplicates_; }
    void SetDuplicates(bool duplicates) noexcept { duplicates_ = duplicates; }

    // The action must not insert or remove items.
    template <class Action>
    void ForEach(Action&& action) const {
        for (int i = 0; i < Count(); ++i)
            action(At(i));
    }
    template <class Test>
    const std::string* FirstThat(Test&& test) const {
        for (int i = 0; i < Count(); ++i)
            if (test(At(i)))
                return &At(i);
        return nullptr;
    }
    template <class Test>
    const std::string* LastThat(Test&& test) const {
        for (int i = Count() - 1; i >= 0; --i)
            if (test(At(i)))
                return &At(i);
        return nullptr;
    }

    uint16_t StreamType() const noexcept override { return StringCollectionType; }
    void Store(TStream& s) const override;
    static std::unique_ptr<TStreamable> Load(TStream& s);

  private:
    bool duplicates_ = false;
};
