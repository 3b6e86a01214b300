#include "find/find_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_screen_fixture.h"
#include "find/find_dialog.h"
#include "find/found_row.h"
#include "program/commands.h"

namespace {

// The dialog fills the desktop: its list's first row is screen row 6, its texts from column 2.
constexpr int kFirstRow = 6;
constexpr int kTextColumn = 2;

}  // namespace

class FindTest : public CatalogueScreenTest {
  protected:
    FindTest() {
        MakeDrawingFile("DWG/NORTH.DWG", 10);
        Catalogue("C:\\DWG\\NORTH.DWG", "ACME");
        Set(Catalogue("C:\\OLD\\WING.DWG", "Beta"), "Gear", "Smith", "north wing, second floor");
        Set(Catalogue("C:\\DWG\\CAFE.DWG", "Caf\x82 Ren\x82"), "", "", "");  // Café René
        Set(Catalogue("C:\\DWG\\PLAIN.DWG", ""), "\x90t\x82", "", "");       // Été
        TheCatalogue().ForgetChanges();
    }
    static void Set(TDrawing* d, const std::string& product, const std::string& salesman,
                    const std::string& comments) {
        if (!product.empty())
            d->SetProduct(product);
        if (!salesman.empty())
            d->SetSalesman(salesman);
        if (!comments.empty())
            d->SetComments(comments);
    }
    std::vector<std::string> Found(const std::string& text) const {
        TFindIndex index;
        index.Build(*Drawings());
        std::vector<int> found;
        index.Search(text, found);
        std::vector<std::string> names;
        for (const int i : found)
            names.emplace_back(Drawings()->At(i)->Name());
        return names;
    }
    std::string ListRow(int row) const { return Shown(kTextColumn, kFirstRow + row, 76); }
};

TEST_F(FindTest, EveryTextIsSearchedWithoutRegardToCase) {
    using Names = std::vector<std::string>;
    // The texts are CP437, where 82 is é and 90 is É. The results must come in catalogue order,
    // since the vectors are compared element by element.
    const struct {
        const char* text;
        Names found;
    } cases[] = {
        {"", {"CAFE.DWG", "NORTH.DWG", "PLAIN.DWG", "WING.DWG"}},
        {"north", {"NORTH.DWG", "WING.DWG"}},  // a file name, and comments
        {"NORTH WING", {"WING.DWG"}},
        {"acme", {"NORTH.DWG"}},          // client
        {"gEAR", {"WING.DWG"}},           // product
        {"smith", {"WING.DWG"}},          // salesman
        {"c:\\old", {"WING.DWG"}},        // directory
        {"dwg\\caf", {"CAFE.DWG"}},       // directory and name together
        {"caf\x90", {"CAFE.DWG"}},        // CAFÉ finds Café
        {"\x82t\x82", {"PLAIN.DWG"}},     // été finds Été
        {"ren\x82", {"CAFE.DWG"}},        // an accent is not its plain letter...
        {"rene", {}},                     // ...so René is not Rene
        {" ", {"CAFE.DWG", "WING.DWG"}},  // an empty field is no blank to find
        {"wingc", {}},                    // no find runs from one text into the next
        {"acmebeta", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.text), c.found) << '"' << c.text << '"';
}

TEST_F(FindTest, TheListNarrowsAsTheUserTypes) {
    Driver->Type("no");
    Driver->Pause();
    Driver->Key(kbEsc);
    FindDrawings();
    EXPECT_EQ(ListRow(0).substr(0, 26), "    1 C:\\DWG\\NORTH.DWG    ") << ListRow(0);
    EXPECT_EQ(ListRow(0).substr(41, 4), "ACME");
    EXPECT_EQ(ListRow(1).substr(0, 21), "    2 C:\\OLD\\WING.DWG") << ListRow(1);
    EXPECT_EQ(ListRow(1).substr(41, 4), "Beta");
    // Found in the comments, which take the product's place, cut to fit.
    EXPECT_EQ(ListRow(1).substr(59, 17), "north wing, seco\xAF");
    EXPECT_EQ(ListRow(2).find_first_not_of(' '), std::string::npos) << ListRow(2);
    EXPECT_TRUE(ShownAnywhere("2 of 4"));
    EXPECT_FALSE(CatalogDirty());
}

TEST_F(FindTest, BackspaceWidensTheListAgain) {
    // The count for "northx" is gone from the screen by the time the dialog ends, so the screens
    // must be recorded from before it starts.
    const TShotDriver& shots = RecordScreens();
    Driver->Type("northx");
    Driver->Pause();
    Driver->Key(kbBack);
    Driver->Pause();
    Driver->Key(kbEsc);
    FindDrawings();
    EXPECT_TRUE(shots.EverShown("0 of 4"));
    EXPECT_TRUE(ShownAnywhere("2 of 4")) << ShownRow(3);
}

