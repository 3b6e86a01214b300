/*
 * Checks how a drawing record is filled from the user's data and from the file on the host, and
 * how the catalogue treats records: the lists of names, the refusal of a second entry with the
 * same name, and the choice of numbers. Each test starts with an empty collection, and
 * constructing a record already takes a number, so the order in which records are made matters.
 */
#include "catalogue/drawing.h"

#include <sys/stat.h>

#include <ctime>

#include "catalogue/catalogue_fixture.h"
#include "support/drawing_data.h"

namespace {

// Sets access and modification time to noon of the given local day, well away from midnight, so
// the date cannot slip to a neighbouring day. tm counts years from 1900 and months from 0; -1 lets
// mktime work out summer time.
void StampFile(const std::filesystem::path& path, int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day, tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

class DrawingTest : public CatalogueTest {
  protected:
    void SetUp() override {
        TheCatalogue().SetDrawings(std::make_unique<TDrawingCollection>(100, 100), true);
    }
};

TEST_F(DrawingTest, NewRecordTakesFileFactsAndPlaceholders) {
    WriteHostFile("DWG/A1.DWG", std::string(1234, 'x'));
    StampFile(HostPath("DWG/A1.DWG"), 1993, 3, 5);
    TDrawing d(DrawingData("ACME", "", "Joe"), "C:\\DWG\\A1.DWG");
    EXPECT_EQ(d.Number, 1);
    EXPECT_EQ(d.Name(), "A1.DWG");
    EXPECT_EQ(d.Dir(), "C:\\DWG");
    EXPECT_EQ(d.FullPath(), "C:\\DWG\\A1.DWG");
    EXPECT_EQ(d.Size, 1234);
    // Dates are shown day first: 5 March 1993 gives 05/03/93.
    EXPECT_EQ(d.Created.Str(), "05/03/93");
    EXPECT_EQ(d.Updated.Str(), "05/03/93");
    EXPECT_EQ(d.Client(), "ACME");
    // A field left empty is stored as a single space, and FillData hands that space back.
    EXPECT_EQ(d.Product(), " ");
    EXPECT_EQ(d.Comments(), " ");
    EXPECT_TRUE(CatalogDirty());

    TDrawingData back;
    d.FillData(back);
    EXPECT_EQ(back.Product.Str(), " ");
    EXPECT_EQ(back.Client.Str(), "ACME");
}

TEST_F(DrawingTest, RootDirectoryAndMissingFiles) {
    WriteHostFile("ROOT.DWG", std::string(10, 'x'));
    StampFile(HostPath("ROOT.DWG"), 2001, 1, 7);
    TDrawing root(DrawingData(""), "C:\\ROOT.DWG");
    EXPECT_EQ(root.Dir(), "C:");
    EXPECT_EQ(root.FullPath(), "C:\\ROOT.DWG");
    EXPECT_EQ(root.Created.Str(), "07/01/01");

    TDrawing missing(DrawingData(""), "C:\\NOWHERE\\GONE.DWG");
    EXPECT_EQ(missing.Size, 0);
    EXPECT_EQ(missing.Created.Str(), "");

    // A file that has gone leaves size and date as they were.
    std::filesystem::remove(HostPath("ROOT.DWG"));
    root.ApplyData(DrawingData("X"));
    EXPECT_EQ(root.Size, 10);
    EXPECT_EQ(root.Updated.Str(), "07/01/01");
}

TEST_F(DrawingTest, NameListsSkipThePlaceholderAndKeepCase) {
    // Four records give two clients: the second \"acme\" is already listed and the empty one is
    // only a placeholder. Capitals sort first, as in ASCII.
    for (const char* client : {"acme", "ACME", "acme", ""}) {
        TDrawing d(DrawingData(client, "Gear"), "C:\\X.DWG");
        TheCatalogue().AddNames(d);
    }
    ASSERT_EQ(Clients()->Count(), 2);
    EXPECT_EQ(Clients()->At(0), "ACME");
    EXPECT_EQ(Clients()->At(1), "acme");
    EXPECT_EQ(Products()->Count(), 1);
    EXPECT_EQ(Salesmen()->Count(), 0);
}

// Only the name counts, not the directory, and case matters: A.DWG from another directory is
// refused, while a.DWG is a different entry.
TEST_F(DrawingTest, CatalogueRefusesASecondEntryOfTheSameName) {
    EXPECT_EQ(Drawings()->Insert(std::make_unique<TDrawing>(DrawingData("a"), "C:\\ONE\\A.DWG")),
              CollectionResult::Ok);
    EXPECT_EQ(Drawings()->Insert(std::make_unique<TDrawing>(DrawingData("b"), "C:\\TWO\\A.DWG")),
              CollectionResult::Duplicate);
    EXPECT_EQ(Drawings()->Insert(std::make_unique<TDrawing>(DrawingData("c"), "C:\\TWO\\a.DWG")),
              CollectionResult::Ok);
    ASSERT_EQ(Drawings()->Count(), 2);
    EXPECT_EQ(Drawings()->At(0)->Name(), "A.DWG");
    EXPECT_EQ(Drawings()->At(0)->Dir(), "C:\\ONE");
}

TEST_F(DrawingTest, NumbersPastTheLimitTakeTheLowestFreeOne) {
    TheCatalogue().SetLastNumber(65534);
    // 65535 is the largest value of a 16-bit number, so the next request cannot count on and has
    // to look for a gap.
    EXPECT_EQ(TheCatalogue().NextNumber(), 65535);
    for (uint16_t n : {1, 2, 4}) {
        auto d = std::make_unique<TDrawing>(DrawingData(""), "C:\\F" + std::to_string(n));
        // Replaces the number taken by the constructor, so that exactly 1, 2 and 4 are in use and
        // 3 is the lowest gap.
        d->Number = n;
        Drawings()->Insert(std::move(d));
    }
    EXPECT_EQ(TheCatalogue().NextNumber(), 3);
    auto d = std::make_unique<TDrawing>(DrawingData(""), "C:\\NEXT");
    // Again 3: asking for the number above did not reserve it, as no drawing in the collection
    // holds it yet.
    EXPECT_EQ(d->Number, 3);
}
