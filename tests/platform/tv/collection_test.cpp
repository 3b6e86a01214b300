/*
 * Checks collections in memory: how they grow, who owns the items, and how sorted ones search and
 * insert. Items count themselves while alive, so a leak or an early destruction shows up as a
 * wrong total. The sorted tests use a collection ordered by the bytes of the item's name, and the
 * string tests use the plain string collection and one whose comparison never finds two texts
 * equal. Contents are flattened into a vector through ForEach, so that order and number are
 * compared in one step.
 */
#include "platform/tv/collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An item that counts how many of its kind are alive, so lost or leaked items show.
struct TItem {
    // Only this constructor adds to the count, whereas the destructor takes one off for a copied
    // item too. Items are therefore handed around by pointer and not copied.
    explicit TItem(std::string name, int* alive = nullptr) : Name(std::move(name)), Alive(alive) {
        if (Alive != nullptr)
            ++*Alive;
    }
    ~TItem() {
        if (Alive != nullptr)
            --*Alive;
    }
    std::string Name;
    int* Alive;  // outlives the item, or null
};

class TNamedItems : public TSortedCollection<TItem> {
  public:
    TNamedItems(int limit = 10, int delta = 10) : TSortedCollection(limit, delta) {}
    int Compare(const std::string_view& a, const std::string_view& b) const override {
        return CompareBytes(a, b);
    }
    // The key is a view of Name, not a copy. Changing Name in place changes the key but does not
    // move the item.
    std::string_view KeyOf(const TItem& item) const override { return item.Name; }
};

// Keeps insertion order: every item sorts before any key.
class TInsertionOrder : public TStringCollection {
  public:
    // Room for four texts, and a delta of 0 means the limit cannot rise.
    TInsertionOrder() : TStringCollection(4, 0) {}
    // As 0 is never returned, Search reports no match and Insert refuses nothing as a duplicate.
    int Compare(const std::string&, const std::string&) const override { return -1; }
};

std::vector<std::string> Names(const TNamedItems& items) {
    std::vector<std::string> names;
    items.ForEach([&](const TItem& item) { names.push_back(item.Name); });
    return names;
}

std::vector<std::string> Texts(const TStringCollection& texts) {
    std::vector<std::string> all;
    texts.ForEach([&](const std::string& text) { all.push_back(text); });
    return all;
}

}  // namespace

// The limit rises only when an insert finds the collection full: 100 inserts leave it at 100, the
// 101st makes it 200. From 20 by 20, 51 items need 40 and then 60; from 0 by 3, seven items need
// 3, 6 and 9. A step past the maximum is cut short, so 16300 + 100 ends at 16380. A negative limit
// becomes 0, and a limit of 99999 becomes the maximum.
TEST(Collection, LimitGrowsByDeltaUntilItCannot) {
    struct Case {
        int limit;
        int delta;
        int inserts;
        int expectedCount;
        int expectedLimit;
        CollectionResult lastResult;
    } cases[] = {
        {100, 100, 100, 100, 100, CollectionResult::Ok},
        {100, 100, 101, 101, 200, CollectionResult::Ok},  // as the catalogue and name lists grow
        {20, 20, 51, 51, 60, CollectionResult::Ok},
        {4, 0, 4, 4, 4, CollectionResult::Ok},
        {4, 0, 5, 4, 4, CollectionResult::Overflow},  // the settings list cannot grow
        {0, 0, 1, 0, 0, CollectionResult::Overflow},
        {0, 3, 7, 7, 9, CollectionResult::Ok},
        {16300, 100, 16380, 16380, MaxCollectionSize, CollectionResult::Ok},
        {16300, 100, 16381, 16380, MaxCollectionSize, CollectionResult::Overflow},
        {-5, -5, 1, 0, 0, CollectionResult::Overflow},  // nonsense asked for gives an empty box
        {99999, 1, 0, 0, MaxCollectionSize, CollectionResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "limit " << c.limit << " delta " << c.delta << " inserts " << c.inserts);
        TCollection<TItem> items(c.limit, c.delta);
        // Starts as Ok because the last row inserts nothing and still expects Ok.
        CollectionResult last = CollectionResult::Ok;
        for (int i = 0; i < c.inserts; ++i)
            last = items.Insert(std::make_unique<TItem>("x"));
        EXPECT_EQ(last, c.lastResult);
        EXPECT_EQ(items.Count(), c.expectedCount);
        EXPECT_EQ(items.GetCount(), c.expectedCount);
        EXPECT_EQ(items.Limit(), c.expectedLimit);
    }
}

