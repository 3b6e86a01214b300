/*
 * Compares two ways of finding a file's size and date: the plain GetFileFacts and a look-up object
 * kept across many queries. Both go through helpers that return the same small record, so one
 * comparison covers the result and both outputs. Files are then removed and made again while the
 * object lives on, to show that it does not answer from an outdated state.
 */
#include <filesystem>

#include "catalogue/catalogue_screen_fixture.h"
#include "catalogue/file_facts_lookup.h"

namespace {

// The defaults are values that no found file would give, so an output left untouched can be told
// from one that was filled in.
struct TFacts {
    bool found = false;
    int32_t size = -1;
    std::string date = "unset";
    bool operator==(const TFacts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TFacts& f) {
    return out << (f.found ? "found " : "not found ") << f.size << " " << f.date;
}

TFacts Plain(std::string_view name, std::string_view dir) {
    TFacts f;
    TDateText date;
    // Both helpers start from the same text, so the comparison also shows whether the two leave
    // the date alone in the same cases.
    date.Assign("unset");
    f.found = GetFileFacts(name, dir, f.size, date);
    f.date = date.Str();
    return f;
}

TFacts Through(TFileFactsLookup& lookup, std::string_view name, std::string_view dir) {
    TFacts f;
    TDateText date;
    date.Assign("unset");
    f.found = lookup.Find(name, dir, f.size, date);
    f.date = date.Str();
    return f;
}

}  // namespace

// The weed's own look-up must answer exactly as GetFileFacts, whatever the path.
TEST_F(CatalogueScreenTest, TheWeedsLookUpAnswersAsGetFileFacts) {
    MakeDrawingFile("DWG/A.DWG", 1234, 1993, 3, 5);
    MakeDrawingFile("DWG/lower.dwg", 7, 2001, 1, 7);
    MakeDrawingFile("ROOT.DWG", 55, 1999, 12, 31);
    MakeDrawingFile("DWG/\xC3\x89T\xC3\x89.DWG", 3, 1995, 2, 1);  // ÉTÉ.DWG on the host
    std::filesystem::create_directories(HostPath("DWG/SUB"));
    struct Case {
        const char* name;
        const char* dir;
    } cases[] = {
        {"A.DWG", "C:\\DWG"},         {"a.dwg", "c:\\dwg"},
        {"LOWER.DWG", "C:\\DWG"},     {"lower.dwg", "C:\\DWG"},
        {"ROOT.DWG", "C:"},           {"ROOT.DWG", "C:\\"},
        {"\x90T\x90.DWG", "C:\\DWG"},  // ÉTÉ.DWG in CP437
        {"SUB", "C:\\DWG"},           {"MISSING.DWG", "C:\\DWG"},
        {"A.DWG", "C:\\GONE"},        {".", "C:\\DWG"},
        {"..", "C:\\DWG\\SUB"},       {"A.DWG", "Q:\\DWG"},
        {"A.DWG", "C:\\DWG\\A.DWG"},  {"", "C:\\DWG"},
    };
    TFileFactsLookup lookup;  // one for all, as a pass keeps it
    // The second round asks the same object again, so answers that rest on what it remembers are
    // compared as well as first-time ones.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            EXPECT_EQ(Through(lookup, c.name, c.dir), Plain(c.name, c.dir))
                << c.dir << " " << c.name << " round " << round;
        }
    }
    EXPECT_TRUE(Through(lookup, "A.DWG", "C:\\DWG").found);
    // Gone since the directory was first looked at: the look-up sees it.
    std::filesystem::remove(HostPath("DWG/A.DWG"));
    std::filesystem::remove_all(HostPath("DWG/SUB"));
    EXPECT_FALSE(Through(lookup, "A.DWG", "C:\\DWG").found);
    // The directory itself is gone here, and the plain function, asked at the same moment, sets
    // the expected answer.
    EXPECT_EQ(Through(lookup, "..", "C:\\DWG\\SUB"), Plain("..", "C:\\DWG\\SUB"));
    MakeDrawingFile("DWG/A.DWG", 9, 1996, 4, 4);
    // Size 9 and the new date show that the facts are those of the new file, not the 1234 bytes
    // seen earlier under this name.
    EXPECT_EQ(Through(lookup, "A.DWG", "C:\\DWG"), (TFacts{true, 9, "04/04/96"}));
}