TEST_F(FindTest, EnterDisplaysTheDrawingUnderTheBar) {
    const TShotDriver& shots = RecordScreens();
    Driver->Type("north");
    // The bar starts on NORTH, the first of the two found, so one step down reaches WING.
    Driver->Key(kbDown);
    Driver->Key(kbEnter);  // WING.DWG: no slide, so its information box
    Driver->Pause();
    Driver->Key(kbEnter);  // closes the box
    Driver->Pause();
    Driver->Key(kbEsc);
    FindDrawings();
    EXPECT_TRUE(shots.EverShown("north wing, second floor"));
    // The label proves that the information box was open: the list shows the client without it.
    EXPECT_TRUE(shots.EverShown("Client:    Beta"));
}

TEST_F(FindTest, TheEditKeyOpensTheDrawingDialogAndTheListFollowsTheChange) {
    const TEvent edit = CommandEvent(cmFindEdit);
    Driver->Type("acme");
    Driver->Post(edit);
    Driver->Pause();
    Driver->Type("Zeta");  // the client line, its text selected
    Driver->Key(AltKey('o'));
    Driver->Pause();
    Driver->Key(kbEsc);
    FindDrawings();
    const TDrawing* north = Drawings()->At(1);
    EXPECT_EQ(north->Client(), "Zeta");
    EXPECT_TRUE(CatalogDirty());
    EXPECT_EQ(ChangeCount(), 1);
    // The edited drawing no longer holds "acme".
    EXPECT_TRUE(ShownAnywhere("0 of 4")) << ShownRow(3);
}

TEST_F(FindTest, NothingFoundLeavesEnterAndEditWithNothingToDo) {
    const TEvent edit = CommandEvent(cmFindEdit);
    Driver->Type("nothing like it");
    Driver->Key(kbEnter);
    Driver->Post(edit);
    Driver->Pause();
    Driver->Key(kbEsc);
    FindDrawings();
    EXPECT_TRUE(ShownAnywhere("0 of 4"));
    EXPECT_FALSE(CatalogDirty());
    EXPECT_EQ(ChangeCount(), 0);
}

TEST(FoundColumn, FitsTheTextAndKeepsTheFindInSight) {
    const std::string comments = "north wing, second floor";
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    struct Case {
        std::string text;
        std::optional<TMarked> find;
        std::string shown;  // 17 columns
        TMarked mark;
    } cases[] = {
        {"GEARBOX", std::nullopt, "GEARBOX          ", {}},
        {"GEARBOX", TMarked{4, 3}, "GEARBOX          ", {4, 3}},
        {comments, std::nullopt, "north wing, seco\xAF", {}},
        {comments, TMarked{0, 5}, "north wing, seco\xAF", {0, 5}},
        // Beyond the column: shown from before the find, the cut start marked.
        {comments, TMarked{19, 5}, "\xAEg, second floor ", {11, 5}},
        {letters,
         TMarked{17, 3},
         "\xAE"
         "fghijklmnopqrst\xAF",
         {13, 3}},
        // A find longer than the column shows as much of it as there is room for.
        {letters, TMarked{0, 20}, "abcdefghijklmnop\xAF", {0, 16}},
    };
    for (const Case& c : cases) {
        TMarked mark;
        EXPECT_EQ(FoundColumn(c.text, 17, c.find, mark), c.shown) << c.text;
        EXPECT_EQ(mark.At, c.mark.At) << c.text;
        EXPECT_EQ(mark.Length, c.mark.Length) << c.text;
    }
}

TEST_F(FindTest, EachRowShowsAndMarksWhatWasFound) {
    struct Case {
        const char* text;
        int row;
        size_t column;  // of the row, where the find starts
        const char* found;
    } cases[] = {
        {"wing", 0, 13, "WING"},    // the path: C:\OLD\WING.DWG
        {"beta", 0, 41, "Beta"},    // the client
        {"gear", 0, 59, "Gear"},    // the product
        {"smith", 0, 59, "Smith"},  // the salesman, in the product's place
        {"floor", 0, 70, "floor"},  // the comments, from before the find
        {"north", 0, 13, "NORTH"},  // NORTH.DWG by its name...
        {"north", 1, 59, "north"},  // ...and WING.DWG by its comments
    };
    for (const Case& c : cases) {
        Driver->Type(c.text);
        Driver->Pause();
        Driver->Key(kbEsc);
        FindDrawings();
        const int y = kFirstRow + c.row;
        const int x = kTextColumn + static_cast<int>(c.column);
        const size_t length = std::string(c.found).size();
        EXPECT_EQ(ListRow(c.row).substr(c.column, length), c.found) << c.text << "\n"
                                                                    << ListRow(c.row);
        for (size_t i = 0; i < length; ++i)
            EXPECT_EQ(Driver->Attr(x + static_cast<int>(i), y), 0x2F) << c.text << " at " << i;
        EXPECT_NE(Driver->Attr(x - 1, y), 0x2F) << c.text << ": the mark begins with the find";
        EXPECT_NE(Driver->Attr(x + static_cast<int>(length), y), 0x2F) << c.text;
    }
}
