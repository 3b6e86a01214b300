/*
 * Pins down the printer definition, its sorted list and the bytes both are stored as. A
 * TPrinterData record goes in through a constructor, Add, SetData or Update and comes out through
 * GetData, while StoredBytes and LoadedFrom take objects through a stream. Expected bytes are put
 * together by hand, so a changed layout fails even if writing and reading still agree with each
 * other. The printer types must be registered before anything is loaded, which the fixture's
 * constructor does.
 */
#include "printers/printer_def.h"

#include <gtest/gtest.h>

#include "platform/tv/collection_stream.h"
#include "printer_fixture.h"
#include "support/stored_bytes.h"

namespace {

// Reads one object from the bytes and checks the stream's status afterwards. A mismatch is
// recorded without stopping, and whatever was read is still returned.
template <class T>
std::unique_ptr<T> LoadedFrom(const std::vector<uint8_t>& bytes, int expectedStatus = stOk) {
    TBufStream stream(std::make_unique<TMemoryDevice>(bytes));
    auto object = stream.GetAs<T>();
    EXPECT_EQ(stream.Status(), expectedStatus);
    return object;
}

class PrinterDefTest : public ::testing::Test {
  protected:
    // Runs for each test, so registering the types again must do no harm.
    PrinterDefTest() { RegisterPrinterTypes(); }

    // A list holding the names in the order given to Add.
    static std::unique_ptr<TPrinterCollection> ListOf(const std::vector<std::string>& names) {
        auto list = std::make_unique<TPrinterCollection>();
        // EXPECT, because gtest's ASSERT cannot be used in a function that returns a value. A
        // refused name is reported and the rest are still added.
        for (const auto& name : names)
            EXPECT_EQ(list->Add(PrinterData(name)), PrinterEditResult::Ok) << name;
        return list;
    }
    static std::vector<std::string> NamesOf(const TPrinterCollection& list) {
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i)
            names.push_back(list.ItemText(i));
        return names;
    }
};

}  // namespace

TEST_F(PrinterDefTest, LinesPerPageKeepsItsLow16BitsAndComesBackWithItsSign) {
    // The value is cut to 16 bits and read as signed: 70000 - 65536 = 4464, and 32768 becomes
    // -32768.
    struct Case {
        int32_t typed;
        int16_t stored;
    } cases[] = {{66, 66},    {0, 0},          {255, 255},   {-1, -1},
                 {65535, -1}, {32768, -32768}, {70000, 4464}};
    for (const auto& c : cases) {
        const TPrinterDef def(PrinterData("P", "", "", "", c.typed));
        EXPECT_EQ(def.LinesPerPage(), c.stored) << "typed " << c.typed;
        TPrinterData back;
        // A value that needs more than 16 bits, so a GetData that skipped the field or wrote just
        // its low half would show.
        back.LinesPerPage.Set(12345678);
        def.GetData(back);
        EXPECT_EQ(back.LinesPerPage.Get(), static_cast<int32_t>(c.stored)) << "typed " << c.typed;
    }
}

TEST_F(PrinterDefTest, DefinitionsAreStoredByteForByteAndReadBack) {
    struct Case {
        const char* what;
        TPrinterData data;
        // 0x5C62, then four texts with a length byte before each, then the page length in 16 bits,
        // where -2 is 0xFFFE. A record made from a name alone has empty texts and 66 lines.
        Bytes bytes;
    } cases[] = {
        {"Epson", PrinterData("Epson", "1B40", "0F", "0C", 66),
         Bytes().U16(0x5C62).Str("Epson").Str("1B40").Str("0F").Str("0C").U16(66)},
        {"empty control texts: three zero length bytes", PrinterData("Plain", "", "", "", 60),
         Bytes().U16(0x5C62).Str("Plain").U8(0).U8(0).U8(0).U16(60)},
        {"255 lines per page", PrinterData("Long", "1B", "", "0C", 255),
         Bytes().U16(0x5C62).Str("Long").Str("1B").U8(0).Str("0C").U16(255)},
        {"an empty name and a negative page length", PrinterData("", "", "", "", -2),
         Bytes().U16(0x5C62).U8(0).U8(0).U8(0).U8(0).U16(0xFFFE)},
        {"twenty characters of the code page", PrinterData("\x8E\x99\x9A ABCDEFGHIJKLMNOP"),
         Bytes().U16(0x5C62).Str("\x8E\x99\x9A ABCDEFGHIJKLMNOP").U8(0).U8(0).U8(0).U16(66)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TPrinterDef def(c.data);
        EXPECT_EQ(StoredBytes(def), c.bytes.data);
        auto loaded = LoadedFrom<TPrinterDef>(c.bytes.data);
        ASSERT_NE(loaded, nullptr);
        TPrinterData back;
        loaded->GetData(back);
        // Compares the whole record, so the bytes behind the end of each text must match as well.
        EXPECT_EQ(std::memcmp(&back, &c.data, sizeof back), 0);
    }
}

TEST_F(PrinterDefTest, LongerStoredTextsAreKeptButCutForTheDialog) {
    const std::string longName(30, 'N');
    const Bytes bytes = DefinitionBytes(longName, std::string(24, '1'), "0F", "0C", 66);
    auto def = LoadedFrom<TPrinterDef>(bytes.data);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Name(), longName);
    // Storing again gives back the full 30 and 24 characters: the cut to 20 is made in GetData,
    // not on loading.
    EXPECT_EQ(StoredBytes(*def), bytes.data);
    TPrinterData data;
    def->GetData(data);
    EXPECT_EQ(data.Name.Str(), std::string(20, 'N'));
    EXPECT_EQ(data.Normal.Str(), std::string(20, '1'));
}

