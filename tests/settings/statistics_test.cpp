/*
 * Checks the system statistics from both ends: the whole box as a user sees it, and the functions
 * behind it, fed with chosen figures. Box tests install a known memory figure, start the program,
 * queue the closing key and then send cmShowTotals, while the text tests fill a TStatistics by
 * hand and compare MemoryText and the count lines. The MemoryLimits tests need no running program.
 * They check how a free memory figure is formed from several limits, how the system's files are
 * parsed, and that a real address space limit lowers the result.
 */
#include "settings/statistics.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/hint_status_line.h"
#include "controls/color_text.h"
#include "platform/dos/free_memory.h"
#include "platform/tv/inputline.h"
#include "settings_fixture.h"
#include "support/catalogue_access.h"
#include "support/golden_screen.h"
#include "support/stored_records.h"

namespace {

// The box's rows on the screen: the desktop starts below the menu bar.
constexpr int kHeadingRow = 1 + 5 + 2;
// The box starts at row 5 of the desktop, which is row 6 of the screen. The heading is 2 rows
// further down, at 8, and the first line about memory 8 rows down, at 14.
constexpr int kMemoryRow = 1 + 5 + 8;

// InjectedMemory takes no arguments, so the figure it reports has to reach it through this
// variable.
uint64_t injectedMemory = 0;
uint64_t InjectedMemory() {
    return injectedMemory;
}

// Puts a known free memory figure in place of the machine's for one test.
class MemoryFigureScope {
  public:
    // SetMemoryFigure hands back the source it replaces. Keeping that, and not assuming a default,
    // lets the destructor restore whatever was there, so a later test does not inherit the
    // injected figure.
    explicit MemoryFigureScope(uint64_t bytes) : previous_(dos::SetMemoryFigure(&InjectedMemory)) {
        injectedMemory = bytes;
    }
    ~MemoryFigureScope() { dos::SetMemoryFigure(previous_); }

  private:
    dos::TMemoryFigure previous_;
};

struct Record {
    std::string name, client, product, salesman;
};

// Builds the bytes of a catalogue file. Each number is taken from the size before the push, so the
// records are numbered from 1 in the order given.
std::vector<uint8_t> CatalogueOf(const std::vector<Record>& records) {
    std::vector<TStoredDrawing> stored;
    for (const auto& r : records)
        stored.push_back({.Number = static_cast<uint16_t>(stored.size() + 1),
                          .Name = r.name,
                          .Client = r.client,
                          .Product = r.product,
                          .Salesman = r.salesman});
    return CatalogueBytes(stored);
}

}  // namespace

TEST_F(SettingsTest, StatisticsOfAnEmptyCatalogue) {
    MemoryFigureScope memory(121000);
    Start();
    Driver->Pause();
    // The key is queued before the command because the box is modal: Command returns after
    // something has closed it. Without a waiting key the script would run out, which RanDry
    // reports.
    Driver->Key(kbEnter);
    Command(cmShowTotals);
    EXPECT_FALSE(Driver->RanDry()) << "Enter did not close the box";
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {18, 6, 62, 21}, R"(
        ╔═[■]═══════ System statistics ════════════╗
        ║                                          ║
        ║    VESK V1.2 - CAD drawing catalogue     ║
        ║                                          ║
        ║  0 drawings,   0 products,               ║
        ║                                          ║
        ║  0 clients,   0 salesmen.                ║
        ║                                          ║
        ║  121000 bytes memory available, which    ║
        ║                                          ║
        ║  is enough for ± 1000 more drawings.     ║
        ║                                          ║
        ║                   OK    ▄                ║
        ║                 ▀▀▀▀▀▀▀▀▀                ║
        ╚══════════════════════════════════════════╝
        )"));
    // The heading is the program's banner, centred.
    const std::string banner = BannerText;
    // Column 18 holds the left border, so the text area starts at 19 and is 42 columns wide. An
    // odd remainder is dropped, which puts the spare column on the right.
    const int bannerAt = 19 + (42 - static_cast<int>(banner.size())) / 2;
    EXPECT_EQ(Shown(bannerAt, kHeadingRow, static_cast<int>(banner.size())), banner)
        << ShownRow(kHeadingRow);
    // Outside any context: the status line of the desktop, with the banner as its hint.
    EXPECT_NE(ShownRow(24).find("F10 Menu"), std::string::npos) << ShownRow(24);
    EXPECT_NE(ShownRow(24).find(BannerText), std::string::npos) << ShownRow(24);
}

TEST_F(SettingsTest, HeadingHasTheColourOfAnInputLinesText) {
    // Zero statistics will do here, since the test looks at the heading's colour and not at the
    // figures.
    const auto dialog = NewStatisticsDialog(TStatistics{});
    // Owned by the dialog.
    TView* heading = dialog->FirstThat([](TView* v) { return dynamic_cast<TColorText*>(v); });
    ASSERT_NE(heading, nullptr);
    // The input line goes into the same dialog as the heading, so both colours are resolved
    // through the same owner. The test then finds it as the last subview.
    dialog->Insert(std::make_unique<TInputLine>(TRect(1, 1, 5, 2), 5));
    EXPECT_EQ(heading->MapColor(1), dialog->Subviews().back()->MapColor(1));
}

