/*
 * Takes a slide from its file name through the header check, record decoding and line drawing to a
 * finished PNG, and compares the outcome pixel by pixel. Most tests build a slide in memory, draw
 * it on a simulated VGA and list the lit pixels by row, then column. Expected lists must follow
 * that order. File access goes through a replaceable reader shared by the whole process, so a test
 * that swaps it must put it back. A Screen has to exist before the mode and colour are set, and
 * both must be set before drawing.
 */
#include "slides/slide.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/vga/encoders.h"
#include "slides/screen_fixture.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace {

using slides_test::Lit;
using slides_test::LitPixels;
using slides_test::Screen;
using slides_test::SlideBuilder;
using slides_test::SlideX;
using slides_test::SlideY;

// Draws the records from a buffer of exactly their size, so a read past the end is caught.
void DrawExact(const std::string& slide) {
    // A std::string keeps a zero after its last character, so reading one byte too far there would
    // go unnoticed. This heap block has no such byte, which lets a memory checker see the overrun.
    std::unique_ptr<char[]> exact(new char[slide.size()]);
    std::copy(slide.begin(), slide.end(), exact.get());
    DrawSlideRecords(std::string_view(exact.get(), slide.size()));
}

std::vector<Lit> Drawn(const std::string& slide, int colour = 2) {
    // Constructing the screen installs its machine, so it must come before the mode is set. A new
    // one for each call means no pixels carry over from an earlier drawing.
    Screen screen;
    SetVideoMode(0x12);
    SetDrawColor(static_cast<uint8_t>(colour));
    DrawExact(slide);
    EXPECT_TRUE(slides_test::NothingBeyondTheScreen(screen.machine));
    return LitPixels(screen.machine);
}

