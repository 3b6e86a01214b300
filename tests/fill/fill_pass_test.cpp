/*
 * Checks the pass that goes through the whole catalogue and fills the empty fields of each entry,
 * first from the path rule for entries below the given top directory, then from the properties in
 * the drawing file. A test writes its files to drive C:, enters them with Catalogue() and runs the
 * pass with Fill(). It then compares the entries' texts, the totals in TFillResult, the list of
 * files that could not be read and the catalogue's changed mark. Tests that look at this mark call
 * ForgetChanges() after the setup, so that it speaks for the pass alone.
 */
#include "fill/fill_pass.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "fill/fill_printing.h"
#include "support/catalogue_access.h"
#include "support/drawing_data.h"
#include "support/drawings_with_properties.h"
#include "support/test_data.h"

namespace {

// A catalogue of drawings on drive C:, their files written by each test.
class FillPassTest : public CatalogueTest {
  protected:
    FillPassTest() {
        TheCatalogue().SetDrawings(std::make_unique<TDrawingCollection>(100, 100), true);
    }
    // An entry for the DOS path, with the texts a user typed.
    TDrawing& Catalogue(const std::string& path, const TDrawingData& typed = DrawingData("")) {
        // The entry's texts join the lists of known names before it is inserted, so a typed client
        // appears in Clients() even if the pass changes nothing. The reference is taken before
        // ownership moves to the collection, and the failed insert is only an EXPECT because
        // GoogleTest's fatal assertions need a function returning void.
        auto drawing = std::make_unique<TDrawing>(typed, path);
        TDrawing& kept = *drawing;
        TheCatalogue().AddNames(kept);
        EXPECT_EQ(Drawings()->Insert(std::move(drawing)), CollectionResult::Ok) << path;
        return kept;
    }
    // Without arguments the rule is empty and has no levels, so the properties alone fill the
    // entries. A rule text with a mistake fails here rather than showing up later as fields left
    // empty.
    static TFillResult Fill(const std::string& rule = "", const std::string& top = "",
                            const TFillProgress& progress = {}) {
        const TPathRuleReading reading = ReadPathRule(rule);
        EXPECT_TRUE(reading.Ok()) << rule;
        return FillFromDrawings(reading.Rule, top, progress);
    }
    // Copies the list in its own order, so that a comparison checks the order too.
    static std::vector<std::string> Names(const TStringCollection& list) {
        std::vector<std::string> names;
        list.ForEach([&](const std::string& n) { names.push_back(n); });
        return names;
    }
    // The texts as the entry stores them: an empty field reads as a single blank, which is why the
    // expected lists hold " " and not "".
    static std::vector<std::string> Texts(const TDrawing& d) {
        return {std::string(d.Client()), std::string(d.Product()), std::string(d.Salesman()),
                std::string(d.Comments())};
    }
};

}  // namespace

