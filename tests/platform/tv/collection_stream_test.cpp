/*
 * Checks the byte format in which collections are stored, and how loading copes with cut, damaged
 * or oversized data. Two routes produce bytes: Stored writes a live object through a TBufStream
 * into memory, while Header, PartBytes and Cat build the expected or damaged bytes by hand, so
 * writer and reader are checked apart from each other. Load runs bytes through a fresh stream and
 * hands back the object with the stream's status and error number, and As narrows that object to
 * the collection a test expects. A stored collection is type, count, limit and delta as 16-bit
 * words, then the items, then one byte for the duplicates flag. Much of the arithmetic in the
 * tests rests on that 8-byte header.
 */
#include "platform/tv/collection_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/stored_records.h"

namespace {

using ByteList = std::vector<uint8_t>;

// A stored record: a 16-bit number and a name, keyed by the name.
struct TPart : TStreamable {
    TPart(std::string name, uint16_t number) : Name(std::move(name)), Number(number) {}
    uint16_t StreamType() const noexcept override { return 200; }
    void Store(TStream& s) const override {
        s.WriteStr(Name);
        s.WriteU16(Number);
    }
    static std::unique_ptr<TStreamable> Load(TStream& s) {
        // The name is read in a statement of its own because C++ leaves the evaluation order of
        // function arguments open. With both reads inside the make_unique call the number could be
        // taken from the stream before the name, against the order Store writes.
        std::string name = s.ReadStr();
        return std::make_unique<TPart>(std::move(name), s.ReadU16());
    }
    std::string Name;
    uint16_t Number;
};

// Inherits the sorted list and the streamable side separately, so a pointer to one side reaches
// the other by dynamic_cast, as the tests do with what Load returns.
class TPartCollection : public TSortedCollection<TPart>, public TStreamable {
  public:
    TPartCollection(int limit, int delta) : TSortedCollection(limit, delta) {}
    int Compare(const std::string_view& a, const std::string_view& b) const override {
        return CompareBytes(a, b);
    }
    // The key is a view into the part's own Name, not a copy. It stays valid while the part lives
    // and its Name is unchanged; changing the Name of a part already in the list would also leave
    // the list out of order.
    std::string_view KeyOf(const TPart& part) const override { return part.Name; }
    uint16_t StreamType() const noexcept override { return 201; }
    void Store(TStream& s) const override { StoreSortedCollection(s, *this); }
    static std::unique_ptr<TStreamable> Load(TStream& s) {
        // The two 20s are the loader's own limit and delta. They stand in when the stored ones
        // cannot be used, which is why a stored delta of 0 comes back as 20 in the tests below.
        return LoadSortedCollection<TPartCollection>(s, 20, 20);
    }
};

// Texts in the order they were put in.
class TOrderedTexts : public TStringCollection {
  public:
    TOrderedTexts(int limit, int delta) : TStringCollection(limit, delta) {}
    // Answering -1 for any pair puts a new text behind those already there and makes no two texts
    // equal. Returning a real comparison here would sort the settings and change their stored
    // order.
    int Compare(const std::string&, const std::string&) const override { return -1; }
    uint16_t StreamType() const noexcept override { return 52; }
    static std::unique_ptr<TStreamable> Load(TStream& s) {
        // The delta of 0 marks this list as made not to grow, so a stored delta of 0 is kept here,
        // where TPartCollection replaces it.
        return LoadStringCollection<TOrderedTexts>(s, 4, 0);
    }
};

// Type numbers must match what the StreamType methods return, since the number in the stream picks
// the loader. 777 is left unregistered and serves a later test as the undeclared type.
TStreamRegistry TestRegistry() {
    TStreamRegistry registry;
    registry.Register({200, &TPart::Load});
    registry.Register({201, &TPartCollection::Load});
    registry.Register({StringCollectionType, &TStringCollection::Load});
    registry.Register({52, &TOrderedTexts::Load});
    return registry;
}

ByteList Stored(const TStreamable& object) {
    TStreamRegistry registry = TestRegistry();
    auto memory = std::make_unique<TMemoryDevice>();
    TMemoryDevice* device = memory.get();  // owned by stream
    TBufStream stream(std::move(memory));
    stream.SetRegistry(registry);
    stream.Put(&object);
    // The bytes are taken after Close, once the buffered stream has finished with the device.
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns one.
    EXPECT_EQ(stream.Close(), stOk);
    return device->Bytes();
}

struct Loaded {
    std::unique_ptr<TStreamable> object;
    int status;
    int errorInfo;
};

// A tiny bufferSize, such as the 3 and 4 used below, makes words and names straddle buffer
// refills. The result outlives the stream and its device, so a loaded object has to stand on its
// own.
Loaded Load(const ByteList& bytes, size_t bufferSize = TBufStream::DefaultBufferSize) {
    TStreamRegistry registry = TestRegistry();
    TBufStream stream(std::make_unique<TMemoryDevice>(bytes), bufferSize);
    stream.SetRegistry(registry);
    Loaded loaded;
    loaded.object = stream.Get();
    // Status and error number are read after Get, so they describe the load just done. A
    // collection can come back together with an error: it then holds the items read before the
    // trouble.
    loaded.status = stream.Status();
    loaded.errorInfo = stream.ErrorInfo();
    return loaded;
}

// Null means either that nothing was loaded or that the object is of another class. The pointer is
// borrowed from loaded and dies with it.
template <class C>
C* As(const Loaded& loaded) {
    return dynamic_cast<C*>(loaded.object.get());
}

ByteList Le16(int value) {
    return Bytes().U16(static_cast<uint16_t>(value)).data;
}

// The values are int so that tests can pass numbers out of range: -1 is written as FF FF, and
// 16381 as FD 3F, low byte first.
ByteList Header(int type, int count, int limit, int delta) {
    Bytes bytes;
    for (int value : {type, count, limit, delta})
        bytes.U16(static_cast<uint16_t>(value));
    return bytes.data;
}

ByteList Cat(std::initializer_list<ByteList> parts) {
    ByteList all;
    for (const ByteList& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Builds a part as an item of a collection, with its own type word in front. PartBytes("Ep", 255)
// gives C8 00 02 'E' 'p' FF 00, seven bytes: two for the type, one for the length, the text, two
// for the number.
ByteList PartBytes(std::string_view name, int number) {
    return Bytes().U16(200).Str(std::string(name)).U16(static_cast<uint16_t>(number)).data;
}

// Inserted out of order on purpose: the list must hold Alpha, Ep, Epson. "Ep" is a prefix of
// "Epson", so the shorter name has to sort first.
void AddThreeParts(TPartCollection& parts) {
    parts.Insert(std::make_unique<TPart>("Epson", 66));
    parts.Insert(std::make_unique<TPart>("Alpha", 1));
    parts.Insert(std::make_unique<TPart>("Ep", 255));
}

}  // namespace

TEST(CollectionStream, CollectionsHaveTheirFramingByteForByte) {
    TStringCollection empty(100, 100);
    EXPECT_EQ(Stored(empty), (ByteList{51, 0, 0, 0, 100, 0, 100, 0, 0}));

    TOrderedTexts settings(4, 0);
    for (const char* text : {"*.dwg", "", "Epson", "5"})
        settings.Insert(text);
    // Texts carry no type word, just a length byte and the characters. The 0 in the middle is the
    // length of the empty text, and the 0 at the very end is the duplicates flag.
    EXPECT_EQ(Stored(settings), Cat({Header(52, 4, 4, 0),
                                     {5, '*', '.', 'd', 'w', 'g', 0, 5, 'E', 'p', 's', 'o', 'n'},
                                     {1, '5', 0}}));

    TPartCollection parts(20, 20);
    AddThreeParts(parts);
    EXPECT_EQ(Stored(parts), Cat({Header(201, 3, 20, 20),
                                  PartBytes("Alpha", 1),
                                  PartBytes("Ep", 255),
                                  PartBytes("Epson", 66),
                                  {0}}));

    parts.SetDuplicates(true);
    EXPECT_EQ(Stored(parts).back(), 1);
}

TEST(CollectionStream, CollectionsReadBackWithTheirLimitDeltaAndFlags) {
    TPartCollection parts(20, 20);
    AddThreeParts(parts);
    // 30 and 7 differ from the loader's own 20 and 20, so finding them again proves they came from
    // the stream.
    parts.SetLimit(30);
    parts.SetDelta(7);
    Loaded loaded = Load(Stored(parts), 3);
    ASSERT_EQ(loaded.status, stOk);
    auto* back = As<TPartCollection>(loaded);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Count(), 3);
    EXPECT_EQ(back->Limit(), 30);
    EXPECT_EQ(back->Delta(), 7);
    EXPECT_FALSE(back->Duplicates());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->At(i)->Name, parts.At(i)->Name);
        EXPECT_EQ(back->At(i)->Number, parts.At(i)->Number);
    }

    // A full collection stored with limit 100 and delta 100 grows as it did before.
    TStringCollection names(100, 100);
    // Counting from 1000 keeps four digits in every name, so the names are distinct and fill the
    // list to exactly 100. The next insert must then grow it by the delta, from 100 to 200.
    for (int i = 0; i < 100; ++i)
        names.Insert("name " + std::to_string(1000 + i));
    Loaded full = Load(Stored(names));
    auto* grown = As<TStringCollection>(full);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->Limit(), 100);
    EXPECT_EQ(grown->Insert("new"), CollectionResult::Ok);
    EXPECT_EQ(grown->Limit(), 200);

    // A settings list stored full with delta 0 stays full.
    Loaded settings = Load(Cat({Header(52, 1, 1, 0), {1, 'x', 0}}));
    auto* fixed = As<TOrderedTexts>(settings);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->Insert("y"), CollectionResult::Overflow);
}