// Puts hand-written pixels in the order LitPixels returns them and drops repeats, since strokes
// often share an end point. The colour is not part of the sort but is part of equality, so a pixel
// listed in two colours stays twice and the comparison fails. List only the colour drawn last.
std::vector<Lit> Sorted(std::vector<Lit> lit) {
    std::sort(lit.begin(), lit.end(), [](const Lit& a, const Lit& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    lit.erase(std::unique(lit.begin(), lit.end()), lit.end());
    return lit;
}

// A reader over made-up DOS files that remembers what it was asked for.
struct FakeFiles {
    std::map<std::string, std::string> files;
    // Every request is kept in call order, including those for files that do not exist.
    std::vector<std::pair<std::string, size_t>> asked;

    SlideFileReader Reader() {
        // The lambda holds a pointer to this object, so the FakeFiles must outlive the reader. The
        // tests declare it before the ReaderScope, which is therefore destroyed first.
        return [this](const std::string& path, size_t maxBytes) -> std::optional<std::string> {
            asked.emplace_back(path, maxBytes);
            const auto found = files.find(path);
            if (found == files.end())
                return std::nullopt;
            return found->second.substr(0, maxBytes);
        };
    }
};

// Installs a reader for one scope. The destructor clears it instead of restoring the previous one,
// so nested scopes would leave the outer one without its reader.
class ReaderScope {
  public:
    explicit ReaderScope(SlideFileReader reader) { SetSlideFileReader(std::move(reader)); }
    ~ReaderScope() { SetSlideFileReader(nullptr); }
};

// 41 bytes: a 31-byte header, one 8-byte vector and the 2-byte end record. The vector is a single
// point at the slide origin, which lights column 0, row 470.
const std::string kGoodSlide = SlideBuilder().Vector(0, 0, 0, 0).End().Bytes();

}  // namespace

TEST(SlideName, ReplacesTheLastThreeCharacters) {
    // The cut is made by position, not at the dot: README loses DME and becomes REAsld, and B.D is
    // replaced entirely. A name shorter than three characters leaves just the new ending.
    struct Case {
        const char* fullPath;
        const char* slide;
    } cases[] = {{"C:\\PLANS\\HOUSE.DWG", "C:\\PLANS\\HOUSE.sld"},
                 {"C:\\A\\B.DWG", "C:\\A\\B.sld"},
                 {"C:\\A\\README", "C:\\A\\REAsld"},
                 {"C:\\A\\B.D", "C:\\A\\sld"},
                 {"ab", "sld"}};
    for (const auto& c : cases)
        EXPECT_EQ(SlideFileName(c.fullPath), c.slide) << c.fullPath;
}

TEST(SlideAvailable, NeedsVgaAShortPathAndTheLevelTwoHeader) {
    // 3 characters for the drive, 55 for the directory and 6 for the file name make 64, the
    // longest path accepted. The next path is one longer.
    const std::string path64 = "C:\\" + std::string(55, 'D') + "\\A.DWG";
    const std::string path65 = "C:\\" + std::string(56, 'D') + "\\A.DWG";
    ASSERT_EQ(path64.size(), 64u);
    ASSERT_EQ(path65.size(), 65u);
    // The first 19 bytes end with the level byte, and they are all the availability check may ask
    // for. The remaining 12 header bytes can be absent.
    const std::string header = kGoodSlide.substr(0, 19);
    struct Case {
        const char* name;
        std::string fullPath;
        std::string slideName;
        std::string contents;
        bool vga;
        bool available;
    } cases[] = {
        {"a level-2 slide", "C:\\A\\B.DWG", "C:\\A\\B.sld", kGoodSlide, true, true},
        {"exactly the header", "C:\\A\\B.DWG", "C:\\A\\B.sld", header, true, true},
        {"no VGA", "C:\\A\\B.DWG", "C:\\A\\B.sld", kGoodSlide, false, false},
        {"missing", "C:\\A\\B.DWG", "C:\\A\\C.sld", kGoodSlide, true, false},
        {"level 1", "C:\\A\\B.DWG", "C:\\A\\B.sld", SlideBuilder(1).End().Bytes(), true, false},
        {"wrong type", "C:\\A\\B.DWG", "C:\\A\\B.sld",
         SlideBuilder().Header(17, 0x55).End().Bytes(), true, false},
        {"shorter than the header", "C:\\A\\B.DWG", "C:\\A\\B.sld", header.substr(0, 18), true,
         false},
        {"a slide library", "C:\\A\\B.DWG", "C:\\A\\B.sld", "AutoCAD Slide Library 1.0\r\n\x1a",
         true, false},
        {"64 characters", path64, SlideFileName(path64), kGoodSlide, true, true},
        {"65 characters", path65, SlideFileName(path65), kGoodSlide, true, false},
    };
    for (const auto& c : cases) {
        FakeFiles files;
        files.files[c.slideName] = c.contents;
        // What a longer path would name if cut first: it must not be looked at.
        if (c.fullPath.size() > 64)
            files.files[SlideFileName(c.fullPath.substr(0, 64))] = kGoodSlide;
        ReaderScope reader(files.Reader());
        // Without a presenter the machine offers no VGA, and the check must then refuse before it
        // touches a file.
        Screen screen(c.vga);
        EXPECT_EQ(SlideAvailable(c.fullPath), c.available) << c.name;
        // This passes when nothing was asked, so a refusal may come before or after reading. What
        // it rules out is a request for a shortened name or for more than the header.
        for (const auto& [path, maxBytes] : files.asked) {
            EXPECT_EQ(path, SlideFileName(c.fullPath)) << c.name;
            EXPECT_EQ(maxBytes, 19u) << c.name;
        }
        if (!c.vga) {
            EXPECT_TRUE(files.asked.empty()) << c.name;
        }
        EXPECT_TRUE(LitPixels(screen.machine).empty()) << c.name;
    }
}

TEST(SlideHostFiles, ReadOnlyFilesAreAvailableAndFilesAreReadWhole) {
    TTempDir dir("vesk-slide-host");
    // The drawing itself is never created. Its path only serves to derive the name of the slide
    // beside it.
    const std::string drawing = dir.Path("HOUSE.DWG");
    const std::string slide = dir.Write("HOUSE.sld", kGoodSlide);
    ASSERT_EQ(::chmod(slide.c_str(), 0444), 0);
    // Root ignores permissions; an immutable file refuses even root a writable open.
    const int fd = ::open(slide.c_str(), O_RDONLY);
    int flags = 0;
    // The comma expression adds the immutable flag to the flags just read, and the second call
    // stores them. If the file system or the user's rights do not allow it, the result is false
    // and the root-only check below is skipped.
    const bool immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (::geteuid() == 0 && immutable) {
        EXPECT_LT(::open(slide.c_str(), O_RDWR), 0) << "the file should refuse writing";
    }
    {
        Screen screen;
        EXPECT_TRUE(SlideAvailable(drawing));
        SetVideoMode(0x12);
        SetDrawColor(2);
        EXPECT_TRUE(DrawSlide(drawing));
        // Slide y grows upwards from the bottom: y 0 gives row (940 - 0) / 2 = 470.
        EXPECT_EQ(LitPixels(screen.machine), (std::vector<Lit>{{0, 470, 2}}));
    }
    // The flag has to come off before the temporary directory is removed, because an immutable
    // file cannot be deleted. The checks in between are EXPECTs for that reason: an ASSERT would
    // leave the function early and skip this step.
    if (immutable) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0)
        ::close(fd);

    // The second argument is an upper limit, so a limit beyond the end of the file gives the whole
    // file and no error.
    EXPECT_EQ(ReadHostFile(slide, 5), kGoodSlide.substr(0, 5));
    EXPECT_EQ(ReadHostFile(slide, 1000), kGoodSlide);
    EXPECT_FALSE(ReadHostFile(dir.Path("missing.sld"), 19));
    EXPECT_FALSE(ReadHostFile(dir.Path(""), 19)) << "a directory is no file";
}