TEST_F(PrinterDefTest, SetDataReplacesEveryField) {
    TPrinterDef def(PrinterData("Old", "1B40", "0F", "0C", 66));
    // Empty texts are among the new values, so an old one that was left in place would show.
    def.SetData(PrinterData("New", "", "12", "", 72));
    EXPECT_EQ(def.Name(), "New");
    EXPECT_EQ(def.Normal(), "");
    EXPECT_EQ(def.Compressed(), "12");
    EXPECT_EQ(def.Eject(), "");
    EXPECT_EQ(def.LinesPerPage(), 72);
}

TEST_F(PrinterDefTest, NamesSortByteWiseCapitalsFirstAndPrefixesBeforeExtensions) {
    // \x8E must count as 142. Taken as a signed char it would be negative and sort first instead
    // of last.
    const auto list = ListOf({"epson", "Epson",
                              "\x8E"
                              "ra",
                              "Ep", "EPSON", "IBM", "ibm 2", "E"});
    EXPECT_EQ(NamesOf(*list),
              (std::vector<std::string>{"E", "EPSON", "Ep", "Epson", "IBM", "epson", "ibm 2",
                                        "\x8E"
                                        "ra"}));
    EXPECT_EQ(list->Compare("Ep", "Epson"), -1);
    EXPECT_EQ(list->Compare("epson", "Epson"), 1);
    EXPECT_EQ(list->Compare("Epson", "Epson"), 0);
}

TEST_F(PrinterDefTest, AnAddedNameThatExistsIsRefusedAndTheOldDefinitionStays) {
    TPrinterCollection list;
    ASSERT_EQ(list.Add(PrinterData("Epson", "1B40", "0F", "0C", 66)), PrinterEditResult::Ok);
    // The second record differs in its texts and page length, so an overwritten definition would
    // be seen below.
    EXPECT_EQ(list.Add(PrinterData("Epson", "", "", "", 70)), PrinterEditResult::NameTaken);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->Normal(), "1B40");
    EXPECT_EQ(list.At(0)->LinesPerPage(), 66);
    EXPECT_EQ(list.Add(PrinterData("epson")), PrinterEditResult::Ok);  // case makes it another
    EXPECT_EQ(list.Count(), 2);
    EXPECT_NE(PrinterEditMessage(PrinterEditResult::NameTaken, "Epson").find("\"Epson\""),
              std::string::npos);
    EXPECT_EQ(PrinterEditMessage(PrinterEditResult::Ok, "Epson"), "");
}

