/*
 * Checks the text that CatalogueCsv and CatalogueJson make from drawings built in memory, with no
 * screen or file involved. Catalogue turns short entries into a collection, which the tests pass
 * to both functions, comparing the whole result or searching it for a telling part. The later
 * tests also pass a TPropertiesOf, a function that gives the properties for a drawing and so adds
 * five columns. Texts of the catalogue go in as CP437 and property texts as UTF-8, and both come
 * out as UTF-8.
 */
#include "export/catalogue_export.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "catalogue/drawing.h"

namespace {

// One drawing as the tests write it, initialised by position, so the order of the fields matters.
// The dates may be empty, and Size is signed because one test exports -1.
struct TEntry {
    uint16_t Number;
    const char* Path;
    const char* Client;
    const char* Product;
    const char* Salesman;
    const char* Comments;
    uint16_t Kind;
    int32_t Size;
    const char* Created;
    const char* Updated;
};

// The records as the catalogue holds them: blanks for texts left empty, CP437 letters.
std::unique_ptr<TDrawingCollection> Catalogue(std::initializer_list<TEntry> entries) {
    auto drawings = std::make_unique<TDrawingCollection>(10, 10);
    for (const TEntry& e : entries) {
        TDateText created, updated;
        created.Assign(e.Created);
        updated.Assign(e.Updated);
        auto d = std::make_unique<TDrawing>(e.Path, e.Size, created);
        // The constructor takes a single date, so a different date of update has to be set
        // afterwards.
        d->Updated = updated;
        d->Number = e.Number;
        d->Kind = e.Kind;
        d->SetClient(e.Client);
        d->SetProduct(e.Product);
        d->SetSalesman(e.Salesman);
        d->SetComments(e.Comments);
        drawings->Insert(std::move(d));
    }
    return drawings;
}

// Built on the first call and then shared by the CSV and JSON tests, which only read it. The
// entries cover a comma, quotes, a line break, a tab, a backslash, letters beyond ASCII, an empty
// date and the largest 32-bit size.
const std::unique_ptr<TDrawingCollection>& Sample() {
    static const auto sample = Catalogue({
        {7, "C:\\DWG\\PLAN.DWG", "Caf\x82 M\x81ller", "Gear, large", " ", "says \"north wing\"",
         TDrawing::KindBlock, 123456, "05/03/93", "07/01/01"},
        {12, "C:\\A.DWG", " ", " ", "Smith", " ", TDrawing::KindDrawing, 0, "", "24/12/90"},
        {3, "D:\\X\\LINE.DWG", "Two\r\nlines", "back\\slash", "\x9b\xe1", "tab\there",
         TDrawing::KindDrawing, 2147483647, "01/01/80", "01/01/80"},
    });
    return sample;
}

}  // namespace

TEST(CatalogueExport, CsvHasAHeaderQuotesWhereNeededAndEndsEveryRowWithCrLf) {
    // The rows come in order of file name, A, LINE, PLAN, and not of number (12, 3, 7) or of full
    // path, which would put PLAN before LINE. Only a cell with a comma or a quote is quoted here,
    // with its inner quotes doubled. The line break in "Two\r\nlines" comes out as the glyphs ♪
    // and ◙, so it neither splits the row nor needs quotes.
    const std::string expected =
        "Number,File name,Directory,Full path,Kind,Size,Created,Updated,Client,Product,Salesman,"
        "Comments\r\n"
        "12,A.DWG,C:,C:\\A.DWG,Drawing,0,,24/12/90,,,Smith,\r\n"
        "3,LINE.DWG,D:\\X,D:\\X\\LINE.DWG,Drawing,2147483647,01/01/80,01/01/80,"
        "Two\xe2\x99\xaa\xe2\x97\x99lines,back\\slash,\xc2\xa2\xc3\x9f,tab\xe2\x97\x8bhere\r\n"
        "7,PLAN.DWG,C:\\DWG,C:\\DWG\\PLAN.DWG,Block,123456,05/03/93,07/01/01,"
        "Caf\xc3\xa9 M\xc3\xbcller,\"Gear, large\",,\"says \"\"north wing\"\"\"\r\n";
    EXPECT_EQ(CatalogueCsv(*Sample()), expected);
}