TEST(SlideDraw, ASlideOf64KilobytesOrMoreIsDrawnWhole) {
    TTempDir dir("vesk-slide-big");
    SlideBuilder big;
    // Each vector adds 8 bytes to the 31 of the header, so the loop stops after 8747 vectors at
    // 70007 bytes. A size held in 16 bits would wrap to 4471, and the colour 9 line added next
    // would be lost.
    while (big.Bytes().size() < 70000)
        big.Vector(SlideX(1), SlideY(1), SlideX(1), SlideY(1));
    big.Colour(9).Vector(SlideX(600), SlideY(400), SlideX(601), SlideY(400)).End();
    dir.Write("BIG.sld", big.Bytes());
    Screen screen;
    SetVideoMode(0x12);
    SetDrawColor(2);
    EXPECT_TRUE(DrawSlide(dir.Path("BIG.DWG")));
    EXPECT_EQ(LitPixels(screen.machine),
              (std::vector<Lit>{{1, 1, 2}, {600, 400, 9}, {601, 400, 9}}));
}

TEST(SlideDraw, FailuresAfterTheCheckAreReportedAndDrawNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> contents;
    } cases[] = {
        {"gone", std::nullopt},
        {"now another kind of file", std::string("PK\x03\x04 not a slide at all")},
        {"now level 1", SlideBuilder(1).Vector(0, 0, 100, 100).End().Bytes()},
        {"now cut inside the header", kGoodSlide.substr(0, 12)},
    };
    for (const auto& c : cases) {
        FakeFiles files;
        // For the empty case no file is added, so the reader itself reports the failure.
        if (c.contents)
            files.files["C:\\A\\B.sld"] = *c.contents;
        ReaderScope reader(files.Reader());
        Screen screen;
        SetVideoMode(0x12);
        EXPECT_FALSE(DrawSlide("C:\\A\\B.DWG")) << c.name;
        EXPECT_TRUE(LitPixels(screen.machine).empty()) << c.name;
    }
    // The whole file is asked for, and a long path is cut at 255 characters.
    FakeFiles files;
    // The reader scopes of the loop have ended by now, so this one replaces nothing that is still
    // needed.
    ReaderScope reader(files.Reader());
    Screen screen;
    (void)DrawSlide("C:\\" + std::string(300, 'X'));
    // Exactly one request shows that drawing reads the file in one go, without a separate header
    // read first.
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].first.size(), 255u);
    EXPECT_GT(files.asked[0].second, size_t{1} << 20);
}