// Below C:\clients the pump lies in ACME\PUMP, so the rule gives client and product, and the
// file's "Client=Other" comes too late. The valve lies in BETA only and takes its product from the
// file. The entry in C:\else is outside the top directory, so the rule leaves it alone; its title
// is empty, and the comments take the file's subject instead.
TEST_F(FillPassTest, TheRuleFillsEntriesBelowItsDirectoryAndThePropertiesWhatIsLeft) {
    WriteHostFile("clients/ACME/PUMP/p-101.dxf",
                  DxfWithProperties("Pump P-101", {"Client=Other", "Salesman=Jo"}));
    WriteHostFile("clients/BETA/valve.dwg", DwgWithProperties("Valve", {{"Product", "VALVE"}}));
    WriteHostFile("else/x.dxf", DxfWithProperties("", {"client=GAMMA"}));
    WriteHostFile("clients/ACME/typed.dxf", DxfWithProperties("Its title", {"Client=Other"}));
    TDrawing& pump = Catalogue("C:\\clients\\ACME\\PUMP\\p-101.dxf");
    TDrawing& valve = Catalogue("C:\\CLIENTS\\BETA\\VALVE.DWG");  // other capitals: found
    TDrawing& x = Catalogue("C:\\else\\x.dxf");
    TDrawing& typed =
        Catalogue("C:\\clients\\ACME\\typed.dxf", DrawingData("TYPED", "", "", "typed comment"));
    TheCatalogue().ForgetChanges();

    const TFillResult result = Fill("{client}\\{product}", "C:\\clients");

    EXPECT_EQ(Texts(pump), (std::vector<std::string>{"ACME", "PUMP", "Jo", "Pump P-101"}));
    EXPECT_EQ(Texts(valve), (std::vector<std::string>{"BETA", "VALVE", " ", "Valve"}));
    EXPECT_EQ(Texts(x), (std::vector<std::string>{"GAMMA", " ", " ", "a subject"}));
    // Typed: its client stays; its directory fills no product (none below ACME).
    EXPECT_EQ(Texts(typed), (std::vector<std::string>{"TYPED", " ", " ", "typed comment"}));
    EXPECT_EQ(result.Total, 4);
    EXPECT_EQ(result.LookedAt, 4);
    EXPECT_EQ(result.Changed, 3);
    // Four fields for the pump, three for the valve and two for x. The typed entry adds none, so
    // four entries are looked at but three changed.
    EXPECT_EQ(result.Counts, (TFillCounts{4 + 3 + 2, 0, 0}));
    EXPECT_TRUE(result.Unread.empty());
    EXPECT_FALSE(result.Stopped);
    EXPECT_TRUE(CatalogDirty());
    // Names the pass has filled in are added to the lists. "Other" is missing because no entry
    // took it.
    EXPECT_EQ(Names(*Clients()), (std::vector<std::string>{"ACME", "BETA", "GAMMA", "TYPED"}));
    EXPECT_EQ(Names(*Products()), (std::vector<std::string>{"PUMP", "VALVE"}));
    EXPECT_EQ(Names(*Salesmen()), std::vector<std::string>{"Jo"});
}

TEST_F(FillPassTest, WithoutARuleOnlyThePropertiesFillAndASecondPassChangesNothing) {
    WriteHostFile("clients/ACME/PUMP/p-101.dxf", DxfWithProperties("Pump P-101"));
    TDrawing& pump = Catalogue("C:\\clients\\ACME\\PUMP\\p-101.dxf");
    TheCatalogue().ForgetChanges();
    // The top directory has no effect when the rule has no levels: ACME and PUMP are not used.
    const TFillResult first = Fill("", "C:\\clients");
    EXPECT_EQ(Texts(pump), (std::vector<std::string>{" ", " ", " ", "Pump P-101"}));
    EXPECT_EQ(first.Counts.Fields, 1);

    // The first pass has marked the catalogue, which would hide whether the second one does.
    TheCatalogue().ForgetChanges();
    // Three fields are still empty, so the entry is not passed over as full, but its file has
    // nothing to offer for them.
    const TFillResult again = Fill();
    EXPECT_EQ(again.Changed, 0);
    EXPECT_EQ(again.Counts, TFillCounts{});
    EXPECT_FALSE(CatalogDirty());
}