TEST(CatalogueExport, JsonHoldsTheSameFieldsWithNumbersAsNumbers) {
    // The order and the glyphs are those of the CSV, but backslashes and quotes are escaped, so
    // C:\A.DWG is written with two backslashes. Letters beyond ASCII stay as UTF-8 bytes, and a
    // blank text becomes an empty string.
    const std::string expected =
        "[\n"
        "  {\"number\": 12, \"file_name\": \"A.DWG\", \"directory\": \"C:\", \"full_path\": "
        "\"C:\\\\A.DWG\", \"kind\": \"Drawing\", \"size\": 0, \"created\": \"\", \"updated\": "
        "\"24/12/90\", \"client\": \"\", \"product\": \"\", \"salesman\": \"Smith\", "
        "\"comments\": \"\"},\n"
        "  {\"number\": 3, \"file_name\": \"LINE.DWG\", \"directory\": \"D:\\\\X\", \"full_path\": "
        "\"D:\\\\X\\\\LINE.DWG\", \"kind\": \"Drawing\", \"size\": 2147483647, \"created\": "
        "\"01/01/80\", \"updated\": \"01/01/80\", \"client\": "
        "\"Two\xe2\x99\xaa\xe2\x97\x99lines\", "
        "\"product\": \"back\\\\slash\", \"salesman\": \"\xc2\xa2\xc3\x9f\", \"comments\": "
        "\"tab\xe2\x97\x8bhere\"},\n"
        "  {\"number\": 7, \"file_name\": \"PLAN.DWG\", \"directory\": \"C:\\\\DWG\", "
        "\"full_path\": \"C:\\\\DWG\\\\PLAN.DWG\", \"kind\": \"Block\", \"size\": 123456, "
        "\"created\": \"05/03/93\", \"updated\": \"07/01/01\", \"client\": \"Caf\xc3\xa9 "
        "M\xc3\xbcller\", \"product\": \"Gear, large\", \"salesman\": \"\", \"comments\": \"says "
        "\\\"north wing\\\"\"}\n"
        "]\n";
    EXPECT_EQ(CatalogueJson(*Sample()), expected);
}

TEST(CatalogueExport, AnEmptyCatalogueIsAHeaderOrAnEmptyArray) {
    const TDrawingCollection none(10, 10);
    EXPECT_EQ(CatalogueCsv(none),
              "Number,File name,Directory,Full path,Kind,Size,Created,Updated,Client,Product,"
              "Salesman,Comments\r\n");
    // With no records the brackets share one line, while the sample's array has them on lines of
    // their own.
    EXPECT_EQ(CatalogueJson(none), "[]\n");
}