// The division rounds down: 241 bytes are one short of two drawings and give 1, and 120 give 0.
// The largest case leaves a remainder of 71 bytes, which is dropped too.
TEST_F(SettingsTest, EstimateIsOneDrawingPer121BytesWithTheRemainderDropped) {
    struct Case {
        uint64_t bytes;
        uint64_t drawings;
    } cases[] = {
        {121000, 1000},
        {120, 0},
        {121, 1},
        {241, 1},
        {0, 0},
        {16380 * 121, 16380},
        // Figures past 32 bits neither wrap nor lose digits.
        {5000000000000, 41322314049},
    };
    for (const auto& c : cases) {
        TStatistics s;
        s.FreeMemory = c.bytes;
        EXPECT_EQ(s.MoreDrawings(), c.drawings) << c.bytes;
        // Above 16380 drawings the sentence takes another form, which the next test covers, so the
        // wording is compared up to that limit and the number alone beyond it.
        if (c.drawings <= 16380) {
            EXPECT_EQ(MemoryText(s), std::to_string(c.bytes) +
                                         " bytes memory available, which\r\ris enough for \xF1 " +
                                         std::to_string(c.drawings) + " more drawings.");
        }
    }
}

// The room left is 16380 less the drawings already there. With 16000 stored, 380 remain: memory
// for 1000 names the catalogue as the limit, while memory for exactly 380 still gives the plain
// estimate. One place left takes the singular, and a full catalogue says so even with no memory
// free.
TEST_F(SettingsTest, TheEstimateNeverPromisesMoreThanTheCatalogueTakes) {
    struct Case {
        uint32_t drawings;
        uint64_t bytes;
        const char* estimate;
    } cases[] = {
        {0, 5000000000000, "is enough, but the catalogue takes only 16380 more drawings."},
        {16000, 121000, "is enough, but the catalogue takes only 380 more drawings."},
        {16000, 121 * 380, "is enough for \xF1 380 more drawings."},
        {16000, 121 * 379, "is enough for \xF1 379 more drawings."},
        {16379, 121000, "is enough, but the catalogue takes only 1 more drawing."},
        {16380, 121000, "is enough, but the catalogue is full."},
        {16380, 0, "is enough, but the catalogue is full."},
    };
    for (const auto& c : cases) {
        TStatistics s;
        s.Drawings = c.drawings;
        s.FreeMemory = c.bytes;
        const std::string text = MemoryText(s);
        // Compares the last line alone, which starts after the final carriage return. The byte
        // count before it is covered by the test above.
        EXPECT_EQ(text.substr(text.rfind('\r') + 1), c.estimate) << c.drawings << " " << c.bytes;
    }
}

TEST_F(SettingsTest, NameListsCountDistinctTexts) {
    std::vector<Record> records;
    for (int i = 0; i < 10; ++i) {
        // Ten drawings share one client and alternate between two products. The first five carry a
        // single blank as salesman and the rest "Smith", so counting the blank as a name would
        // give 2 salesmen.
        records.push_back({"D" + std::to_string(i) + ".DWG", "ACME", i % 2 ? "Valve" : "Pump",
                           i < 5 ? " " : "Smith"});
    }
    WriteHostFile("vesk.dat", CatalogueOf(records));
    Start();
    const TStatistics s = TakeStatistics();
    EXPECT_EQ(s.Drawings, 10u);
    EXPECT_EQ(s.Clients, 1u);
    EXPECT_EQ(s.Products, 2u);
    EXPECT_EQ(s.Salesmen, 1u) << "the placeholder for none is not a salesman";
    EXPECT_EQ(CatalogueCountsText(s), "10 drawings,   2 products,");
    EXPECT_EQ(NameListCountsText(s), "1 clients,   1 salesmen.");
}

// The estimate is 60 characters long, too wide for the usual 42 columns inside the frame. Were the
// box not to widen, the sentence would wrap and need another row.
TEST_F(SettingsTest, TheBoxWidensSoThatAModernMemoryFigureKeepsItsThreeRows) {
    MemoryFigureScope memory(68719476736);  // 64 GiB
    Start();
    Driver->Pause();
    Driver->Key(kbEsc);
    Command(cmShowTotals);
    const std::string figures = "68719476736 bytes memory available, which";
    const std::string estimate = "is enough, but the catalogue takes only 16380 more drawings.";
    const auto at = ShownRow(kMemoryRow).find(figures);
    ASSERT_NE(at, std::string::npos) << ShownRow(kMemoryRow);
    // The column found for the first line is reused for the rows below, so this also checks that
    // the two sentences share a left edge with an empty row between them.
    EXPECT_EQ(ShownRow(kMemoryRow + 1).substr(at, figures.size()),
              std::string(figures.size(), ' '));
    EXPECT_EQ(ShownRow(kMemoryRow + 2).substr(at, estimate.size()), estimate);
    // Still centred where the box stands.
    TStatistics s;
    s.FreeMemory = 68719476736;
    const auto box = NewStatisticsDialog(s);
    // The usual box is 44 columns wide from column 18, so its middle is column 40. The wider one
    // must keep that middle as well as the usual top row and height.
    EXPECT_EQ(box->Origin.x + box->Size.x / 2, 18 + 44 / 2);
    EXPECT_EQ(box->Origin.y, 5);
    EXPECT_EQ(box->Size.y, 15);
}

