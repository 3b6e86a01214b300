// Finding, adding a folder and exporting, each beside the plain code that does the least of it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_drive.h"
#include "catalogue/add_many.h"
#include "catalogue/catalogue_file.h"
#include "export/catalogue_export.h"
#include "export/export_file.h"
#include "fastest.h"
#include "find/find_index.h"
#include "platform/dos/file_system.h"
#include "platform/dos/names.h"
#include "support/catalogue_access.h"

namespace {

constexpr int kDrawings = 16000;
constexpr int kFolderFiles = 10000;
// Spreads the files over 10,000 / 500 = 20 directories.
constexpr int kPerDirectory = 500;

// Made on the first call and kept until the process ends. It also installs the process-wide file
// system, so a benchmark that uses DOS paths has to call it, directly or through FolderTree,
// before its loop.
TBenchDrive& Drive() {
    static TBenchDrive drive;
    return drive;
}

std::string Word(std::mt19937& random) {
    // Two of the words hold bytes above 0x7F, so the searches and the export meet letters outside
    // ASCII as well.
    static const char* const kWords[] = {
        "north",   "south", "wing",  "floor", "gear",    "shaft",     "plate", "bolt",
        "housing", "cover", "stage", "rev",   "caf\x82", "M\x81ller", "frame", "door"};
    return kWords[random() % std::size(kWords)];
}

std::string Words(std::mt19937& random, size_t length) {
    std::string text;
    while (text.size() < length)
        text += (text.empty() ? "" : " ") + Word(random);
    // Cut to the exact length, even in the middle of a word: "north wing shaft housing" at 18
    // becomes "north wing shaft h".
    return text.substr(0, length);
}

// 16,000 drawings with texts of the lengths an office gives them.
std::unique_ptr<TDrawingCollection> Office() {
    // The seed is fixed, so each run of the same program works on the same drawings and the found
    // counts can be compared between runs.
    std::mt19937 random(22);
    auto drawings = std::make_unique<TDrawingCollection>(kDrawings, 100);
    for (int i = 0; i < kDrawings; ++i) {
        TDateText date;
        date.Assign("05/03/93");
        // 400 drawings share a directory, which makes 40 of them; drawing 850 is
        // C:\PROJECTS\P2\D100850.DWG. Starting at 100000 keeps the names at one length.
        auto d = std::make_unique<TDrawing>("C:\\PROJECTS\\P" + std::to_string(i / 400) + "\\D" +
                                                std::to_string(100000 + i) + ".DWG",
                                            static_cast<int32_t>(random() % 2000000), date);
        // A blank and a word follow the number, so the query "client 17 " finds client 17 but not
        // client 170.
        d->SetClient("Client " + std::to_string(random() % 300) + " " + Word(random));
        d->SetProduct(Words(random, 18));
        d->SetSalesman("Salesman " + std::to_string(random() % 20));
        d->SetComments(Words(random, 38));
        drawings->Insert(std::move(d));
    }
    return drawings;
}

// Built on the first call and then shared read-only, so searching, indexing and exporting all work
// on the same records.
const TDrawingCollection& OfficeCatalogue() {
    static const auto drawings = Office();
    return *drawings;
}

// --- one keystroke's search -------------------------------------------------------------------

const char* const kQueries[] = {"north wing", "m\x9a", "client 17 "};

void BM_FindKeystroke(benchmark::State& state) {
    TFindIndex index;
    // Built before the loop: a keystroke pays only for the search, and the build has a benchmark
    // of its own.
    index.Build(OfficeCatalogue());
    const std::string query = kQueries[state.range(0)];
    std::vector<int> found;
    for (auto _ : state) {
        index.Search(query, found);
        benchmark::DoNotOptimize(found.data());
    }
    // Lets the index be checked against the plain scan, which reports its count under the same
    // name for the same query.
    state.counters["found"] = static_cast<double>(found.size());
}
// The range holds the positions in kQueries, so a query added there needs a larger end here and at
// the plain scan.
BENCHMARK(BM_FindKeystroke)->Apply(AddFastest)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The plainest search: every text of every drawing, letters compared folded, one by one.
bool ContainsIgnoringCase(std::string_view text, std::string_view folded) {
    // The query must already be folded, since only the text is folded here, letter by letter. An
    // empty query matches any text.
    if (folded.size() > text.size())
        return false;
    // The last start is where the query just fits: a text of 10 and a query of 4 give starts 0 to
    // 6.
    for (size_t at = 0; at + folded.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < folded.size() && dos::FoldCase(text[at + i]) == folded[i])
            ++i;
        if (i == folded.size())
            return true;
    }
    return false;
}