TEST(CatalogueExport, TextsThatASpreadsheetWouldRunGetAnApostropheInsideQuotes) {
    // A client text beginning with =, +, -, @, tab or CR gets the apostrophe and the quotes. The
    // same signs further in, as in "a=b" or "Acme-Ltd", change nothing, and neither does "=" after
    // a leading blank.
    struct Case {
        const char* client;
        const char* csv;  // the client's cell
    } cases[] = {
        {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
        {"+1+2", "\"'+1+2\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\t=1", "\"'\xe2\x97\x8b=1\""},
        {"\r=1", "\"'\xe2\x99\xaa=1\""},
        {"=\"quoted\", too", "\"'=\"\"quoted\"\", too\""},
        {"a=b", "a=b"},
        {" =1", " =1"},
        {"Acme-Ltd", "Acme-Ltd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        const auto drawings = Catalogue(
            {{1, "C:\\A.DWG", c.client, " ", " ", " ", TDrawing::KindDrawing, -1, "", ""}});
        const std::string csv = CatalogueCsv(*drawings);
        // Numbers are no formulas: a negative size goes out as it is.
        EXPECT_NE(
            csv.find("\r\n1,A.DWG,C:,C:\\A.DWG,Drawing,-1,,," + std::string(c.csv) + ",,,\r\n"),
            std::string::npos)
            << csv;
    }
    // A file named like a formula is a text like any other.
    const auto named = Catalogue(
        {{1, "C:\\=HYPERLINK.DWG", " ", " ", " ", " ", TDrawing::KindDrawing, 0, "", ""}});
    // The comma in front ties the match to the file name's cell. The full path begins with "C:"
    // and so does not start like a formula.
    EXPECT_NE(CatalogueCsv(*named).find(",\"'=HYPERLINK.DWG\",C:,"), std::string::npos)
        << CatalogueCsv(*named);
}

TEST(CatalogueExport, ControlCodesGoOutAsTheGlyphsTheScreenShows) {
    // ESC would start a terminal's escape sequence, BEL ring, NUL end a C reader's text.
    const auto drawings = Catalogue(
        {{1, "C:\\A.DWG", "\x1b[2J\x07", " ", "\x7f", " ", TDrawing::KindDrawing, 0, "", ""}});
    // The length is given because a plain C string would end at the NUL and leave only "a".
    drawings->At(0)->SetProduct(std::string_view("a\0b", 3));
    const std::string escArrow = "\xe2\x86\x90";  // ←
    const std::string bell = "\xe2\x80\xa2";      // •
    const std::string house = "\xe2\x8c\x82";     // ⌂
    for (const std::string& out : {CatalogueCsv(*drawings), CatalogueJson(*drawings)}) {
        SCOPED_TRACE(out);
        for (const char c : out) {
            // Where char is signed, the bytes of a UTF-8 glyph are negative and would fail the
            // comparison with 0x20.
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 || c == '\r' || c == '\n') << int(byte);
            // DEL lies above 0x20, so the check before this one lets it through.
            EXPECT_NE(byte, 0x7F);
        }
        EXPECT_NE(out.find(escArrow + "[2J" + bell), std::string::npos);
        EXPECT_NE(out.find("a b"), std::string::npos) << "NUL shows as a blank";
        EXPECT_NE(out.find(house), std::string::npos);
    }
}

namespace {

// The properties each drawing's file gives, by file name; none for the others.
TPropertiesOf PropertiesByName(std::map<std::string, properties::DrawingProperties> byName) {
    // The map is moved into the returned function, which can therefore outlive this call. A name
    // that is not in the map gives empty properties, as for a drawing whose file has none.
    return [byName = std::move(byName)](const TDrawing& d) {
        const auto found = byName.find(std::string(d.Name()));
        return found != byName.end() ? found->second : properties::DrawingProperties{};
    };
}

properties::DrawingProperties Props(std::string title, std::string subject, std::string author,
                                    std::string keywords, std::string lastSavedBy) {
    properties::DrawingProperties p;
    p.Title = std::move(title);
    p.Subject = std::move(subject);
    p.Author = std::move(author);
    p.Keywords = std::move(keywords);
    p.LastSavedBy = std::move(lastSavedBy);
    // Comments and Custom are filled although they have no column. If either were exported, the
    // comparison of the whole CSV would fail, and "Client" would show a custom property mixed up
    // with the catalogue's own field.
    p.Comments = "never a column";
    p.Custom = {{"Client", "never a column"}};
    return p;
}

}  // namespace

