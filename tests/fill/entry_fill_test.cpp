/*
 * Checks how the four texts of a catalogue entry are filled from a drawing's properties, from a
 * path rule and from a drawing file reached by its DOS path. The first tests work on TDrawingData
 * alone and compare both the texts left in it and the TFillCounts returned. The tests on
 * CatalogueTest write files to the host directory behind drive C: and go through the path lookup
 * as well. The last one carries texts back into a stored TDrawing and watches whether the
 * catalogue is marked as changed.
 */
#include "fill/entry_fill.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "fill/fill_printing.h"
#include "support/catalogue_access.h"
#include "support/drawing_data.h"
#include "support/drawings_with_properties.h"

namespace {

// The author and the last saver are set in each result, so the cases also show that neither ends
// up in a field: the salesman stays empty unless a custom property names one.
properties::DrawingProperties Titled(std::string title,
                                     std::vector<std::pair<std::string, std::string>> custom = {}) {
    properties::DrawingProperties p;
    p.Title = std::move(title);
    p.Author = "J. Smith";
    p.LastSavedBy = "jsmith";
    p.Custom = std::move(custom);
    return p;
}

// The four texts in the order the expected brace lists use: client, product, salesman, comments.
// The defaulted comparison lets one EXPECT_EQ cover them all.
struct TTexts {
    std::string Client, Product, Salesman, Comments;
    bool operator==(const TTexts&) const = default;
};

TTexts TextsOf(const TDrawingData& data) {
    return {data.Client.Str(), data.Product.Str(), data.Salesman.Str(), data.Comments.Str()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TTexts. The quotes let a failure show a blank field apart from an empty one.
void PrintTo(const TTexts& t, std::ostream* os) {
    *os << "{'" << t.Client << "' '" << t.Product << "' '" << t.Salesman << "' '" << t.Comments
        << "'}";
}

}  // namespace

// What the properties give goes into the empty fields only; what a filled field would have
// taken is neither put anywhere nor counted.
TEST(FillFromProperties, EmptyFieldsTakeTheSuggestionsAndGivenOnesKeepTheirs) {
    // Ten letters more than the 40 that the comments hold, so a title taken from it counts as one
    // cut.
    const std::string longTitle(50, 'T');
    struct Case {
        const char* what;
        TDrawingData given;
        properties::DrawingProperties properties;
        TTexts expected;
        // In the order fields filled, letters unknown, texts cut. "Pump \xE6\xB3\xB5 2" gives {1,
        // 1, 0}: one field, and the three UTF-8 bytes are one letter and become one question mark.
        TFillCounts counts;
    } cases[] = {
        {"all empty",
         DrawingData(""),
         Titled("Pump P-101", {{"client", "ACME"}, {"PRODUCT", "PUMP"}, {"Salesman", "Jo"}}),
         {"ACME", "PUMP", "Jo", "Pump P-101"},
         {4, 0, 0}},
        {"the user's texts stay",
         DrawingData("TYPED", "", "", "typed comment"),
         Titled("Pump P-101", {{"Client", "ACME"}, {"Product", "PUMP"}}),
         {"TYPED", "PUMP", "", "typed comment"},
         {1, 0, 0}},
        {"a blank is none",
         DrawingData(" ", " ", " ", " "),
         Titled("Pump", {{"Client", "ACME"}}),
         {"ACME", " ", " ", "Pump"},
         {2, 0, 0}},
        {"a letter the PC lacks is a ?",
         DrawingData(""),
         Titled("Pump \xE6\xB3\xB5 2"),
         {"", "", "", "Pump ? 2"},
         {1, 1, 0}},
        {"a long title is cut",
         DrawingData(""),
         Titled(longTitle),
         {"", "", "", longTitle.substr(0, 40)},
         {1, 0, 1}},
        // The comments are given: their long, foreign title is not counted as cut or unknown.
        {"nothing counted for a given field",
         DrawingData("", "", "", "kept"),
         Titled(longTitle + "\xE6\xB3\xB5", {{"Client", "\xE6\xB3\xB5 ACME"}}),
         {"? ACME", "", "", "kept"},
         {1, 1, 0}},
        {"no properties",
         DrawingData("ACME"),
         properties::DrawingProperties{},
         {"ACME", "", "", ""},
         {0, 0, 0}},
    };
    // Not const: the fill writes into c.given, which is then compared with the expected texts.
    for (Case& c : cases) {
        const TFillCounts counts = FillFromProperties(c.properties, c.given);
        EXPECT_EQ(TextsOf(c.given), c.expected) << c.what;
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

TEST(FillFromRule, CountsTheFieldsItFilledAndTheNamesItCut) {
    const TPathRule rule = ReadPathRule("{client}\\{product}\\{salesman}").Rule;
    TDrawingData data = DrawingData("", "TYPED");
    // The levels offer ACME, PUMP and thirty times S. The client and the salesman are filled, the
    // typed product stays and is not counted, and only the salesman is cut, from 30 letters to 25:
    // {2, 0, 1}.
    const TFillCounts counts = FillFromRule(rule, "ACME\\PUMP\\" + std::string(30, 'S'), data);
    EXPECT_EQ(TextsOf(data), (TTexts{"ACME", "TYPED", std::string(25, 'S'), ""}));
    EXPECT_EQ(counts, (TFillCounts{2, 0, 1}));
    // A rule without levels fills nothing, whatever the directory is called.
    EXPECT_EQ(FillFromRule(TPathRule{}, "ACME", data), TFillCounts{});
}

// Drawing files on a drive, reached by their DOS paths as the catalogue names them.
class DrawingFileFillTest : public CatalogueTest {};

TEST_F(DrawingFileFillTest, TheDrawingsFileFillsTheEmptyFieldsByItsDosPath) {
    WriteHostFile("Jobs/Acme/pump.dxf",
                  DxfWithProperties("Pump P-101", {"Client=ACME", "Product=PUMP"}));
    WriteHostFile("Jobs/Acme/valve.dwg",
                  DwgWithProperties("Valve V-7", {{"Salesman", "Jo"}, {"Client", "ACME"}}));
    // A release mark followed by zeros only: enough to be recognised as a drawing, with no
    // properties to give.
    WriteHostFile("Jobs/plain.dwg", "AC1015" + std::string(300, '\0'));

    // The typed client is kept although the file names ACME, so only the product and the title
    // count.
    TDrawingData pump = DrawingData("TYPED");
    EXPECT_EQ(FillFromDrawingFile("C:\\JOBS\\ACME\\PUMP.DXF", pump), (TFillCounts{2, 0, 0}));
    EXPECT_EQ(TextsOf(pump), (TTexts{"TYPED", "PUMP", "", "Pump P-101"}));

    TDrawingData valve = DrawingData("");
    // Lower case and forward slashes must lead to the same file as the DOS spelling does.
    EXPECT_EQ(FillFromDrawingFile("c:/jobs/acme/valve.dwg", valve), (TFillCounts{3, 0, 0}));
    EXPECT_EQ(TextsOf(valve), (TTexts{"ACME", "", "Jo", "Valve V-7"}));

    // A release without properties, a file that is not there, and a directory fill nothing.
    for (const char* path : {"C:\\JOBS\\PLAIN.DWG", "C:\\JOBS\\GONE.DWG", "C:\\JOBS\\ACME"}) {
        // Made anew for each path, so that a text filled by one path cannot be blamed on the next.
        TDrawingData none = DrawingData("");
        EXPECT_EQ(FillFromDrawingFile(path, none), TFillCounts{}) << path;
        EXPECT_EQ(TextsOf(none), TTexts{}) << path;
    }
}

TEST_F(DrawingFileFillTest, WhatCannotBeReadSaysWhy) {
    WriteHostFile("Jobs/plain.dwg", "AC1015" + std::string(300, '\0'));
    // The first 384 bytes of a good drawing: the start is recognised, but what it leads to is
    // gone, which is reported as damage and not as a drawing without properties.
    WriteHostFile("Jobs/cut.dwg", DwgWithProperties("Valve", {}).substr(0, 0x180));
    // An assertion that ends the test, because without the pipe its case would only meet a missing
    // file.
    ASSERT_EQ(mkfifo(HostPath("Jobs/pipe.dwg").c_str(), 0600), 0);
    struct Case {
        const char* path;
        properties::ReadStatus status;
        // A part of the reason that must appear. An empty one, as for CUT.DWG, matches any text,
        // so the check for a non-empty reason at the end of the loop is what still demands an
        // explanation there.
        const char* reason;
    } cases[] = {
        {"C:\\JOBS\\PLAIN.DWG", properties::ReadStatus::NoProperties, "has no summary information"},
        {"C:\\JOBS\\GONE.DWG", properties::ReadStatus::CannotRead,
         "the file cannot be found (file not found)"},
        {"C:\\NOWHERE\\A.DWG", properties::ReadStatus::CannotRead,
         "the file cannot be found (the directory does not exist)"},
        {"C:\\JOBS", properties::ReadStatus::CannotRead, "it is a directory"},
        {"C:\\JOBS\\CUT.DWG", properties::ReadStatus::Damaged, ""},
        // Opened, a pipe would wait for a writer.
        {"C:\\JOBS\\PIPE.DWG", properties::ReadStatus::CannotRead, "a pipe or a device"},
    };
    for (const Case& c : cases) {
        const properties::PropertiesResult read = ReadPropertiesAt(c.path);
        EXPECT_EQ(read.Status, c.status) << c.path << ": " << read.Reason;
        EXPECT_NE(read.Reason.find(c.reason), std::string::npos) << c.path << ": " << read.Reason;
        EXPECT_FALSE(read.Reason.empty()) << c.path;
    }
}

TEST_F(DrawingFileFillTest, TextsChangeTheEntryAndMarkTheCatalogueOnlyWhenTheyDiffer) {
    TheCatalogue().SetDrawings(std::make_unique<TDrawingCollection>(10, 10), true);
    auto owned = std::make_unique<TDrawing>(DrawingData("ACME"), "C:\\A.DWG");
    // Taken before the pointer is moved into the collection, since owned is empty afterwards.
    TDrawing& drawing = *owned;
    ASSERT_EQ(Drawings()->Insert(std::move(owned)), CollectionResult::Ok);
    // Clears the mark the setup may have left, so that a changed catalogue below can only come
    // from TakeTexts.
    TheCatalogue().ForgetChanges();

    // The entry's own texts handed straight back must count as no difference, its empty fields
    // included.
    TDrawingData same;
    drawing.FillData(same);
    EXPECT_FALSE(TakeTexts(same, drawing));
    EXPECT_FALSE(CatalogDirty());

    // Only the comments bring a new text; they alone make TakeTexts return true and mark the
    // catalogue.
    TDrawingData more = same;
    more.Comments.Assign("Pump");
    more.Product.Assign("");  // empty stays none
    EXPECT_TRUE(TakeTexts(more, drawing));
    EXPECT_TRUE(CatalogDirty());
    EXPECT_EQ(drawing.Client(), "ACME");
    EXPECT_EQ(drawing.Product(), NoneText);
    EXPECT_EQ(drawing.Comments(), "Pump");
}