TEST(SlideRecords, EachKindMovesTheLastPointItsOwnWay) {
    // Screen row 235 is slide y 470; one screen pixel is two slide units.
    const std::string slide = SlideBuilder()
                                  .Colour(1)
                                  .Vector(0, 470, 8, 470)       // row 235, columns 0-4; last: from
                                  .CommonEndpoint(0, -4)        // (0,235)-(0,237); last: to
                                  .OffsetVector(20, 0, 20, -4)  // (10,237)-(10,239); last: from
                                  .CommonEndpoint(4, 0)         // (10,237)-(12,237); last: to
                                  .Fill(900, 900)               // nothing, last stays
                                  .CommonEndpoint(0, 4)         // (12,237)-(12,235)
                                  .End()
                                  .Bytes();
    // Both ends of an offset vector count from the old last point. From (0,466) the offsets give
    // (20,466) and (20,462), which are rows 237 and 239 in column 10. Had the second end counted
    // from the first, the line would have ended in column 20.
    std::vector<Lit> expected;
    for (int c = 0; c <= 4; ++c)
        expected.push_back({c, 235, 1});
    for (int r = 235; r <= 237; ++r)
        expected.push_back({0, r, 1}), expected.push_back({12, r, 1});
    for (int r = 237; r <= 239; ++r)
        expected.push_back({10, r, 1});
    for (int c = 10; c <= 12; ++c)
        expected.push_back({c, 237, 1});
    // Pixels (0,235), (10,237) and (12,237) belong to two strokes each and were added twice;
    // Sorted reduces them to one.
    EXPECT_EQ(Drawn(slide), Sorted(expected));
}

TEST(SlideRecords, OffsetsAreSignedBytes) {
    // The start is x 1000, column 500. Offset 0x80 is -128, so x 872 gives column 436. Offsets
    // 0xFF and 0xFE give x 999 and 998, which both round down to column 499.
    struct Case {
        uint8_t offset;
        int endColumn;
    } cases[] = {{0xFF, 499}, {0x80, 436}, {0x7F, 563}, {0x01, 500}, {0xFE, 499}};
    for (const auto& c : cases) {
        const std::string slide =
            SlideBuilder().Vector(1000, 500, 1000, 500).CommonEndpoint(c.offset, 0).End().Bytes();
        const std::vector<Lit> lit = Drawn(slide);
        ASSERT_FALSE(lit.empty());
        EXPECT_EQ(std::min(lit.front().column, lit.back().column), std::min(500, c.endColumn))
            << int(c.offset);
        EXPECT_EQ(std::max(lit.front().column, lit.back().column), std::max(500, c.endColumn))
            << int(c.offset);
        // With the two ends known, the count proves there are no gaps: columns 436 to 500 are 65
        // pixels.
        EXPECT_EQ(lit.size(), size_t(std::abs(c.endColumn - 500) + 1)) << int(c.offset);
        EXPECT_EQ(lit.front().row, 220) << int(c.offset);
    }
}

TEST(SlideRecords, TheLastPointPlusAnOffsetIsASixteenBitSum) {
    // From x 32767 one unit to the right is x -32768: a line back across the whole row.
    const std::string slide = SlideBuilder()
                                  .Vector(32767, SlideY(235), 32767, SlideY(235))
                                  .CommonEndpoint(1, 0)
                                  .End()
                                  .Bytes();
    // The first vector lies at column 16383 and lights nothing, so all 640 pixels come from the
    // wrapped line.
    std::vector<Lit> expected;
    for (int column = 0; column < 640; ++column)
        expected.push_back({column, 235, 2});
    EXPECT_EQ(Drawn(slide), expected);
}