TEST(MemoryLimits, FreeMemoryIsThisMachinesFigure) {
    const uint64_t figure = dos::FreeMemory();
    EXPECT_GT(figure, 0u);
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t totalKb = 0;
    // The upper bound is checked when the file opens with MemTotal, given in kB. Where it cannot
    // be read that way, the test still requires a figure above zero.
    if (meminfo >> key >> totalKb && key == "MemTotal:") {
        EXPECT_LE(figure, totalKb * 1024);
    }
}

TEST(MemoryLimits, AnAddressSpaceLimitCapsTheFigure) {
    // In a child, so that the limit binds nobody else.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first number in statm is the process's total size in pages. The limit has to be set
        // above what is already mapped, or the child could not map anything more.
        const uint64_t used = [] {
            std::ifstream statm("/proc/self/statm");
            uint64_t pages = 0;
            statm >> pages;
            return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        }();
        constexpr uint64_t room = 256u << 20;
        const rlimit limit{used + room, RLIM_INFINITY};
        // The child reports through its exit status, since a failed expectation there would not
        // reach the parent: 2 when the limit cannot be set, 1 for a wrong figure, 0 for success.
        // It leaves by _exit so that the exit handlers and buffered output inherited from the
        // parent do not run twice.
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        // Once before: what the first reading maps for itself (8 KB with more libraries
        // loaded) is gone by the next, which would then see more room than the first.
        (void)dos::FreeMemory();
        const auto left = dos::ReadMemoryLimits().AddressSpaceLeft;
        // Reading the files may itself take a little of the room.
        const bool capped = left && *left <= room && *left > room / 2 && dos::FreeMemory() <= *left;
        _exit(capped ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so a normal exit is established
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A limit without a value is unknown and is passed over, not taken as zero. The smallest of the
// others wins in whichever place it stands, and with none known the result is 0.
TEST(MemoryLimits, TheSmallestKnownLimitCounts) {
    struct Case {
        dos::TMemoryLimits limits;
        uint64_t left;
    } cases[] = {
        {{}, 0},
        {{8000000000, std::nullopt, std::nullopt}, 8000000000},
        {{8000000000, 500000000, std::nullopt}, 500000000},
        {{8000000000, std::nullopt, 2000000000}, 2000000000},
        {{8000000000, 300, 2000000000}, 300},
        {{std::nullopt, std::nullopt, 7}, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::MemoryLeft(c.limits), c.left);
}

TEST(MemoryLimits, SystemFilesAreRead) {
    EXPECT_EQ(dos::ParseMemAvailable("MemTotal:       65799748 kB\n"
                                     "MemFree:         1234567 kB\n"
                                     "MemAvailable:   33554432 kB\n"
                                     "Buffers:          123456 kB\n"),
              uint64_t{34359738368});
    // Without a MemAvailable line there is no figure: MemFree is not used in its place. A value
    // that is not a number gives none either.
    EXPECT_EQ(dos::ParseMemAvailable("MemTotal: 100 kB\nMemFree: 50 kB\n"), std::nullopt);
    EXPECT_EQ(dos::ParseMemAvailable("MemAvailable: lots kB\n"), std::nullopt);

    // The word "max" stands for no limit, so it gives no value, as does empty text.
    EXPECT_EQ(dos::ParseByteCount("max\n"), std::nullopt);
    EXPECT_EQ(dos::ParseByteCount("1073741824\n"), uint64_t{1073741824});
    EXPECT_EQ(dos::ParseByteCount(""), std::nullopt);

    bool unified = false;
    EXPECT_EQ(dos::ParseMemoryGroup("0::/user.slice/session-2.scope\n", unified),
              "/user.slice/session-2.scope");
    EXPECT_TRUE(unified);
    // The memory controller's own line is preferred to the "0::" line that follows it. The flag is
    // still true from the call before, so finding it false shows that this call wrote it.
    EXPECT_EQ(dos::ParseMemoryGroup("12:cpu,cpuacct:/a\n4:memory:/docker/abc\n0::/\n", unified),
              "/docker/abc");
    EXPECT_FALSE(unified);
    EXPECT_EQ(dos::ParseMemoryGroup("12:cpu:/a\n", unified), std::nullopt);
}