TEST(CollectionStream, ACutAtAnyByteKeepsTheWholeItemsBeforeIt) {
    struct Case {
        const char* what;
        ByteList bytes;
        // For the parts: the header ends at 8, Alpha takes 10 bytes, Ep 7 and Epson 10, giving 18,
        // 25 and 35. For the texts the lengths are 1, 3 and 6, giving 9, 12 and 18. The flag byte
        // follows the last item.
        std::vector<size_t> itemEnds;  // offsets just after each item
        std::vector<std::string> items;
    };
    TPartCollection parts(20, 20);
    AddThreeParts(parts);
    TStringCollection texts(10, 10);
    for (const char* text : {"Ep", "", "Epson"})
        texts.Insert(text);
    const Case cases[] = {
        {"objects", Stored(parts), {18, 25, 35}, {"Alpha", "Ep", "Epson"}},
        {"strings", Stored(texts), {9, 12, 18}, {"", "Ep", "Epson"}},
    };
    for (const Case& c : cases) {
        // The longest cut still lacks the flag byte, so even with every item present the status
        // must be stReadError.
        for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << c.what << " cut at " << cut);
            Loaded loaded = Load(ByteList(c.bytes.begin(), c.bytes.begin() + cut));
            EXPECT_EQ(loaded.status, stReadError);
            // Below two bytes the type word is incomplete, so no class can be chosen and there is
            // no object to keep.
            if (cut < 2) {
                EXPECT_EQ(loaded.object, nullptr);
                continue;
            }
            auto* collection = dynamic_cast<TCollectionBase*>(loaded.object.get());
            ASSERT_NE(collection, nullptr);
            size_t whole = 0;
            // Counts the items that end at or before the cut. A cut at 24 in the parts has passed
            // 18 but not 25, so one item is expected.
            while (whole < c.itemEnds.size() && c.itemEnds[whole] <= cut)
                ++whole;
            ASSERT_EQ(collection->GetCount(), static_cast<int>(whole));
            for (size_t i = 0; i < whole; ++i) {
                std::string text = collection->ItemText(static_cast<int>(i));
                // TPartCollection does not override ItemText, so for parts the name is taken from
                // the part itself.
                if (auto* objects = As<TPartCollection>(loaded))
                    text = objects->At(static_cast<int>(i))->Name;
                EXPECT_EQ(text, c.items[i]);
            }
        }
    }
}