TEST(SlideLine, MappingAndBresenham) {
    // A pixel is column x / 2 and row (940 - y) / 2, both rounded down. For the line
    // (10,10)-(12,14) the error starts at 2*2 - 4 = 0 and steps diagonally, falls to -4 and steps
    // straight, then returns to 0. Walked from its lower end, the same rule would light (11,13)
    // and (10,11) instead, so the upward case requires both directions to be drawn from the top.
    struct Case {
        const char* name;
        int x1, y1, x2, y2;  // slide units
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {"origin", 0, 0, 0, 0, {{0, 470}}},
        {"odd units floor", 1, 1, 1, 2, {{0, 469}}},
        {"top left", 0, 940, 1, 939, {{0, 0}}},
        {"y-major, error 0 goes diagonal",
         SlideX(10),
         SlideY(10),
         SlideX(12),
         SlideY(14),
         {{10, 10}, {11, 11}, {11, 12}, {12, 13}, {12, 14}}},
        {"same line drawn upwards",
         SlideX(12),
         SlideY(14),
         SlideX(10),
         SlideY(10),
         {{10, 10}, {11, 11}, {11, 12}, {12, 13}, {12, 14}}},
        {"x-major",
         SlideX(10),
         SlideY(10),
         SlideX(14),
         SlideY(12),
         {{10, 10}, {11, 11}, {12, 11}, {13, 12}, {14, 12}}},
        {"|DX| = DY leftwards",
         SlideX(10),
         SlideY(10),
         SlideX(7),
         SlideY(13),
         {{10, 10}, {9, 11}, {8, 12}, {7, 13}}},
        {"steep, negative error first",
         SlideX(10),
         SlideY(10),
         SlideX(11),
         SlideY(13),
         {{10, 10}, {10, 11}, {11, 12}, {11, 13}}},
        {"horizontal leftwards",
         SlideX(20),
         SlideY(5),
         SlideX(17),
         SlideY(5),
         {{17, 5}, {18, 5}, {19, 5}, {20, 5}}},
        {"partly off the left edge", -5, 470, 3, 470, {{0, 235}, {1, 235}}},
        {"wholly off the screen", 1400, 100, 2000, 100, {}},
        {"below the screen", 10, -40, 10, -100, {}},
    };
    for (const auto& c : cases) {
        Screen screen;
        SetVideoMode(0x12);
        SetDrawColor(3);
        DrawSlideLine(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2));
        std::vector<Lit> expected;
        for (auto [column, row] : c.pixels)
            expected.push_back({column, row, 3});
        EXPECT_EQ(LitPixels(screen.machine), Sorted(expected)) << c.name;
        EXPECT_TRUE(slides_test::NothingBeyondTheScreen(screen.machine)) << c.name;
        // Graphics register 1 is the VGA's enable set/reset. If a line left bits on there, later
        // writes to those planes would take the set/reset colour instead of the byte written.
        EXPECT_EQ(screen.machine.GraphicsRegister(1), 0) << c.name;
    }
}

TEST(SlideLine, TheLongVerticalLights101Pixels) {
    Screen screen;
    SetVideoMode(0x12);
    SetDrawColor(2);
    // y 400 is row 270 and y 600 is row 170. Both ends are lit, hence 101 pixels and not 100.
    DrawSlideLine(100, 400, 100, 600);
    std::vector<Lit> expected;
    for (int row = 170; row <= 270; ++row)
        expected.push_back({50, row, 2});
    EXPECT_EQ(LitPixels(screen.machine), expected);
    EXPECT_EQ(expected.size(), 101u);
}

TEST(SlideLine, HugeCoordinatesStayOnTheScreen) {
    Screen screen;
    SetVideoMode(0x12);
    SetDrawColor(15);
    // The ends lie 65535 units or 32767 pixels apart, so the difference in units and the doubled
    // pixel distance both overflow a signed 16-bit value.
    DrawSlideLine(-32768, -32768, 32767, 32767);
    DrawSlideLine(32767, -32768, -32768, 32767);
    // This one crosses the full width at row 320, so the frame cannot be empty whatever the
    // diagonals do.
    DrawSlideLine(-32768, 300, 32767, 300);
    EXPECT_TRUE(slides_test::NothingBeyondTheScreen(screen.machine));
    EXPECT_FALSE(LitPixels(screen.machine).empty());
}