TEST(CatalogueExport, ThePropertiesFollowTheOtherColumnsInCsvAndJson) {
    const auto drawings = Catalogue({
        {1, "C:\\A.DWG", "Acme", " ", " ", " ", TDrawing::KindDrawing, 10, "", ""},
        {2, "C:\\B.DWG", " ", " ", " ", " ", TDrawing::KindDrawing, 20, "", ""},
    });
    const TPropertiesOf of =
        PropertiesByName({{"A.DWG", Props("Pump, \"P-101\"", "K\xC3\xBChlwasser", "J. Smith",
                                          "pump; water", "jsmith")}});

    const std::string csv = CatalogueCsv(*drawings, of);
    // B.DWG has no properties but still fills all 17 columns: 11 commas follow its size, for 11
    // empty cells. The "ü" is already UTF-8 and passes unchanged, and the semicolon in the
    // keywords needs no quotes.
    EXPECT_EQ(csv,
              "Number,File name,Directory,Full path,Kind,Size,Created,Updated,Client,Product,"
              "Salesman,Comments,Title,Subject,Author,Keywords,Last saved by\r\n"
              "1,A.DWG,C:,C:\\A.DWG,Drawing,10,,,Acme,,,,\"Pump, \"\"P-101\"\"\","
              "K\xC3\xBChlwasser,J. Smith,pump; water,jsmith\r\n"
              "2,B.DWG,C:,C:\\B.DWG,Drawing,20,,,,,,,,,,,\r\n");

    const std::string json = CatalogueJson(*drawings, of);
    // The closing brace right after last_saved_by shows that nothing follows it in the record.
    EXPECT_NE(json.find("\"comments\": \"\", \"title\": \"Pump, \\\"P-101\\\"\", \"subject\": "
                        "\"K\xC3\xBChlwasser\", \"author\": \"J. Smith\", \"keywords\": \"pump; "
                        "water\", \"last_saved_by\": \"jsmith\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"comments\": \"\", \"title\": \"\", \"subject\": \"\", \"author\": "
                        "\"\", \"keywords\": \"\", \"last_saved_by\": \"\"}"),
              std::string::npos)
        << json;
    // Without the properties, the columns are the catalogue's alone.
    EXPECT_EQ(CatalogueCsv(*drawings).find("Title"), std::string::npos);
}

TEST(CatalogueExport, PropertyTextsAreMadeHarmlessAsTheOthersAre) {
    const auto drawings =
        Catalogue({{1, "C:\\A.DWG", " ", " ", " ", " ", TDrawing::KindDrawing, 0, "", ""}});
    // ESC and BEL as the PC's glyphs, a C1 control (CSI, U+009B) as U+FFFD, formulas quoted.
    const TPropertiesOf of = PropertiesByName({{"A.DWG", Props("\x1b[2J\x07", "=1+1",
                                                               "\xC2\x9B"
                                                               "31m",
                                                               "\t=2", "@x")}});
    const std::string csv = CatalogueCsv(*drawings, of);
    // The literal is broken before "31m" because a hex escape would otherwise take in the digits 3
    // and 1. The tab of "\t=2" comes out as ○ and still gets the apostrophe, as in the catalogue's
    // own texts.
    EXPECT_NE(csv.find(",\xe2\x86\x90[2J\xe2\x80\xa2,\"'=1+1\",\xef\xbf\xbd"
                       "31m,\"'\xe2\x97\x8b=2\",\"'@x\"\r\n"),
              std::string::npos)
        << csv;
    const std::string json = CatalogueJson(*drawings, of);
    // The apostrophe belongs to the CSV alone: in JSON "=1+1" stays as it is, while the control
    // codes are replaced in both.
    EXPECT_NE(json.find("\"title\": \"\xe2\x86\x90[2J\xe2\x80\xa2\", \"subject\": \"=1+1\", "
                        "\"author\": \"\xef\xbf\xbd"
                        "31m\""),
              std::string::npos)
        << json;
    for (const std::string& out : {csv, json}) {
        for (const char c : out) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 || c == '\r' || c == '\n') << int(byte);
        }
        // The loop cannot catch this control: its two bytes, C2 and 9B, are both above 0x20, so
        // the pair is searched for as a whole.
        EXPECT_EQ(out.find("\xC2\x9B"), std::string::npos);
    }
}