void BM_PlainCaseBlindScan(benchmark::State& state) {
    const TDrawingCollection& drawings = OfficeCatalogue();
    // Folded once, outside the loop, so the scan pays only for folding the texts.
    const std::string query = dos::FoldCase(kQueries[state.range(0)]);
    std::vector<int> found;
    for (auto _ : state) {
        // Clearing keeps the capacity, so later passes do not pay for growing the vector again.
        found.clear();
        for (int i = 0; i < drawings.Count(); ++i) {
            const TDrawing& d = *drawings.At(i);
            for (const std::string_view text :
                 {d.Name(), d.Dir(), d.Client(), d.Product(), d.Salesman(), d.Comments()}) {
                if (ContainsIgnoringCase(text, query)) {
                    found.push_back(i);
                    // One matching text is enough; going on could list the same drawing twice.
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_PlainCaseBlindScan)
    ->Apply(AddFastest)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

// What opening Find costs once, before the first keystroke.
void BM_FindIndexBuild(benchmark::State& state) {
    for (auto _ : state) {
        // Constructed inside the loop, so each pass builds from nothing, and releasing the index
        // counts too.
        TFindIndex index;
        index.Build(OfficeCatalogue());
        benchmark::DoNotOptimize(index.Count());
    }
}
BENCHMARK(BM_FindIndexBuild)->Apply(AddFastest)->Unit(benchmark::kMillisecond);

// --- adding a folder tree ---------------------------------------------------------------------

const std::filesystem::path& FolderTree() {
    // The tree is written once, on the first call, and shared by the program's walk and the plain
    // one, so both see the same 10,000 files.
    static const std::filesystem::path tree = [] {
        const std::filesystem::path top = Drive().Root() / "TREE";
        for (int i = 0; i < kFolderFiles; ++i) {
            // File 1234 becomes D2/F101234.DWG.
            const std::filesystem::path dir = top / ("D" + std::to_string(i / kPerDirectory));
            std::filesystem::create_directories(dir);
            // Sizes run from 0 to 299 bytes, so some files are empty. The stream is a temporary,
            // so each file is closed at the end of its statement.
            std::ofstream(dir / ("F" + std::to_string(100000 + i) + ".DWG"))
                << std::string(static_cast<size_t>(i % 300), 'x');
        }
        return top;
    }();
    return tree;
}

void BM_AddFolderTree(benchmark::State& state) {
    // Called for its effect: it creates the tree and, through Drive, the drive C: that the path
    // below refers to, all before timing starts.
    FolderTree();
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts with an empty collection and the number back at 0, so the drawings of
        // the pass before do not affect it.
        TheCatalogue().SetDrawings(std::make_unique<TDrawingCollection>(100, 100));
        TheCatalogue().SetLastNumber(0);
        state.ResumeTiming();
        const TAddManyResult result = AddFolderDrawings("C:\\TREE", "*.DWG", true,
                                                        [](const TAddManyResult&) { return true; });
        added = result.Added;
        state.PauseTiming();
        // Releasing the added drawings is left out of the time.
        TheCatalogue().SetDrawings(nullptr);
        state.ResumeTiming();
    }
    // Passes that add too few files would look fast, so the result stands only if the last one
    // added the whole tree.
    if (added != kFolderFiles)
        state.SkipWithError("not every file of the tree was added");
}
// Real time is used because waiting for the file system would not show in processor time.
BENCHMARK(BM_AddFolderTree)->Apply(AddFastest)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adds to files without setting it to zero, which lets the recursion share one counter; the caller
// has to clear it first.
void WalkAndStat(const std::string& dir, int& files) {
    DIR* handle = opendir(dir.c_str());
    if (handle == nullptr)
        return;
    while (const dirent* entry = readdir(handle)) {
        // Skips "." and "..", without which the recursion would go round in the same directories,
        // and with them any other name that starts with a dot.
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = dir + '/' + entry->d_name;
        struct stat st {};
        // An entry that cannot be examined is passed over and not counted, which the check on the
        // total then shows.
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            WalkAndStat(path, files);
        else
            ++files;
    }
    closedir(handle);
}

void BM_PlainWalkWithStat(benchmark::State& state) {
    const std::string top = FolderTree().string();
    int files = 0;
    for (auto _ : state) {
        files = 0;
        WalkAndStat(top, files);
        benchmark::DoNotOptimize(files);
    }
    if (files != kFolderFiles)
        state.SkipWithError("the walk missed files");
}
BENCHMARK(BM_PlainWalkWithStat)->Apply(AddFastest)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the CSV export ---------------------------------------------------------------------------

void BM_CsvExportFile(benchmark::State& state) {
    // Called only to have the drive in place, since "export.csv" is a name on its current
    // directory.
    Drive();
    for (auto _ : state) {
        // The result is a message, empty on success. Making the CSV text is part of this time,
        // unlike in the plain write below.
        const std::string failure = WriteCatalogueCsv("export.csv", OfficeCatalogue());
        if (!failure.empty())
            state.SkipWithError(failure.c_str());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(CatalogueCsv(OfficeCatalogue()).size()));
}
BENCHMARK(BM_CsvExportFile)->Apply(AddFastest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes put into a file as plainly as they can be, as safely: a new file, synced,
// renamed over the old one.
void BM_FwriteSameBytes(benchmark::State& state) {
    // The text is made once before the loop, with the UTF-8 byte order mark in front, so only the
    // file work is timed.
    const std::string bytes = "\xEF\xBB\xBF" + CatalogueCsv(OfficeCatalogue());
    const std::string path = (Drive().Root() / "plain.csv").string();
    const std::string temporary = path + ".new";
    for (auto _ : state) {
        FILE* file = std::fopen(temporary.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fflush(file);
        // The flush before it matters: fsync reaches only bytes that have left stdio's buffer. The
        // rename then puts a finished file in place of the old one.
        fsync(fileno(file));
        std::fclose(file);
        std::rename(temporary.c_str(), path.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_FwriteSameBytes)->Apply(AddFastest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text alone, as vesk-export makes it before writing it out.
void BM_CsvText(benchmark::State& state) {
    // The text is built and freed in each pass without touching a file, which shows how much of
    // the export's time goes into formatting.
    for (auto _ : state)
        benchmark::DoNotOptimize(CatalogueCsv(OfficeCatalogue()));
}
BENCHMARK(BM_CsvText)->Apply(AddFastest)->Unit(benchmark::kMillisecond);

}  // namespace