TEST(SlideRecords, ColourRecordsAndTheStartingColour) {
    const std::string slide = SlideBuilder()
                                  .Vector(SlideX(1), SlideY(1), SlideX(1), SlideY(1))
                                  .Colour(0x14)  // AutoCAD colour 20: its low four bits, 4
                                  .Vector(SlideX(2), SlideY(1), SlideX(2), SlideY(1))
                                  .Colour(7)
                                  .Vector(SlideX(3), SlideY(1), SlideX(3), SlideY(1))
                                  .End()
                                  .Bytes();
    EXPECT_EQ(Drawn(slide, 2), (std::vector<Lit>{{1, 1, 2}, {2, 1, 4}, {3, 1, 7}}));
    // The front pixel is (1,1), drawn before any colour record, so it shows the colour set by the
    // caller.
    EXPECT_EQ(Drawn(slide, 12).front().colour, 12);
}

TEST(SlideRecords, HeaderFieldsBeyondTheLevelChangeNothing) {
    const SlideBuilder records = SlideBuilder()
                                     .Vector(100, 100, 900, 700)
                                     .CommonEndpoint(-50, 30)
                                     .OffsetVector(3, 4, -60, 90);
    std::string base = records.Bytes();
    // The end record starts with a zero byte, so its length is given explicitly; otherwise the
    // string would come out empty.
    base += std::string("\x00\xFC", 2);
    const std::vector<Lit> expected = Drawn(base);
    ASSERT_FALSE(expected.empty());
    // Bytes 19 to 30 are the six header words after the level. XOR with a nonzero value is certain
    // to change each byte, so every round tests a header that really differs.
    for (int offset = 19; offset < 31; ++offset) {
        std::string changed = base;
        changed[offset] = static_cast<char>(changed[offset] ^ 0x5A);
        EXPECT_EQ(Drawn(changed), expected) << "header byte " << offset;
    }
}

TEST(SlideRecords, UnknownKindsEndTheDrawing) {
    // The kind is the second byte of a record. 0x80 is just above the highest value that still
    // belongs to a plain vector's x, as 32767 has 0x7F there, and 0xFA is just below the offset
    // vector's 0xFB.
    for (int kind : {0x80, 0xC3, 0xFA}) {
        const std::string slide = SlideBuilder()
                                      .Vector(SlideX(1), SlideY(1), SlideX(1), SlideY(1))
                                      .Byte(0)
                                      .Byte(kind)
                                      .Vector(SlideX(2), SlideY(1), SlideX(2), SlideY(1))
                                      .End()
                                      .Bytes();
        // If the unknown record were skipped as two bytes, the following vector would light (2,1)
        // as well.
        EXPECT_EQ(Drawn(slide), (std::vector<Lit>{{1, 1, 2}})) << kind;
    }
    // Nothing after the end record is drawn either.
    const std::string afterEnd =
        SlideBuilder().End().Vector(SlideX(2), SlideY(1), SlideX(2), SlideY(1)).Bytes();
    EXPECT_TRUE(Drawn(afterEnd).empty());
}

TEST(SlideRecords, DataThatEndsWithoutAnEndRecordStopsThere) {
    const std::string start =
        SlideBuilder().Vector(SlideX(1), SlideY(1), SlideX(1), SlideY(1)).Bytes();
    // The cut records hold 5 of 8, 3 of 5, 4 of 6 and 2 of 3 bytes. Explicit lengths keep the zero
    // bytes inside them. Since the buffer ends exactly there, finishing such a record would read
    // outside it.
    struct Case {
        const char* name;
        std::string tail;
    } cases[] = {
        {"nothing more", ""},
        {"one odd byte", "\x05"},
        {"a cut vector", std::string("\x10\x00\x20\x00\x30", 5)},
        {"a cut offset vector", std::string("\x01\xFB\x01", 3)},
        {"a cut fill", std::string("\x00\xFD\x01\x00", 4)},
        {"a cut common-endpoint vector", std::string("\x01\xFE", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Drawn(start + c.tail), (std::vector<Lit>{{1, 1, 2}})) << c.name;
    // Only a header, or less of one: nothing at all.
    EXPECT_TRUE(Drawn(kGoodSlide.substr(0, 31)).empty());
    // 20 bytes pass the identity check but end inside the header, so no record can follow.
    EXPECT_TRUE(Drawn(kGoodSlide.substr(0, 20)).empty());
}

TEST(SlidePng, SmallSlidesComeOutPixelExact) {
    const std::string slide = SlideBuilder()
                                  .Vector(SlideX(0), SlideY(0), SlideX(3), SlideY(0))
                                  .Colour(12)
                                  .CommonEndpoint(0, -2)
                                  .Vector(SlideX(639), SlideY(470), SlideX(639), SlideY(479))
                                  .End()
                                  .Bytes();
    // No Screen is set up here: rendering brings its own machine and starts in colour 2, as the
    // expected pixels show.
    const auto png = RenderSlidePng(slide);
    ASSERT_TRUE(png);
    const auto image = vga::DecodePng(*png);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width, 640);
    ASSERT_EQ(image->Height, 480);
    std::vector<Lit> lit;
    for (int row = 0; row < 480; ++row)
        for (int column = 0; column < 640; ++column)
            if (image->At(column, row))
                lit.push_back({column, row, image->At(column, row)});
    // Pixel (0,0) is drawn twice. After a vector the last point is its start, so the colour 12
    // line begins there and overwrites the 2.
    std::vector<Lit> expected = {{0, 0, 12}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}, {0, 1, 12}};
    for (int row = 470; row <= 479; ++row)
        expected.push_back({639, row, 12});
    EXPECT_EQ(lit, Sorted(expected));
    EXPECT_FALSE(RenderSlidePng(SlideBuilder(1).End().Bytes()));
    EXPECT_EQ(vga::CurrentMachine(), nullptr) << "the rendering machine is gone again";
}