TEST(CollectionStream, ImpossibleCountsAreRefusedAndImpossibleLimitsOrDeltasGiveWay) {
    // The items need only the count: a damaged Limit or Delta must not cost them. Those give
    // way to the loader's own (10 and 10), the limit never below the count. A count above the
    // largest collection gives the items that fit, and the stream says the rest was lost.
    struct Case {
        int count;
        int limit;
        int delta;
        // Speaks of the count alone. Rows with a damaged limit or delta are still possible and
        // must load with stOk.
        bool possible;
        // Count 5 under limit 4 gives the loader's 10; count 12 under limit 4 gives 12, as 10
        // would not hold the items. A limit of 0 with no items is valid and stays 0.
        int limitRead;
        // Here -1, -32768 and also 0 become 10, because this list is made to grow. 32767 is in
        // range and is kept.
        int deltaRead;
        int itemsRead;
    } cases[] = {
        {-1, 10, 10, false, 0, 0, 0},
        {16381, 16381, 0, false, 16380, 10, 16380},
        {-32768, 0, 0, false, 0, 0, 0},
        {5, 4, 4, true, 10, 4, 5},
        {12, 4, 4, true, 12, 4, 12},
        {0, -1, 0, true, 10, 10, 0},
        {0, 16381, 0, true, 10, 10, 0},
        {1, 1, -1, true, 1, 10, 1},
        {3, -32768, -32768, true, 10, 10, 3},
        {0, 16380, 0, true, 16380, 10, 0},
        {0, 0, 0, true, 0, 10, 0},
        {0, 4, 32767, true, 4, 32767, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.limit << " " << c.delta);
        // Enough well-formed items follow to fill any count that is read.
        ByteList bytes = Header(StringCollectionType, c.count, c.limit, c.delta);
        // A zero byte is a text of length 0, so the padding supplies up to 20000 empty texts and
        // then a flag of 0. That covers the 16380 items of the largest collection.
        bytes.resize(bytes.size() + 20000, 0);
        Loaded loaded = Load(bytes);
        auto* texts = As<TStringCollection>(loaded);
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(loaded.status, c.possible ? stOk : stReadError);
        EXPECT_EQ(texts->Count(), c.itemsRead);
        // Where the count is refused and nothing is read, limit and delta are left unchecked; for
        // 16381 they still matter, since 16380 items were kept.
        if (c.possible || c.itemsRead > 0) {
            EXPECT_EQ(texts->Limit(), c.limitRead);
            EXPECT_EQ(texts->Delta(), c.deltaRead);
        }
    }
}