TEST(Collection, ItemsMoveInAndOutByIndexWithoutLeaksOrNulls) {
    // Declared outside the block so that it outlives the items and can be checked after the
    // collection is gone.
    int alive = 0;
    {
        TCollection<TItem> items(2, 1);
        for (const char* name : {"a", "b", "c"})
            EXPECT_EQ(items.Insert(std::make_unique<TItem>(name, &alive)), CollectionResult::Ok);
        EXPECT_EQ(items.AtInsert(0, std::make_unique<TItem>("first", &alive)),
                  CollectionResult::Ok);
        // With four items in the list, index 5 would leave a gap. Insert calls take ownership even
        // when they refuse, so the item handed over is destroyed.
        EXPECT_EQ(items.AtInsert(5, std::make_unique<TItem>("lost", &alive)),
                  CollectionResult::IndexError);
        EXPECT_EQ(items.AtInsert(-1, std::make_unique<TItem>("lost", &alive)),
                  CollectionResult::IndexError);
        // Null is turned away on both paths, which lets a null from At mean just one thing: no
        // such index.
        EXPECT_EQ(items.AtInsert(0, nullptr), CollectionResult::NullItem);
        EXPECT_EQ(items.AtPut(1, nullptr), CollectionResult::NullItem);
        EXPECT_EQ(alive, 4);  // refused items were destroyed

        EXPECT_EQ(items.AtPut(1, std::make_unique<TItem>("A", &alive)), CollectionResult::Ok);
        EXPECT_EQ(alive, 4);  // the replaced item went with it
        EXPECT_EQ(items.At(1)->Name, "A");
        // The list is now first, A, b, c, so the last valid index is 3.
        EXPECT_EQ(items.At(4), nullptr);
        EXPECT_EQ(items.At(-1), nullptr);

        // AtDelete passes ownership to the caller, while AtFree further down destroys the item.
        std::unique_ptr<TItem> taken = items.AtDelete(0);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->Name, "first");
        // Three items are left, so index 3 has just gone out of range.
        EXPECT_EQ(items.AtDelete(3), nullptr);
        EXPECT_EQ(items.Count(), 3);
        EXPECT_EQ(alive, 4);  // the caller holds the taken one

        TItem* c = items.At(2);
        EXPECT_EQ(items.IndexOf(c), 2);
        // The taken item is still alive but no longer in the list. IndexOf compares pointers, so
        // it is not found.
        EXPECT_EQ(items.IndexOf(taken.get()), -1);
        EXPECT_EQ(items.IndexOf(nullptr), -1);
        EXPECT_TRUE(items.AtFree(0));
        EXPECT_FALSE(items.AtFree(2));
        // Freeing index 0 moved c from 2 to 1. The pointer is still good because the collection
        // holds pointers and the item itself did not move.
        EXPECT_EQ(items.IndexOf(c), 1);

        EXPECT_EQ(items.FirstThat([](const TItem& i) { return i.Name.size() == 1; })->Name, "b");
        EXPECT_EQ(items.LastThat([](const TItem& i) { return i.Name.size() == 1; })->Name, "c");
        EXPECT_EQ(items.FirstThat([](const TItem& i) { return i.Name == "zz"; }), nullptr);

        int limit = items.Limit();
        // FreeAll destroys the items but keeps the room already gained. The one still alive is the
        // item in taken.
        items.FreeAll();
        EXPECT_EQ(items.Count(), 0);
        EXPECT_EQ(items.Limit(), limit);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

// Bytes compare as unsigned, so "\x80" follows "z" even where char is signed. The answer must be
// exactly -1, 0 or 1, not just have the right sign. The last row gives its length explicitly,
// since a zero byte would otherwise end the literal at "a"; with all three bytes it is the longer
// text.
TEST(Collection, CompareBytesOrdersByUnsignedCodesWithPrefixesFirst) {
    struct Case {
        std::string a;
        std::string b;
        int order;
    } cases[] = {
        {"Ep", "Epson", -1},
        {"Epson", "Ep", 1},
        {"B", "a", -1},
        {"\x80", "z", 1},
        {"z", "\xFF", -1},
        {"", "a", -1},
        {"", "", 0},
        {"Epson", "Epson", 0},
        {"abc", "abd", -1},
        {"EPSON", "Epson", -1},
        {std::string("a\0b", 3), "a", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareBytes(c.a, c.b), c.order) << c.a << " / " << c.b;
}

// On a miss, index is the place where the key would have to be inserted. "BRAVOS" belongs after
// BRAVO at 1, so it gives 2; "CH" is a prefix of CHARLIE and also gives 2. Lower-case "echo"
// follows every capital and gives 5, the count.
TEST(SortedCollection, SearchGivesTheMatchOrTheInsertionPoint) {
    TNamedItems items;
    for (const char* name : {"DELTA", "ALPHA", "CHARLIE", "ECHO", "BRAVO"})
        ASSERT_EQ(items.Insert(std::make_unique<TItem>(name)), CollectionResult::Ok);
    ASSERT_EQ(Names(items),
              (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"}));

    struct Case {
        const char* key;
        bool found;
        int index;
    } cases[] = {
        {"ALPHA", true, 0}, {"ECHO", true, 4},      {"CHARLIE", true, 2}, {"A", false, 0},
        {"", false, 0},     {"BRAVOS", false, 2},   {"CH", false, 2},     {"ZULU", false, 5},
        {"echo", false, 5}, {"\xC7MIGO", false, 5},
    };
    for (const Case& c : cases) {
        // Set to a value that is no valid answer, so a search that left it untouched would fail
        // the check.
        int index = -1;
        EXPECT_EQ(items.Search(c.key, index), c.found) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
    int index = -1;
    EXPECT_FALSE(TNamedItems().Search("any", index));
    EXPECT_EQ(index, 0);
}

TEST(SortedCollection, EqualKeysAreRefusedUnlessDuplicatesAreAllowed) {
    int alive = 0;
    TNamedItems items;
    ASSERT_EQ(items.Insert(std::make_unique<TItem>("Epson", &alive)), CollectionResult::Ok);
    ASSERT_EQ(items.Insert(std::make_unique<TItem>("Ep", &alive)), CollectionResult::Ok);
    EXPECT_EQ(items.Insert(std::make_unique<TItem>("Epson", &alive)), CollectionResult::Duplicate);
    EXPECT_EQ(items.Insert(nullptr), CollectionResult::NullItem);
    EXPECT_EQ(alive, 2);  // the refused item did not leak
    // Case counts: 'e' has a higher code than 'E', so "epson" is a different key and goes last.
    EXPECT_EQ(items.Insert(std::make_unique<TItem>("epson", &alive)), CollectionResult::Ok);
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Ep", "Epson", "epson"}));

    // Equal keys then keep the order they came in, and each is found as itself.
    TNamedItems dups;
    dups.SetDuplicates(true);
    std::vector<TItem*> twins;
    for (const char* name : {"B", "A", "B", "C", "B"}) {
        auto item = std::make_unique<TItem>(name);
        // The pointer is noted before the move, after which item is empty.
        if (item->Name == "B")
            twins.push_back(item.get());
        ASSERT_EQ(dups.Insert(std::move(item)), CollectionResult::Ok);
    }
    EXPECT_EQ(Names(dups), (std::vector<std::string>{"A", "B", "B", "B", "C"}));
    // "A" holds index 0, so the three equal items sit at 1 to 3. A later one goes behind those
    // already there, and IndexOf tells them apart by pointer.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dups.At(1 + i), twins[static_cast<size_t>(i)]);
        EXPECT_EQ(dups.IndexOf(twins[static_cast<size_t>(i)]), 1 + i);
    }
    int index = -1;
    // Among equal keys, Search gives the first.
    EXPECT_TRUE(dups.Search("B", index));
    EXPECT_EQ(index, 1);
}

TEST(SortedCollection, IndexOfStillFindsAnItemWhoseKeyChangedInPlace) {
    TNamedItems items;
    for (const char* name : {"Alpha", "Bravo", "Charlie"})
        items.Insert(std::make_unique<TItem>(name));
    TItem* renamed = items.At(0);
    renamed->Name = "Zulu";  // the list is now out of order
    // A bisecting search for "Zulu" would go right past Bravo and Charlie and never reach index 0.
    // Finding the item takes a comparison of pointers along the list.
    EXPECT_EQ(items.IndexOf(renamed), 0);
    EXPECT_EQ(items.IndexOf(items.At(2)), 2);
    // Has the same key as the entry at index 1 but is another object, so it must not be taken for
    // that entry.
    TItem stranger("Bravo");
    EXPECT_EQ(items.IndexOf(&stranger), -1);
}

TEST(StringCollection, KeepsOwnTextsSortedByteWiseAndOnce) {
    // Of the eight texts the second "Epson" is refused, leaving seven. The limit goes 3, 5, 7 and
    // is then exactly used up.
    TStringCollection texts(3, 2);
    for (const char* text : {"a", "Epson", "\x80", "B", "Ep", "z", "", "Epson"})
        texts.Insert(text);
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"", "B", "Ep", "Epson", "a", "z", "\x80"}));
    EXPECT_EQ(texts.Insert("B"), CollectionResult::Duplicate);
    EXPECT_EQ(texts.Count(), 7);
    // The refused "B" came when the list was full, yet the limit did not grow for it.
    EXPECT_EQ(texts.Limit(), 7);
    EXPECT_EQ(texts.ItemText(2), "Ep");
    // Out of range gives an empty text, the same as the genuine entry at index 0. Callers that
    // need to tell them apart have to check the index against Count.
    EXPECT_EQ(texts.At(7), "");
    EXPECT_EQ(texts.ItemText(-1), "");
    EXPECT_EQ(texts.IndexOf("Epson"), 3);
    EXPECT_EQ(texts.IndexOf("epson"), -1);

    int index = -1;
    // "Eq" follows "Epson" at 3 because 'q' is above 'p', and precedes "a", hence 4.
    EXPECT_FALSE(texts.Search("Eq", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(*texts.FirstThat([](const std::string& t) { return t.size() == 1; }), "B");
    EXPECT_EQ(*texts.LastThat([](const std::string& t) { return t.size() == 1; }), "\x80");

    // The text itself is handed back, not a pointer, so it stays valid after the entry is gone.
    std::string taken = texts.AtDelete(1);
    EXPECT_EQ(taken, "B");
    EXPECT_TRUE(texts.AtFree(0));
    EXPECT_EQ(texts.At(0), "Ep");

    texts.SetDuplicates(true);
    EXPECT_EQ(texts.Insert("Ep"), CollectionResult::Ok);
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"Ep", "Ep", "Epson", "a", "z", "\x80"}));
}