TEST(SlideReal, EveryRealSlideRenders) {
    const auto dir = TestData("slides");
    int slides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        const auto bytes = ReadHostFile(path, kMaxSlideSize);
        ASSERT_TRUE(bytes) << path;
        if (entry.path().extension() == ".slb") {
            EXPECT_FALSE(IsSlideHeader(*bytes)) << "a library is not a slide: " << path;
            EXPECT_FALSE(RenderSlidePng(*bytes)) << path;
            // Libraries are only checked for being refused and do not count towards the total
            // below.
            continue;
        }
        if (entry.path().extension() != ".sld")
            continue;
        ++slides;
        Screen screen;
        // The drawing need not exist, because its last three characters are turned back into sld.
        // The 64-character limit applies to this path too, so a long test data directory would
        // make the next check fail.
        const std::string drawing = path.substr(0, path.size() - 3) + "dwg";
        ASSERT_TRUE(SlideAvailable(drawing)) << path;
        SetVideoMode(0x12);
        SetDrawColor(2);
        EXPECT_TRUE(DrawSlide(drawing)) << path;
        EXPECT_GT(LitPixels(screen.machine).size(), 100u) << path;
        EXPECT_TRUE(slides_test::NothingBeyondTheScreen(screen.machine)) << path;
        // This renders while the test's own machine is installed, and the comparison below also
        // shows that the frame already drawn there is left alone.
        const auto png = RenderSlidePng(*bytes);
        ASSERT_TRUE(png) << path;
        const auto image = vga::DecodePng(*png);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->Pixels, screen.machine.Frame().Pixels) << path;
    }
    // Without the count, an empty directory would let the loop pass with nothing tested.
    EXPECT_EQ(slides, 4) << "the four slides of " << dir;
}

TEST(SlideReal, RealSlidesDrawTheFramesTheyAlwaysDrew) {
    for (const std::string name : {"slide_dn", "slide_kss", "slide_kz", "slide_up"}) {
        const auto slide =
            ReadHostFile(TestData("slides/" + name + ".sld").string(), kMaxSlideSize);
        // The limit of 1 MiB must stay above the size of the reference images, since a larger one
        // would arrive cut off.
        const auto reference =
            ReadHostFile(TestData("slide_frames/" + name + ".png").string(), 1 << 20);
        ASSERT_TRUE(slide && reference) << name;
        const auto png = RenderSlidePng(*slide);
        ASSERT_TRUE(png) << name;
        const auto drawn = vga::DecodePng(*png);
        const auto expected = vga::DecodePng(*reference);
        ASSERT_TRUE(drawn && expected) << name;
        // Decoded pixels are compared, not file bytes, so a change in how the PNG is compressed
        // does not fail the test.
        EXPECT_EQ(drawn->Pixels, expected->Pixels) << name;
    }
}
