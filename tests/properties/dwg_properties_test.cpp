/*
 * Tests reading the summary properties of DWG drawings, from real samples and from drawings built
 * in memory. MakeDwg lays out a file from a Summary and DwgOptions, whose edit hooks change single
 * structures, and ReadBytes or ReadDrawingProperties turns the bytes into a PropertiesResult with
 * a status, a reason and the properties. A source that counts its reads shows how little of a file
 * is touched, and one that fails shows that a read error is kept apart from damage. Reasons are
 * compared word for word, so a changed message in the reader needs a change here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// Every real sample of release 2004 or later names who saved it last, and nothing else; the
// repository keeps each one's head and its tail, put back at their places in a file of the
// original size.
TEST(DwgProperties, EachRealSampleGivesWhoSavedItLast) {
    struct Case {
        const char* name;
        // Size of the original file, which WholeSample needs to put the tail back at its place;
        // offsets stored in the drawing would not fit a shorter file.
        size_t size;
        const char* release;
        const char* lastSavedBy;
    } cases[] = {
        {"acadsharp/sample_AC1018", 1097214, "AC1018", "alber"},
        {"acadsharp/sample_AC1024", 1122389, "AC1024", "alber"},
        {"acadsharp/sample_AC1027", 1091959, "AC1027", "alber"},
        {"acadsharp/sample_AC1032", 1081979, "AC1032", "alber"},
        {"acadsharp/empty", 30639, "AC1032", "Usuario"},
        {"acadsharp/BLOCKPOLARPARAMETER", 38219, "AC1032", "alber"},
        {"ezdxf/dimtad-dimjust", 33965, "AC1027", "manfred"},
    };
    for (const Case& c : cases) {
        const std::string bytes = WholeSample(kDrawings, c.name, c.size);
        // Stops at a wrongly rebuilt sample, which would otherwise show up as a puzzling damage
        // report from the reader.
        ASSERT_EQ(bytes.size(), c.size) << c.name;
        CountingSource source(bytes);
        const PropertiesResult result = properties::ReadDrawingProperties(source);
        ASSERT_EQ(result.Status, ReadStatus::Read) << c.name << ": " << Describe(result);
        // Comparing the whole struct also proves that title, subject and the other fields came
        // back empty.
        DrawingProperties expected;
        expected.LastSavedBy = c.lastSavedBy;
        EXPECT_EQ(result.Properties, expected) << c.name;
        EXPECT_EQ(result.Release, c.release) << c.name;
        // The header, the two maps and the summary's page: a few kilobytes of the file.
        EXPECT_LT(source.read, 4096u) << c.name;
    }
}

TEST(DwgProperties, OtherReleasesSayWhyTheyGiveNone) {
    struct Case {
        // These files are read whole into memory, but the reader may take at most 256 bytes of
        // each: the release is known from the head, and nothing more is needed to turn the drawing
        // down.
        const char* file;
        ReadStatus status;
        const char* reason;
    } cases[] = {
        {"acadsharp/sample_AC1014.dwg", ReadStatus::NoProperties,
         "release 14 (AC1014) has no summary information"},
        {"acadsharp/sample_AC1015.dwg", ReadStatus::NoProperties,
         "release 2000 (AC1015) has no summary information"},
        {"ezdxf/807_1.dwg", ReadStatus::NoProperties,
         "release 2000 (AC1015) has no summary information"},
        {"acadsharp/sample_AC1021.dwg", ReadStatus::Unsupported,
         "release 2007 (AC1021) stores its sections in a way VESK does not read"},
    };
    for (const Case& c : cases) {
        const std::string bytes = FileText(kDrawings + "/" + c.file);
        CountingSource source(bytes);
        const PropertiesResult result = properties::ReadDrawingProperties(source);
        EXPECT_EQ(result.Status, c.status) << c.file;
        EXPECT_EQ(result.Reason, c.reason) << c.file;
        EXPECT_EQ(result.Properties, DrawingProperties{}) << c.file;
        EXPECT_LE(source.read, 256u) << c.file << " was read beyond its file header";
    }
    // Only the six version characters matter here; the 200 zero bytes after them just give the
    // file some length. AC1.50 is a known old release without a number to show, while AC1040 is
    // not known at all.
    const std::pair<std::string, std::string> made[] = {
        {"AC1009", "release 12 (AC1009) has no summary information"},
        {"AC1.50", "release AC1.50 has no summary information"},
        {"AC1040", "release AC1040 is not known"},
    };
    for (const auto& [version, reason] : made) {
        const PropertiesResult result = ReadBytes(version + std::string(200, '\0'));
        EXPECT_EQ(result.Reason, reason) << version;
    }
}

// Drawings made here hold what no real sample has: titles, custom properties, letters of other
// code pages, compressed and split summaries.
TEST(DwgProperties, MadeDrawingsGiveEveryProperty) {
    Summary full;
    full.Title = "Pump P-101";
    full.Subject = "Cooling water";
    full.Author = "J. Smith";
    full.Keywords = "pump; water";
    full.Comments = "Second issue";
    full.LastSavedBy = "jsmith";
    full.Revision = "3";
    full.HyperlinkBase = "http://example.com/";
    // The third entry has no name and must be dropped. Revision and HyperlinkBase are filled in
    // too, although DrawingProperties has no place for them, so that they cannot slip into a
    // neighbouring field unseen.
    full.Custom = {{"Client", "ACME"}, {"Product", "PUMP"}, {"", "a value without a name"}};
    DrawingProperties fullExpected{"Pump P-101",
                                   "Cooling water",
                                   "J. Smith",
                                   "pump; water",
                                   "Second issue",
                                   "jsmith",
                                   {{"Client", "ACME"}, {"Product", "PUMP"}}};

    Summary wide = full;
    // Letters of two, three and four UTF-8 bytes. The last, U+1F527, lies beyond 16 bits, so in
    // UTF-16 it takes a pair of units.
    wide.Title = "\xC3\x96lpumpe \xE2\x80\x94 \xE6\xB3\xB5 \xF0\x9F\x94\xA7";  // Ölpumpe — 泵 🔧
    DrawingProperties wideExpected = fullExpected;
    wideExpected.Title = wide.Title;

    Summary latin = full;  // the bytes of release 2004 stand in the file's code page
    // A hex escape swallows any hex digits that follow it. It ends properly here because 'r' and
    // 'h' are none; a letter from a to f in that place would need the literal split in two.
    latin.Title = "Pumpe f\xFCr K\xFChlwasser";
    DrawingProperties latinExpected = fullExpected;
    // Results are UTF-8 whatever the file used: the single byte 0xFC comes back as 0xC3 0xBC.
    latinExpected.Title = "Pumpe f\xC3\xBCr K\xC3\xBChlwasser";
    Summary cyrillic = full;
    // The same bytes read as ANSI_1252 would give accented Latin letters, so this case fails if
    // the file's code page is ignored.
    cyrillic.Title = "\xCD\xE0\xF1\xEE\xF1";  // Насос in ANSI_1251
    DrawingProperties cyrillicExpected = fullExpected;
    cyrillicExpected.Title = "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81";

    Summary many = full;
    // Forty values of 30 equal letters make the summary large enough to spread over three pages
    // and repetitive enough to compress. Field 27, for instance, holds 30 times 'b', as 27 % 26 is
    // 1.
    for (int i = 0; i < 40; ++i)
        many.Custom.emplace_back("Field " + std::to_string(i), std::string(30, 'a' + i % 26));
    DrawingProperties manyExpected = fullExpected;
    // Must build the same names and values as the loop above; the nameless entry is already
    // missing from fullExpected.
    for (int i = 0; i < 40; ++i)
        manyExpected.Custom.emplace_back("Field " + std::to_string(i),
                                         std::string(30, 'a' + i % 26));

    struct Case {
        const char* what;
        Summary summary;
        // Members left out keep their defaults, and those named must follow the order in which
        // DwgOptions declares them. Code page 200 is unknown and falls back to ANSI_1252, hence
        // latinExpected. The last case has a summary section with empty texts, which counts as
        // Read, not as NoProperties.
        DwgOptions options;
        DrawingProperties expected;
    } cases[] = {
        {"release 2004", full, {}, fullExpected},
        {"release 2010", full, {.Version = "AC1024"}, fullExpected},
        {"release 2013", full, {.Version = "AC1027"}, fullExpected},
        {"release 2018, letters beyond Latin", wide, {.Version = "AC1032"}, wideExpected},
        {"release 2004 in ANSI_1252", latin, {}, latinExpected},
        {"release 2004 in ANSI_1251", cyrillic, {.CodePage = 29}, cyrillicExpected},
        {"a code page not known, as ANSI_1252", latin, {.CodePage = 200}, latinExpected},
        {"compressed", many, {.Version = "AC1032", .CompressSummary = true}, manyExpected},
        {"in three stored pages", many, {.Version = "AC1032", .SummaryPages = 3}, manyExpected},
        {"in three compressed pages",
         many,
         {.Version = "AC1018", .CompressSummary = true, .SummaryPages = 3},
         manyExpected},
        {"nothing in it", Summary{}, {}, DrawingProperties{}},
    };
    for (const Case& c : cases) {
        const PropertiesResult result = ReadBytes(MakeDwg(c.summary, c.options).Bytes);
        ASSERT_EQ(result.Status, ReadStatus::Read) << c.what << ": " << Describe(result);
        EXPECT_EQ(result.Properties, c.expected) << c.what;
    }
}

// Places in the made drawing's maps, as MakeDwg lays them out.
constexpr size_t kSummaryDescription = 20 + 96;
// The summary's description starts at 116, after 20 bytes of head and another description of 96
// bytes. Its size is 8 bytes wide, so the page count follows at 124.
constexpr size_t kSummarySize = kSummaryDescription;
constexpr size_t kSummaryPageCount = kSummaryDescription + 8;
constexpr size_t kSummaryMaxPage = kSummaryDescription + 12;
constexpr size_t kSummaryCompression = kSummaryDescription + 20;
// The name fills the 64 bytes from 148 up to the first page entry at 212.
constexpr size_t kSummaryName = kSummaryDescription + 32;
// Page entries are 16 bytes each and begin with the page number; the place of the page's data
// within the section stands 8 bytes in. For the second page that is 212 + 16 + 8 = 236.
constexpr size_t kFirstSummaryPage = kSummaryDescription + 96;

void Set32(std::string& bytes, size_t at, uint32_t v) {
    Put32(bytes, at, v);
}

TEST(DwgProperties, DamageIsToldAndNothingIsTaken) {
    Summary summary;
    summary.Title = "Pump";
    summary.Custom = {{"Client", "ACME"}};
    const DwgFile good = MakeDwg(summary);
    // Flips one bit in the finished file without touching the stored checksums or the length, so
    // most of these cases expect a checksum complaint.
    const auto flipped = [&](size_t at) {
        std::string bytes = good.Bytes;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        return bytes;
    };
    // Here the options' hooks alter a structure while MakeDwg builds the file. The expected
    // reasons name the altered value and not a checksum, so these cases reach the checks that lie
    // behind the checksums.
    const auto made = [&](DwgOptions options) { return MakeDwg(summary, options).Bytes; };
    struct Case {
        const char* what;
        // Page map entries are 8 bytes, number then size: writing 1 at offset 8 gives the second
        // entry the first one's number, and 0 at offset 4 takes the first page's size away. A
        // negative number marks a gap, whose entry is longer than 8 bytes, so appending just
        // 0xFFFFFFFF and 0x20 leaves it cut short.
        std::string bytes;
        // Mostly Damaged. A renamed section is merely absent, so it gives NoProperties, and
        // encryption gives Unsupported, because such files are sound but cannot be used.
        ReadStatus status;
        // Numbers in the reasons follow from the edits: 0xFFFFFFF0 is 4294967280 and 1 << 40 is
        // 1099511627776. With 65535 properties announced, the one real property comes first; the
        // eight closing bytes then pass for two empty name and value pairs of four bytes each, so
        // reading runs out in property 4.
        const char* reason;
    } cases[] = {
        {"the file header's name garbled", flipped(0x80), ReadStatus::Damaged,
         "the file header does not decode"},
        {"the file header's checksum wrong", flipped(0x80 + 0x30), ReadStatus::Damaged,
         "the file header's checksum is wrong"},
        {"the page map beyond the file",
         made({.EditFileHeader = [](std::string& h) { h.replace(0x54, 8, Le64(1u << 30)); }}),
         ReadStatus::Damaged, "the page map lies past the end of the file"},
        {"the page map's place is another page's",
         made({.EditFileHeader = [](std::string& h) { h.replace(0x54, 8, Le64(0)); }}),
         ReadStatus::Damaged, "the page map is not where the file says"},
        {"the page map's checksum wrong", flipped(good.PageMapAt + 22), ReadStatus::Damaged,
         "the page map's checksum is wrong"},
        {"the page map claiming 4 GB",
         made({.EditPageMapHead = [](std::string& h) { Set32(h, 4, 0xFFFFFFF0); }}),
         ReadStatus::Damaged, "the page map claims 4294967280 bytes"},
        {"the page map giving other than its size",
         made({.EditPageMapHead = [](std::string& h) { Set32(h, 4, 25); }}), ReadStatus::Damaged,
         "the page map does not decompress"},
        {"the page map stored in an unknown way",
         made({.EditPageMapHead = [](std::string& h) { Set32(h, 12, 7); }}), ReadStatus::Damaged,
         "the page map is stored in an unknown way"},
        {"a page named twice", made({.EditPageMap = [](std::string& m) { Set32(m, 8, 1); }}),
         ReadStatus::Damaged, "the page map names page 1 twice"},
        {"a page of no size, so that pages would lie on each other",
         made({.EditPageMap = [](std::string& m) { Set32(m, 4, 0); }}), ReadStatus::Damaged,
         "the page map gives a page of 0 bytes"},
        {"a gap entry cut short",
         made({.EditPageMap = [](std::string& m) { m += Le32(0xFFFFFFFF) + Le32(0x20); }}),
         ReadStatus::Damaged, "the page map is cut short"},
        {"the section map not in the page map",
         made({.EditFileHeader = [](std::string& h) { Set32(h, 0x5C, 77); }}), ReadStatus::Damaged,
         "the section map is not in the page map"},
        {"the section map said to be the page map itself",
         made({.EditFileHeader = [](std::string& h) { Set32(h, 0x5C, LittleEndian(h, 0x50)); }}),
         ReadStatus::Damaged, "the section map is not where the file says"},
        {"the section map's checksum wrong", flipped(good.SectionMapAt + 40), ReadStatus::Damaged,
         "the section map's checksum is wrong"},
        {"a section of two billion pages",
         made({.EditSectionMap = [](std::string& m) { Set32(m, kSummaryPageCount, 0x7FFFFFFF); }}),
         ReadStatus::Damaged, "the section map lists more pages than it holds"},
        {"a section map cut short",
         made({.EditSectionMap = [](std::string& m) { m.resize(kSummaryName + 10); }}),
         ReadStatus::Damaged, "the section map is cut short"},
        {"a summary of a terabyte",
         made({.EditSectionMap =
                   [](std::string& m) { m.replace(kSummarySize, 8, Le64(uint64_t{1} << 40)); }}),
         ReadStatus::Damaged, "the section claims 1099511627776 bytes"},
        {"a summary stored in an unknown way",
         made({.EditSectionMap = [](std::string& m) { Set32(m, kSummaryCompression, 3); }}),
         ReadStatus::Damaged, "the section is stored in an unknown way"},
        {"a summary whose pages hold nothing",
         made({.EditSectionMap = [](std::string& m) { Set32(m, kSummaryMaxPage, 0); }}),
         ReadStatus::Damaged, "the section's pages claim 0 bytes"},
        {"a summary page that is the section map",
         made({.EditSectionMap = [](std::string& m) { Set32(m, kFirstSummaryPage, 2); }}),
         ReadStatus::Damaged, "a page of the section is not where the section map says"},
        {"a summary page not in the page map",
         made({.EditSectionMap = [](std::string& m) { Set32(m, kFirstSummaryPage, 50); }}),
         ReadStatus::Damaged, "a page of the section is not in the page map"},
        {"a summary longer than its pages",
         made({.EditSectionMap =
                   [](std::string& m) {
                       // The section now claims 100 bytes more than before while its pages keep
                       // their sizes, so they can no longer fill it.
                       m.replace(kSummarySize, 8, Le64(LittleEndian(m, kSummarySize) + 100));
                   }}),
         ReadStatus::Damaged, "the section's pages hold less than its size"},
        {"a summary page starting elsewhere than the map says",
         made({.EditSummaryHeads = [](std::vector<std::string>& h) { Set32(h[0], 16, 0x20); }}),
         ReadStatus::Damaged, "a page of the section starts elsewhere than the section map says"},
        {"a summary page holding more than its place",
         made({.EditSummaryHeads = [](std::vector<std::string>& h) { Set32(h[0], 8, 0x10000); }}),
         ReadStatus::Damaged, "a page of the section holds more than its place"},
        {"a summary page's data changed", flipped(good.SummaryAt + 40), ReadStatus::Damaged,
         "a page of the section has a wrong checksum"},
        {"a summary page's header changed", flipped(good.SummaryAt + 12), ReadStatus::Damaged,
         "a page of the section has a wrong checksum"},
        {"pages leaving a gap in the summary",
         MakeDwg(summary,
                 {.SummaryPages = 2,
                  .EditSectionMap =
                      [](std::string& m) { m.replace(kFirstSummaryPage + 16 + 8, 8, Le64(0x60)); }})
             .Bytes,
         ReadStatus::Damaged, "the section's pages leave a gap"},
        {"a text longer than the summary",
         made({.EditSummary = [](std::string& s) { s.replace(0, 2, Le16(0xFFFF)); }}),
         ReadStatus::Damaged, "the summary information is cut short in its texts"},
        {"65535 custom properties announced",
         made({.EditSummary =
                   [](std::string& s) {
                       // Before "Client", "ACME" and the two numbers that end the section.
                       s.replace(s.size() - 8 - (2 + 5) - (2 + 7) - 2, 2, Le16(0xFFFF));
                   }}),
         ReadStatus::Damaged, "the summary information is cut short in custom property 4 of 65535"},
        {"no summary section",
         made({.EditSectionMap = [](std::string& m) { m[kSummaryName] = 'X'; }}),
         ReadStatus::NoProperties, "the drawing holds no summary information"},
        {"a summary section said to be encrypted", made({.SummaryEncryption = 1}),
         ReadStatus::Unsupported, "the drawing's properties are encrypted"},
        {"a file whose properties are encrypted", made({.Security = 2}), ReadStatus::Unsupported,
         "the drawing's properties are encrypted"},
    };
    for (const Case& c : cases) {
        const PropertiesResult result = ReadBytes(c.bytes);
        EXPECT_EQ(result.Status, c.status) << c.what << ": " << Describe(result);
        EXPECT_EQ(result.Reason, c.reason) << c.what;
        // Nothing may be handed out even if the damage comes late: in the case of the 65535 custom
        // properties the title had already been read.
        EXPECT_EQ(result.Properties, DrawingProperties{}) << c.what;
    }
    // The unedited drawing must read well, which shows that the failures above come from the edits
    // and not from MakeDwg.
    const PropertiesResult fine = ReadBytes(good.Bytes);
    EXPECT_EQ(fine.Status, ReadStatus::Read) << Describe(fine);
}

// A file cut anywhere is damaged, never read past its end, never taken for whole.
TEST(DwgProperties, AFileCutAnywhereIsDamaged) {
    Summary summary;
    summary.Title = "Pump";
    // Both ways of storing the summary are cut, since a short compressed stream fails in other
    // code than a short stored page.
    for (const bool compressed : {false, true}) {
        const std::string whole = MakeDwg(summary, {.CompressSummary = compressed}).Bytes;
        // Starts at 6, the length of the version text; with fewer bytes the release itself would
        // be unknown. The full size is left out because that file is whole.
        for (size_t size = 6; size < whole.size(); ++size) {
            const PropertiesResult result = ReadBytes(whole.substr(0, size));
            // ASSERT stops at the first bad cut, so one mistake does not report a failure for each
            // remaining length.
            ASSERT_EQ(result.Status, ReadStatus::Damaged) << "cut at " << size;
            ASSERT_FALSE(result.Reason.empty());
        }
    }
}

TEST(DwgProperties, AFileThatCannotBeOpenedOrReadIsSaidSo) {
    // Three ways to fail before any content is looked at: no such path, a directory, and a device
    // that opens but is not a regular file. The first two texts are the system's own error
    // messages, so they depend on a POSIX host with English messages.
    const PropertiesResult missing = properties::ReadDrawingPropertiesFile("/nonexistent/a.dwg");
    EXPECT_EQ(missing.Status, ReadStatus::CannotRead);
    EXPECT_EQ(missing.Reason, "the file cannot be opened: No such file or directory");
    const PropertiesResult directory = properties::ReadDrawingPropertiesFile("/");
    EXPECT_EQ(directory.Status, ReadStatus::CannotRead);
    EXPECT_EQ(directory.Reason, "the file cannot be opened: Is a directory");
    const PropertiesResult device = properties::ReadDrawingPropertiesFile("/dev/null");
    EXPECT_EQ(device.Status, ReadStatus::CannotRead);
    EXPECT_EQ(device.Reason, "the file cannot be opened: it is not a regular file");

    // A source that fails once the header is read.
    class FailingSource : public dos::MemorySource {
      public:
        using MemorySource::MemorySource;
        // Reads that start below 0x100 succeed, which lets the file header through; the first one
        // further on fails. An empty optional stands for a read error, and the reader must report
        // it as CannotRead, not as a damaged drawing.
        std::optional<std::string> Read(uint64_t offset, size_t size) override {
            if (offset >= 0x100)
                return std::nullopt;
            return MemorySource::Read(offset, size);
        }
    };
    const std::string bytes = MakeDwg(Summary{}).Bytes;
    FailingSource failing(bytes);
    const PropertiesResult failed = properties::ReadDrawingProperties(failing);
    EXPECT_EQ(failed.Status, ReadStatus::CannotRead);
    EXPECT_EQ(failed.Reason, "the file cannot be read");

    // One real sample goes through the function that takes a path, to show that it passes on the
    // reader's verdict once the file opens.
    const auto real =
        properties::ReadDrawingPropertiesFile(kDrawings + "/acadsharp/sample_AC1015.dwg");
    EXPECT_EQ(real.Status, ReadStatus::NoProperties);
}

}  // namespace