// Six entries, each with its own outcome: r2000.dwg is read and has no properties, four are listed
// as unread, and full.dwg is counted as looked at without its missing file being noticed.
TEST_F(FillPassTest, FilesThatCannotBeReadAreListedWithWhyAndFullEntriesAreNotRead) {
    WriteHostFile("old/r2000.dwg", SampleDrawing("acadsharp/sample_AC1015.dwg"));
    WriteHostFile("old/r2007.dwg", SampleDrawing("acadsharp/sample_AC1021.dwg"));
    WriteHostFile("old/cut.dwg", DwgWithProperties("Valve", {}).substr(0, 0x180));
    WriteHostFile("old/notes.txt", "not a drawing");
    Catalogue("C:\\old\\r2000.dwg");
    Catalogue("C:\\old\\r2007.dwg");
    Catalogue("C:\\old\\cut.dwg");
    Catalogue("C:\\old\\gone.dwg");
    Catalogue("C:\\old\\notes.txt");
    Catalogue("C:\\old\\full.dwg", DrawingData("A", "B", "C", "D"));  // no file, never looked for
    TheCatalogue().ForgetChanges();

    const TFillResult result = Fill();

    EXPECT_EQ(result.LookedAt, 6);
    EXPECT_EQ(result.Changed, 0);
    EXPECT_EQ(result.WithoutProperties, 1);
    std::vector<std::string> unread;
    for (const TUnreadDrawing& u : result.Unread)
        unread.push_back(u.Path + ": " + u.Reason);
    // Ends the test on a wrong size, as the lines below index the list. For cut.dwg only the start
    // is compared, since rfind from position 0 can match nowhere else, and the wording of its
    // reason is left open.
    ASSERT_EQ(unread.size(), 4u);
    // In the catalogue's order (by file name).
    EXPECT_EQ(unread[0].rfind("C:\\old\\cut.dwg: ", 0), 0u) << unread[0];
    EXPECT_EQ(unread[1], "C:\\old\\gone.dwg: the file cannot be found (file not found)");
    EXPECT_EQ(unread[2], "C:\\old\\notes.txt: not a .dwg or .dxf drawing");
    EXPECT_EQ(unread[3],
              "C:\\old\\r2007.dwg: release 2007 (AC1021) stores its sections in a way VESK does "
              "not read");
    EXPECT_FALSE(CatalogDirty());
}

// The real samples name only who saved them last, which fills no field.
TEST_F(FillPassTest, TheRealSamplesAreReadAndFillNothing) {
    WriteHostFile("real/a.dwg", properties_test::WholeSample(TestData("drawings").string(),
                                                             "acadsharp/sample_AC1018", 1097214));
    WriteHostFile("real/b.dxf", SampleDrawing("ezdxf/text_fonts.dxf"));
    Catalogue("C:\\real\\a.dwg");
    Catalogue("C:\\real\\b.dxf");
    const TFillResult result = Fill();
    // Two files looked at, none unread and none without properties: together these show that
    // nothing changed because the properties fit no field, not because reading failed.
    EXPECT_EQ(result.LookedAt, 2);
    EXPECT_EQ(result.Changed, 0);
    EXPECT_TRUE(result.Unread.empty());
    EXPECT_EQ(result.WithoutProperties, 0);
}

TEST_F(FillPassTest, AStopKeepsWhatWasFilledAndLeavesTheRest) {
    for (const char* name : {"a", "b", "c"}) {
        WriteHostFile(std::string("dwg/") + name + ".dxf",
                      DxfWithProperties("Title " + std::string(name)));
        Catalogue(std::string("C:\\dwg\\") + name + ".dxf");
    }
    std::vector<int> told;
    // The callback is told the result so far after each entry and returns whether to go on. It
    // refuses at the second entry, which has been filled by then, so b keeps its title and c is
    // never reached. The list {1, 2} also shows that it is not called again after the stop.
    const TFillResult result = Fill("", "", [&](const TFillResult& sofar) {
        told.push_back(sofar.LookedAt);
        return sofar.LookedAt < 2;
    });
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(told, (std::vector<int>{1, 2}));
    EXPECT_EQ(result.LookedAt, 2);
    EXPECT_EQ(Drawings()->At(1)->Comments(), "Title b");
    EXPECT_EQ(Drawings()->At(2)->Comments(), NoneText);
}