TEST_F(PrinterDefTest, AnUpdateMovesTheDefinitionToItsSortedPlace) {
    // The list starts as A, C, E. Renaming A to c puts it last, since small letters follow
    // capitals. C to C is no clash, because a definition may keep its own name.
    struct Case {
        std::string edited;
        std::string newName;
        PrinterEditResult result;
        std::vector<std::string> names;
    } cases[] = {
        {"C", "F", PrinterEditResult::Ok, {"A", "E", "F"}},
        {"C", "B", PrinterEditResult::Ok, {"A", "B", "E"}},
        {"A", "Z", PrinterEditResult::Ok, {"C", "E", "Z"}},
        {"E", "0", PrinterEditResult::Ok, {"0", "A", "C"}},
        {"A", "c", PrinterEditResult::Ok, {"C", "E", "c"}},
        {"C", "C", PrinterEditResult::Ok, {"A", "C", "E"}},
        {"C", "E", PrinterEditResult::NameTaken, {"A", "C", "E"}},
        {"E", "A", PrinterEditResult::NameTaken, {"A", "C", "E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited + " -> " + c.newName);
        const auto list = ListOf({"E", "A", "C"});
        TPrinterDef* def = list->FindByName(c.edited);  // owned by list
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(list->Update(*def, PrinterData(c.newName, "1B", "", "", 50)), c.result);
        EXPECT_EQ(NamesOf(*list), c.names);
        // A refused update must leave the definition whole: the old name and the 66 lines from
        // ListOf, not the new 50.
        const std::string kept = c.result == PrinterEditResult::Ok ? c.newName : c.edited;
        EXPECT_EQ(list->FindByName(kept), def);  // the very definition, wherever it went
        EXPECT_EQ(def->Name(), kept);
        EXPECT_EQ(def->LinesPerPage(), c.result == PrinterEditResult::Ok ? 50 : 66);
    }
}

TEST_F(PrinterDefTest, AnUpdateOfADefinitionFromElsewhereIsRefused) {
    const auto list = ListOf({"A"});
    TPrinterDef stranger(PrinterData("B"));
    // B is not in the list and C is free, so the refusal depends on the object itself and not on a
    // name.
    EXPECT_EQ(list->Update(stranger, PrinterData("C")), PrinterEditResult::NotInList);
    EXPECT_EQ(stranger.Name(), "B");
    EXPECT_EQ(NamesOf(*list), std::vector<std::string>{"A"});
}

TEST_F(PrinterDefTest, ListsReadBackWithTheirLimitAndDelta) {
    const auto fresh = ListOf({"Epson", "Ep"});
    EXPECT_EQ(fresh->Limit(), 20);
    EXPECT_EQ(fresh->Delta(), 20);
    // Limit 7 and delta 3 differ from the 20 of a new list, so values from the file can be told
    // from defaults.
    const auto bytes = PrinterFileBytes({DefinitionBytes("A", "", "", "", 1)}, 7, 3);
    auto list = LoadedFrom<TPrinterCollection>(bytes);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Limit(), 7);
    EXPECT_EQ(list->Delta(), 3);
    EXPECT_EQ(StoredBytes(*list), bytes);
}

TEST_F(PrinterDefTest, AListStoredFullWithDeltaZeroGrowsByItsOwnDelta) {
    // One definition with limit 1 fills the list, and a delta of 0 would leave no room for growth,
    // so loading puts 20 in its place.
    const auto bytes = PrinterFileBytes({DefinitionBytes("A", "", "", "", 1)}, 1, 0);
    auto list = LoadedFrom<TPrinterCollection>(bytes);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Delta(), 20);
    EXPECT_EQ(list->Insert(std::make_unique<TPrinterDef>(PrinterData("B"))), CollectionResult::Ok);
    EXPECT_EQ(NamesOf(*list), (std::vector<std::string>{"A", "B"}));
    // Stored again with a delta that grows it.
    EXPECT_EQ(LoadedFrom<TPrinterCollection>(StoredBytes(*list))->Delta(), 20);
}

// Renames in older versions left lists out of order, and even two definitions of one name.
TEST_F(PrinterDefTest, AListStoredOutOfOrderIsPutInOrderAndKeepsEveryDefinition) {
    Bytes b;
    b.U16(99).U16(4).U16(20).U16(20);
    b.Append(DefinitionBytes("Zeta", "", "", "", 1)).Append(DefinitionBytes("Beta", "", "", "", 2));
    b.Append(DefinitionBytes("Alpha", "", "", "", 3))
        .Append(DefinitionBytes("Beta", "", "", "", 4));
    b.U8(1);  // a Duplicates flag that the program never writes
    auto list = LoadedFrom<TPrinterCollection>(b.data);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(NamesOf(*list), (std::vector<std::string>{"Alpha", "Beta", "Beta", "Zeta"}));
    EXPECT_EQ(list->At(1)->LinesPerPage(), 2);  // equal names keep their order
    EXPECT_EQ(list->At(2)->LinesPerPage(), 4);
    EXPECT_FALSE(list->Duplicates());
    EXPECT_EQ(list->Add(PrinterData("Beta")), PrinterEditResult::NameTaken);
    EXPECT_EQ(list->Add(PrinterData("Gamma")), PrinterEditResult::Ok);
    // This differs from C to C above: the other Beta still holds the name, so even a change of the
    // page length alone is refused until one of them is renamed.
    EXPECT_EQ(list->Update(*list->At(1), PrinterData("Beta", "", "", "", 9)),
              PrinterEditResult::NameTaken);
    EXPECT_EQ(list->Update(*list->At(1), PrinterData("Beta 2")), PrinterEditResult::Ok);
    EXPECT_EQ(NamesOf(*list),
              (std::vector<std::string>{"Alpha", "Beta", "Beta 2", "Gamma", "Zeta"}));
    // The last byte is the Duplicates flag, which came in as 1 and goes out as 0.
    EXPECT_EQ(StoredBytes(*list).back(), 0);
}