TEST(StringCollection, ACompareThatAlwaysAnswersLessKeepsInsertionOrder) {
    TInsertionOrder settings;
    for (const char* text : {"*.dwg", "c:\\acad.bat", "Epson", "5"})
        EXPECT_EQ(settings.Insert(text), CollectionResult::Ok);
    EXPECT_EQ(settings.Insert("more"), CollectionResult::Overflow);  // delta 0: full is full
    EXPECT_EQ(Texts(settings), (std::vector<std::string>{"*.dwg", "c:\\acad.bat", "Epson", "5"}));
    // IndexOf finds the text by its value. The comparison cannot help here, as it calls nothing
    // equal.
    EXPECT_EQ(settings.IndexOf("Epson"), 2);
    int index = -1;
    // Even a text that is present is not found by Search, which runs to the end and gives the
    // count, 4. Insert uses that place, and so appends.
    EXPECT_FALSE(settings.Search("*.dwg", index));
    EXPECT_EQ(index, 4);

    // Taken out and put back, as the configuration dialog does, the order is the new one.
    settings.FreeAll();
    // The two empty texts are both accepted although duplicates were never switched on.
    for (const char* text : {"*.DXF", "", "", "0"})
        EXPECT_EQ(settings.Insert(text), CollectionResult::Ok);
    EXPECT_EQ(Texts(settings), (std::vector<std::string>{"*.DXF", "", "", "0"}));
    EXPECT_EQ(settings.Limit(), 4);
}