TEST_F(FillPassTest, LettersThePcLacksAndLongTextsAreCounted) {
    // In the file's code page (ANSI_1252): an O with diaeresis, then the euro sign.
    WriteHostFile("dwg/a.dxf", DxfWithProperties(std::string(45, 'T'), {"Client=\xD6l \x80"}));
    Catalogue("C:\\dwg\\a.dxf");
    const TFillResult result = Fill();
    // Client and comments are filled. The euro sign is the one unknown letter, and the title of 45
    // letters, cut to 40, is the one cut.
    EXPECT_EQ(result.Counts, (TFillCounts{2, 1, 1}));
    EXPECT_EQ(Drawings()->At(0)->Client(), "\x99l ?");  // the PC's code page has the O
}

// The pass finds each directory once and the files in it by their names; what that quick way
// misses must still be found, or refused with the reason the whole way gives.
TEST_F(FillPassTest, EachFileIsFoundWhateverItsSpellingOrRefusedWithWhy) {
    WriteHostFile("Jobs/lower.dxf", DxfWithProperties("lower"));
    WriteHostFile("Jobs/Sub/deep.dxf", DxfWithProperties("deep"));
    WriteHostFile("top.dxf", DxfWithProperties("at the root"));
    // A directory with a drawing's name: looking for the name alone would find it, so its kind
    // must be checked too.
    std::filesystem::create_directories(HostPath("Jobs/adir.dxf"));
    ASSERT_EQ(mkfifo(HostPath("Jobs/pipe.dxf").c_str(), 0600), 0);
    struct Case {
        const char* path;
        std::string_view comments;  // what the entry holds after the pass
        const char* why;            // in the reason it could not be read; none when it was read
    } cases[] = {
        {"C:\\Jobs\\lower.dxf", "lower", nullptr},
        {"C:\\JOBS\\SUB\\DEEP.DXF", "deep", nullptr},  // the directories and the name in capitals
        {"C:\\top.dxf", "at the root", nullptr},
        {"C:\\Jobs\\ADIR.DXF", NoneText, "it is a directory"},
        {"C:\\Jobs\\pipe.dxf", NoneText, "a pipe or a device"},
        {"C:\\Jobs\\gone.dxf", NoneText, "(file not found)"},
        {"C:\\Nowhere\\a.dxf", NoneText, "the directory does not exist"},
    };
    for (const Case& c : cases)
        Catalogue(c.path);
    // A file put in a directory the pass has looked into already is found.
    TDrawing& late = Catalogue("C:\\Jobs\\late.dxf");
    // The case of late.dxf depends on this order. The first entry must lie in C:\Jobs, so that the
    // pass has already looked into that directory when the callback writes the file. Another entry
    // sorting first would leave the test passing without proving anything.
    ASSERT_EQ(Drawings()->At(0)->FullPath(), "C:\\Jobs\\ADIR.DXF");

    const TFillResult result = Fill("", "", [&](const TFillResult& sofar) {
        // Called after the first entry, thus after C:\Jobs was looked into and before late.dxf has
        // its turn.
        if (sofar.LookedAt == 1)
            WriteHostFile("Jobs/late.dxf", DxfWithProperties("late"));
        return true;
    });

    for (const Case& c : cases) {
        const TDrawing* entry = nullptr;
        // Searched by path, because the collection keeps its own order and not that of the cases.
        for (int i = 0; i < Drawings()->Count(); ++i) {
            if (Drawings()->At(i)->FullPath() == c.path)
                entry = Drawings()->At(i);
        }
        ASSERT_NE(entry, nullptr) << c.path;
        EXPECT_EQ(entry->Comments(), c.comments) << c.path;
        // Stays empty when the path is not listed as unread, which is what the cases without a
        // reason expect.
        std::string reason;
        for (const TUnreadDrawing& u : result.Unread) {
            if (u.Path == c.path)
                reason = u.Reason;
        }
        if (c.why == nullptr)
            EXPECT_EQ(reason, "") << c.path;
        else
            EXPECT_NE(reason.find(c.why), std::string::npos) << c.path << ": " << reason;
    }
    EXPECT_EQ(late.Comments(), "late");
    // The directory, the pipe, the missing file and the missing directory; late.dxf must not be a
    // fifth.
    EXPECT_EQ(result.Unread.size(), 4u);
}