TEST(CollectionStream, ADeltaOfZeroGivesWayUnlessTheListIsMadeNotToGrow) {
    // One flipped byte must not leave a catalogue or a printer list that can never take another
    // item; the settings list is made with Delta 0 and keeps it.
    struct Case {
        const char* what;
        int type;
        int count;
        int limit;
        int delta;
        int deltaRead;
        CollectionResult insert;
    } cases[] = {
        {"made to grow, full", 201, 2, 2, 0, 20, CollectionResult::Ok},
        {"made to grow, room left", 201, 2, 5, 0, 20, CollectionResult::Ok},
        {"made to grow, a delta of its own", 201, 2, 2, 3, 3, CollectionResult::Ok},
        {"made not to grow, full", 52, 2, 2, 0, 0, CollectionResult::Overflow},
        {"made not to grow, given a delta", 52, 2, 2, 5, 5, CollectionResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteList bytes = Header(c.type, c.count, c.limit, c.delta);
        for (int i = 0; i < c.count; ++i) {
            const std::string name(1, static_cast<char>('a' + i));
            // Items are a, b and so on, already in key order, in the form the type needs: a whole
            // part for 201, a length byte and one character for 52.
            bytes =
                Cat({bytes, c.type == 201 ? PartBytes(name, i) : ByteList{1, uint8_t(name[0])}});
        }
        bytes.push_back(0);
        Loaded loaded = Load(bytes);
        ASSERT_EQ(loaded.status, stOk);
        if (auto* parts = As<TPartCollection>(loaded)) {
            EXPECT_EQ(parts->Delta(), c.deltaRead);
            // Fills the free places first, so that the insert of "z" below meets a full list. With
            // count 2 and limit 5 this adds m2, m3 and m4.
            for (int i = parts->Count(); i < c.limit; ++i)
                parts->Insert(std::make_unique<TPart>("m" + std::to_string(i), 0));
            EXPECT_EQ(parts->Insert(std::make_unique<TPart>("z", 9)), c.insert);
            // What was repaired on loading must also survive another store and load: the delta
            // written back is the replaced one.
            EXPECT_EQ(Load(Stored(*parts)).status, stOk);
            EXPECT_EQ(As<TPartCollection>(Load(Stored(*parts)))->Delta(), c.deltaRead);
        } else {
            auto* texts = As<TOrderedTexts>(loaded);
            ASSERT_NE(texts, nullptr);
            EXPECT_EQ(texts->Delta(), c.deltaRead);
            EXPECT_EQ(texts->Insert("z"), c.insert);
        }
    }
}

TEST(CollectionStream, ItemsBeyondTheLargestCollectionAreCountedForACallerWhoAsks) {
    // 16,400 whole parts under a count that says so, and the same cut after 16,390 of them.
    constexpr int kStored = MaxCollectionSize + 20;
    ByteList bytes = Header(201, kStored, kStored, 100);
    for (int i = 0; i < kStored; ++i) {
        char name[8];
        // Five digits with leading zeros make byte order equal number order, as the sorted list
        // needs, and make each part exactly 10 bytes.
        std::snprintf(name, sizeof name, "%05d", i);
        const ByteList part = PartBytes(name, i);
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    // Steps back ten parts and three bytes more, which leaves 16,389 whole parts and 7 bytes of
    // the next. The list holds 16,380, so 9 whole parts are counted as unheld.
    const size_t cutAt = bytes.size() - 10 * PartBytes("00000", 0).size() - 3;
    bytes.push_back(0);
    struct Case {
        const char* what;
        ByteList bytes;
        int unheld;
        int status;
    } cases[] = {
        {"whole", bytes, 20, stOk},
        {"cut", ByteList(bytes.begin(), bytes.begin() + static_cast<long>(cutAt)), 9, stReadError},
    };
    TStreamRegistry registry = TestRegistry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBufStream stream(std::make_unique<TMemoryDevice>(c.bytes));
        stream.SetRegistry(registry);
        // The type word is consumed by hand because LoadSortedCollectionItems starts at the count.
        // Calling it directly, instead of Get, is what lets the test pass the unheld counter.
        ASSERT_EQ(stream.ReadU16(), 201);
        TPartCollection parts(20, 20);
        int unheld = 0;
        EXPECT_EQ(LoadSortedCollectionItems(stream, parts, TIgnoreItems{}, &unheld),
                  c.status == stOk);
        EXPECT_EQ(stream.Status(), c.status);
        // The list is full in both cases, since the cut lies beyond the last item it can hold.
        ASSERT_EQ(parts.Count(), MaxCollectionSize);
        EXPECT_EQ(parts.Limit(), MaxCollectionSize);
        EXPECT_EQ(parts.At(MaxCollectionSize - 1)->Number, MaxCollectionSize - 1);
        EXPECT_EQ(unheld, c.unheld);
    }
    // Asked by no one, the items beyond are damage: the stream says some were lost.
    Loaded loaded = Load(bytes);
    EXPECT_EQ(loaded.status, stReadError);
    ASSERT_NE(As<TPartCollection>(loaded), nullptr);
    EXPECT_EQ(As<TPartCollection>(loaded)->Count(), MaxCollectionSize);
}

TEST(CollectionStream, TheDuplicatesFlagIsZeroOrOneAndAnythingElseIsDamage) {
    struct Case {
        uint8_t flag;
        int status;
        bool duplicates;
    } cases[] = {{0, stOk, false},
                 {1, stOk, true},
                 {2, stReadError, false},
                 {0x64, stReadError, false},
                 {0xFF, stReadError, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << int(c.flag));
        const ByteList objects =
            Cat({Header(201, 2, 10, 10), PartBytes("Alpha", 1), PartBytes("Zulu", 2), {c.flag}});
        Loaded parts = Load(objects);
        EXPECT_EQ(parts.status, c.status);
        auto* partList = As<TPartCollection>(parts);
        ASSERT_NE(partList, nullptr);
        // A bad flag comes after the items, so it costs none of them; the list keeps duplicates
        // off and the stream reports the damage.
        EXPECT_EQ(partList->Count(), 2);
        EXPECT_EQ(partList->Duplicates(), c.duplicates);

        Loaded texts = Load(Cat({Header(StringCollectionType, 1, 10, 10), {1, 'x', c.flag}}));
        EXPECT_EQ(texts.status, c.status);
        auto* textList = As<TStringCollection>(texts);
        ASSERT_NE(textList, nullptr);
        EXPECT_EQ(textList->Count(), 1);
        EXPECT_EQ(textList->Duplicates(), c.duplicates);
    }
}

TEST(CollectionStream, ItemsThatAreNullOrOfAnotherTypeEndTheCollectionThere) {
    struct Case {
        // What stands between two sound parts. Zulu is whole but must not be read: once an item
        // fails, where the next one starts is unknown.
        const char* what;
        ByteList badItem;
        int status;
        // For a wrong type this is the type number found, 777 or 51. The cut item claims 255
        // characters where few bytes remain, so it is a read error with no number.
        int errorInfo;
    } cases[] = {
        {"null item", Le16(0), stGetError, 0},
        {"undeclared type", Cat({Le16(777), {1, 2, 3}}), stGetError, 777},
        {"a collection for an item", Cat({Header(51, 0, 0, 0), {0}}), stGetError, 51},
        {"a cut item", Cat({Le16(200), {255, 'x'}}), stReadError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteList bytes = Cat(
            {Header(201, 3, 10, 10), PartBytes("Alpha", 1), c.badItem, PartBytes("Zulu", 2), {0}});
        Loaded loaded = Load(bytes);
        EXPECT_EQ(loaded.status, c.status);
        EXPECT_EQ(loaded.errorInfo, c.errorInfo);
        auto* parts = As<TPartCollection>(loaded);
        ASSERT_NE(parts, nullptr);
        ASSERT_EQ(parts->Count(), 1);
        EXPECT_EQ(parts->At(0)->Name, "Alpha");
    }
}

TEST(CollectionStream, AnyDamagedByteGivesAnErrorOrWholeItemsNeverANullEntry) {
    TPartCollection parts(20, 20);
    AddThreeParts(parts);
    TStringCollection texts(10, 10);
    for (const char* text : {"Ep", "", "Epson"})
        texts.Insert(text);
    for (const ByteList& valid : {Stored(parts), Stored(texts)}) {
        for (size_t at = 0; at < valid.size(); ++at) {
            // 0x33 is 51 and 0xC8 is 200, so a damaged type byte can name another registered type
            // and not just an unknown one.
            for (uint8_t value : {0x00, 0x01, 0x33, 0x7F, 0x80, 0xC8, 0xFF}) {
                SCOPED_TRACE(testing::Message() << "byte " << at << " = " << int(value));
                ByteList damaged = valid;
                damaged[at] = value;
                Loaded loaded = Load(damaged, 4);
                // The status is not checked when parts come back, because some damage, such as a
                // changed Number, still leaves well-formed data.
                if (auto* objects = As<TPartCollection>(loaded)) {
                    EXPECT_LE(objects->Count(), objects->Limit());
                    for (int i = 0; i < objects->Count(); ++i)
                        EXPECT_NE(objects->At(i), nullptr);
                } else if (loaded.object == nullptr && (damaged[0] != 0 || damaged[1] != 0)) {
                    EXPECT_NE(loaded.status, stOk);  // only type 0 is a null object
                }
            }
        }
    }
}
