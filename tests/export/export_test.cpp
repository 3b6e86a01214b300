#include "export/catalogue_export.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/drawing.h"

namespace {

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
    EXPECT_EQ(CatalogueJson(none), "[]\n");
}

TEST(CatalogueExport, TextsThatASpreadsheetWouldRunGetAnApostropheInsideQuotes) {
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
    EXPECT_NE(CatalogueCsv(*named).find(",\"'=HYPERLINK.DWG\",C:,"), std::string::npos)
        << CatalogueCsv(*named);
}

TEST(CatalogueExport, ControlCodesGoOutAsTheGlyphsTheScreenShows) {
    // ESC would start a terminal's escape sequence, BEL ring, NUL end a C reader's text.
    const auto drawings = Catalogue(
        {{1, "C:\\A.DWG", "\x1b[2J\x07", " ", "\x7f", " ", TDrawing::KindDrawing, 0, "", ""}});
    drawings->At(0)->SetProduct(std::string_view("a\0b", 3));
    const std::string escArrow = "\xe2\x86\x90";  // ←
    const std::string bell = "\xe2\x80\xa2";      // •
    const std::string house = "\xe2\x8c\x82";     // ⌂
    for (const std::string& out : {CatalogueCsv(*drawings), CatalogueJson(*drawings)}) {
        SCOPED_TRACE(out);
        for (const char c : out) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 || c == '\r' || c == '\n') << int(byte);
            EXPECT_NE(byte, 0x7F);
        }
        EXPECT_NE(out.find(escArrow + "[2J" + bell), std::string::npos);
        EXPECT_NE(out.find("a b"), std::string::npos) << "NUL shows as a blank";
        EXPECT_NE(out.find(house), std::string::npos);
    }
}
