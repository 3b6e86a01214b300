/*
 * Checks what ReadDrawingProperties gives for .dxf files: properties, status, the exact wording of
 * its reasons, and the release. Most inputs start as a DxfDrawing that a test alters; MakeDxf
 * turns it into bytes and ReadBytes reads those from memory. One test reads a real sample through
 * a CountingSource, which also shows how much of the file was fetched. Failed readings are
 * provoked by cutting or splicing good bytes, or with small hand-written inputs. The tests share
 * only the path of the sample drawings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "properties/drawing_properties.h"
#include "property_support.h"

namespace {

using namespace properties_test;
using properties::DrawingProperties;
using properties::PropertiesResult;
using properties::ReadStatus;

const std::string kDrawings = std::string(VESK_TEST_DATA) + "/drawings";

// The one real .dxf names who saved it last in its header; its objects hold no DWGPROPS. The
// 220 KB of entities between the two are not read.
TEST(DxfProperties, TheRealSampleGivesWhoSavedItLast) {
    const std::string bytes = FileText(kDrawings + "/ezdxf/text_fonts.dxf");
    // The size pins the exact sample, so a missing file or one with converted line ends fails here
    // and not in a puzzling way further down.
    ASSERT_EQ(bytes.size(), 301744u);
    CountingSource source(bytes);
    const PropertiesResult result = properties::ReadDrawingProperties(source);
    ASSERT_EQ(result.Status, ReadStatus::Read) << Describe(result);
    EXPECT_EQ(result.Release, "AC1027");
    // The other fields stay empty, so the comparison also fails if the reader fills in something
    // the file does not hold.
    DrawingProperties expected;
    expected.LastSavedBy = "manfred";
    EXPECT_EQ(result.Properties, expected);
    // Bytes are counted each time they are fetched, so reading a stretch twice counts double. The
    // limit is just under half the file.
    EXPECT_LT(source.read, 150000u);
}

// No real sample holds a DWGPROPS record or custom properties: these are made by hand, as the
// CAD program writes them.
TEST(DxfProperties, MadeDrawingsGiveTheirRecordAndHeader) {
    DxfDrawing full;
    full.Title = "Pump P-101";
    full.Subject = "Cooling water";
    full.Author = "J. Smith";
    full.Comments = "Second issue";
    full.Keywords = "pump; water";
    full.LastSavedBy = "jsmith";
    // The name ends at the first "=", so "Product=PUMP 2=B" keeps "PUMP 2=B" as its value. An
    // entry with an empty name or with no "=" is expected to be dropped, as are the bare "="
    // entries with which MakeDxf fills the ten groups.
    full.RecordCustom = {"Client=ACME", "Product=PUMP 2=B", "=no name", "nothing"};
    // Keywords come before comments here, while the record holds comments in group 6 and keywords
    // in group 7; a reader that mixed them up would fail.
    const DrawingProperties fullExpected{"Pump P-101",
                                         "Cooling water",
                                         "J. Smith",
                                         "pump; water",
                                         "Second issue",
                                         "jsmith",
                                         {{"Client", "ACME"}, {"Product", "PUMP 2=B"}}};

    DxfDrawing latin = full;
    latin.Title = "K\xFChlwasser \\U+20AC";  // ü in ANSI_1252, the euro sign escaped
    DrawingProperties latinExpected = fullExpected;
    latinExpected.Title = "K\xC3\xBChlwasser \xE2\x82\xAC";

    DxfDrawing cyrillic = full;
    cyrillic.CodePage = "ANSI_1251";
    // The same five bytes are accented Latin letters in ANSI_1252, so this passes only if the code
    // page named in the header is followed.
    cyrillic.Title = "\xCD\xE0\xF1\xEE\xF1";
    DrawingProperties cyrillicExpected = fullExpected;
    cyrillicExpected.Title = "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81";

    DxfDrawing dos = full;
    dos.CodePage = "dos850";
    // 0x81 is ü in code page 850 but 0xFC in ANSI_1252.
    dos.Title = "M\x81hle";
    DrawingProperties dosExpected = fullExpected;
    dosExpected.Title = "M\xC3\xBChle";

    DxfDrawing japanese = full;
    // In \M+1907D the 1 selects code page 932 and 907D is the character's two bytes, although the
    // drawing itself is ANSI_1252. ^J is the control character 0x4A - 0x40 = 0x0A, and a caret
    // followed by a space stands for the caret alone.
    japanese.Title = "\\M+1907D and ^J^ ";  // 図 in code page 932, a line end, a caret
    DrawingProperties japaneseExpected = fullExpected;
    japaneseExpected.Title = "\xE5\x9B\xB3 and \n^";

    DxfDrawing utf8 = full;
    utf8.Release = "AC1032";
    utf8.CodePage = "ANSI_1252";  // from release 2007 on the texts are UTF-8 whatever it says
    utf8.Title = "\xC3\x96lpumpe \xE6\xB3\xB5";
    // 0xFF never occurs in UTF-8. It becomes one U+FFFD, and the text around it is kept.
    utf8.Author = "bad \xFF byte";
    DrawingProperties utf8Expected = fullExpected;
    utf8Expected.Title = utf8.Title;
    utf8Expected.Author = "bad \xEF\xBF\xBD byte";

    DxfDrawing header;
    header.Release = "AC1018";
    header.Record = false;
    // A tag names the one value that follows it: "Bob" uses up "Salesman", so the next value has
    // no name and is dropped.
    header.HeaderVariables = {
        {"$LASTSAVEDBY", "anna"},     {"$CUSTOMPROPERTYTAG", "Client"},
        {"$CUSTOMPROPERTY", "ACME"},  {"$CUSTOMPROPERTYTAG", "Salesman"},
        {"$CUSTOMPROPERTY", "Bob"},   {"$CUSTOMPROPERTY", "a value without its name"},
        {"$TITLE", "From the header"}};
    DrawingProperties headerExpected;
    headerExpected.Title = "From the header";
    headerExpected.LastSavedBy = "anna";
    headerExpected.Custom = {{"Client", "ACME"}, {"Salesman", "Bob"}};

    // The header wins for who saved last and for custom properties, the record for the title.
    // Custom names match without regard to case: "client" replaces the record's "Client" in
    // spelling and value, and "Product" is still added from the record.
    DxfDrawing both = full;
    both.HeaderVariables = {{"$LASTSAVEDBY", "anna"},
                            {"$CUSTOMPROPERTYTAG", "client"},
                            {"$CUSTOMPROPERTY", "From the header"},
                            {"$TITLE", "Not taken: the record has one"}};
    DrawingProperties bothExpected = fullExpected;
    bothExpected.LastSavedBy = "anna";
    bothExpected.Custom = {{"client", "From the header"}, {"Product", "PUMP 2=B"}};

    DxfDrawing many = full;
    many.RecordCustom.clear();
    DrawingProperties manyExpected = fullExpected;
    manyExpected.Custom.clear();
    // Entries 0 to 9 go into groups 300 to 309, and 10 to 13 each into a further 300. A repeated
    // 300 must therefore add a property and not replace "Field 0".
    for (int i = 0; i < 14; ++i) {
        many.RecordCustom.push_back("Field " + std::to_string(i) + "=" + std::to_string(i * i));
        manyExpected.Custom.emplace_back("Field " + std::to_string(i), std::to_string(i * i));
    }

    DxfDrawing otherRecord = full;
    // The record itself is still written with handle 1F2, so the dictionary's entry leads to no
    // object.
    otherRecord.NamedHandle = "1F3";
    DxfDrawing noCookie = full;
    noCookie.Cookie = "SOMETHING ELSE";

    struct Case {
        const char* what;
        std::string bytes;
        DrawingProperties expected;
    } cases[] = {
        {"release 2000 with a DWGPROPS record", MakeDxf(full), fullExpected},
        {"ANSI_1252 and a \\U+ escape", MakeDxf(latin), latinExpected},
        {"ANSI_1251", MakeDxf(cyrillic), cyrillicExpected},
        {"DOS850, named in small letters", MakeDxf(dos), dosExpected},
        {"\\M+ and ^ escapes", MakeDxf(japanese), japaneseExpected},
        {"release 2018 in UTF-8", MakeDxf(utf8), utf8Expected},
        {"release 2004 with its properties in the header", MakeDxf(header), headerExpected},
        {"both, the header's first", MakeDxf(both), bothExpected},
        {"more than ten custom properties", MakeDxf(many), manyExpected},
        {"lines ended by LF alone",
         [&] {
             std::string text = MakeDxf(full);
             std::erase(text, '\r');
             return text;
         }(),
         fullExpected},
        {"a UTF-8 mark first", "\xEF\xBB\xBF" + MakeDxf(full), fullExpected},
        {"a record the dictionary does not name", MakeDxf(otherRecord), {}},
        {"a record without its cookie", MakeDxf(noCookie), {}},
    };
    for (const Case& c : cases) {
        const PropertiesResult result = ReadBytes(c.bytes);
        // Empty expected properties mark the cases that must end as NoProperties, not as a
        // successful reading of nothing.
        if (c.expected == DrawingProperties{}) {
            EXPECT_EQ(result.Status, ReadStatus::NoProperties)
                << c.what << ": " << Describe(result);
            continue;
        }
        ASSERT_EQ(result.Status, ReadStatus::Read) << c.what << ": " << Describe(result);
        EXPECT_EQ(result.Properties, c.expected) << c.what;
    }
}

TEST(DxfProperties, ADrawingWithoutPropertiesSaysSo) {
    // MakeDxf still writes the objects section and its dictionaries, but neither a DWGPROPS entry
    // nor a record. The release is reported even so.
    DxfDrawing r12;
    r12.Release = "AC1009";
    r12.Record = false;
    const std::string bytes = MakeDxf(r12);
    CountingSource source(bytes);
    const PropertiesResult result = properties::ReadDrawingProperties(source);
    EXPECT_EQ(result.Status, ReadStatus::NoProperties);
    EXPECT_EQ(result.Reason, "the drawing holds no properties");
    EXPECT_EQ(result.Release, "AC1009");

    // Entities alone, no header: nothing to find, and no failure either.
    const std::string bare =
        DxfLines({"  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"});
    EXPECT_EQ(ReadBytes(bare).Status, ReadStatus::NoProperties);
}

// Places are told by their byte in the file, so that the user can look.
TEST(DxfProperties, DamageIsToldWhereItIs) {
    DxfDrawing drawing;
    drawing.Title = "Pump";
    const std::string good = MakeDxf(drawing);
    const size_t objects = good.find("OBJECTS");
    // The line before this name is "  9" with CR LF, five bytes, so header - 5 is where its group
    // code starts. Cutting there leaves only whole pairs, and splicing there swaps just the code.
    const size_t header = good.find("$DWGCODEPAGE");
    // In the case of a code without its value, the four lines before the last "  9" take 5 + 9 + 5
    // + 8 = 27 bytes, hence byte 27; cutting at 30 keeps the code but not its line end.
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"cut inside the header", good.substr(0, header - 5), "the file ends inside its header"},
        {"a code that is not a number",
         good.substr(0, header - 5) + "  x\r\n" + good.substr(header),
         "the line at byte " + std::to_string(header - 5) + " is not a group code"},
        {"a code too long for any number",
         good.substr(0, header - 5) + "  777777777777740\r\n" + good.substr(header),
         "the line at byte " + std::to_string(header - 5) + " is not a group code"},
        {"a line of a megabyte", good.substr(0, header) + std::string(1 << 20, 'a') + "\r\n",
         "the line at byte " + std::to_string(header) + " is too long"},
        {"a code without its value",
         DxfLines({"  0", "SECTION", "  2", "HEADER", "  9"}).substr(0, 30),
         "the file ends after the group code at byte 27"},
        {"a header that runs into the next section",
         DxfLines({"  0", "SECTION", "  2", "HEADER", "  0", "SECTION", "  2", "ENTITIES"}),
         "the header is not closed"},
        {"cut inside the objects", good.substr(0, objects + 40),
         "the file ends inside its objects"},
        {"something else first", DxfLines({"  0", "TABLE", "  2", "HEADER"}),
         "the file does not begin with a section"},
    };
    for (const Case& c : cases) {
        const PropertiesResult result = ReadBytes(c.bytes);
        EXPECT_EQ(result.Status, ReadStatus::Damaged) << c.what << ": " << Describe(result);
        EXPECT_EQ(result.Reason, c.reason) << c.what;
    }
    // Cut anywhere, a file is damaged or gives what its whole self gives, never anything else.
    const PropertiesResult whole = ReadBytes(good);
    // A very short start may not yet be recognisable as a .dxf, so Unsupported passes too. A cut
    // that still reads must give the complete properties, never part of them.
    for (size_t size = 1; size < good.size(); ++size) {
        const PropertiesResult cut = ReadBytes(good.substr(0, size));
        ASSERT_TRUE(cut.Status == ReadStatus::Damaged || cut.Status == ReadStatus::NoProperties ||
                    (cut.Status == ReadStatus::Read && cut.Properties == whole.Properties) ||
                    cut.Status == ReadStatus::Unsupported)
            << "cut at " << size << ": " << Describe(cut);
    }
}

// An unknown format is Unsupported, while an empty file counts as Damaged. The binary .dxf has a
// reason of its own; its mark is built with an explicit length of 22 because it ends in a NUL that
// a plain literal would lose.
TEST(DxfProperties, OtherFilesAreNotTakenForDrawings) {
    struct Case {
        const char* what;
        std::string bytes;
        ReadStatus status;
        const char* reason;
    } cases[] = {
        {"an empty file", "", ReadStatus::Damaged, "the file is empty"},
        {"a text", "Dear customer,\nthe drawings", ReadStatus::Unsupported,
         "not a .dwg or .dxf drawing"},
        {"a binary .dxf", std::string("AutoCAD Binary DXF\r\n\x1A\0", 22) + std::string(40, '\0'),
         ReadStatus::Unsupported, "binary .dxf files are not read"},
        {"a PNG", "\x89PNG\r\n\x1A\n", ReadStatus::Unsupported, "not a .dwg or .dxf drawing"},
    };
    for (const Case& c : cases) {
        const PropertiesResult result = ReadBytes(c.bytes);
        EXPECT_EQ(result.Status, c.status) << c.what;
        EXPECT_EQ(result.Reason, c.reason) << c.what;
    }
}

}  // namespace
