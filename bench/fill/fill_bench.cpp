// Filling catalogue entries from their drawings, each beside its plain baseline:
// - Fill from the drawings over 16,000 entries, beside reading each file's property block alone
//   with stdio (sample_drawings.h);
// - Add many drawings of a 10,000-file tree with a path rule, beside the same without one.
//
// The entries' files are hard links to the sample drawings made whole, so that 16,000 paths
// cost the disk what nine files do while every path is still opened and read on its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_drive.h"
#include "catalogue/add_many.h"
#include "catalogue/catalogue.h"
#include "fastest.h"
#include "fill/drawing_files.h"
#include "fill/entry_fill.h"
#include "fill/fill_pass.h"
#include "fill/path_rule.h"
#include "sample_drawings.h"
#include "support/catalogue_access.h"
#include "support/drawings_with_properties.h"

namespace {

constexpr int kEntries = 16000;
constexpr int kTreeFiles = 10000;
constexpr int kPerDirectory = 500;
constexpr int kClients = 20;
constexpr int kProducts = 10;  // for each client

TBenchDrive& Drive() {
    static TBenchDrive drive;
    return drive;
}

// A drawing file every entry may point at: its host path and what reading its properties
// reads of it.
struct TDrawingFile {
    std::string Path;
    std::string Extension;
    bench_samples::Pieces Pieces;
};

// The real samples made whole, and a .dxf and a .dwg that keep a title and custom properties,
// so that the mapping's own work is measured too.
const std::vector<TDrawingFile>& DrawingFiles() {
    static const std::vector<TDrawingFile> files = [] {
        const std::filesystem::path dir = Drive().Root() / "SAMPLES";
        std::filesystem::create_directories(dir);
        std::vector<std::string> paths;
        for (const bench_samples::Sample& sample : bench_samples::kSamples)
            paths.push_back(bench_samples::MakeSampleFile(sample, dir));
        paths.push_back((dir / "made.dxf").string());
        bench_samples::WriteFile(paths.back(), DxfWithProperties("Pump P-101", {"Client=ACME"}));
        paths.push_back((dir / "made.dwg").string());
        bench_samples::WriteFile(paths.back(), DwgWithProperties("Valve", {{"Product", "VALVE"}}));
        std::vector<TDrawingFile> made;
        for (const std::string& path : paths)
            made.push_back({path, std::filesystem::path(path).extension().string(),
                            bench_samples::PiecesRead(path)});
        return made;
    }();
    return files;
}

// A link at relative (below drive C:) to the i-th drawing file, in turn; answers the file.
const TDrawingFile& LinkDrawing(int i, const std::string& relative) {
    const TDrawingFile& file = DrawingFiles()[static_cast<size_t>(i) % DrawingFiles().size()];
    const std::filesystem::path link = Drive().Root() / (relative + file.Extension);
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_hard_link(file.Path, link);
    return file;
}

// --- Fill from the drawings -------------------------------------------------------------------

struct TLinkedEntry {
    std::string DosPath;
    std::string HostPath;
    const bench_samples::Pieces* Pieces;
};

const std::vector<TLinkedEntry>& FillEntries() {
    static const std::vector<TLinkedEntry> entries = [] {
        std::vector<TLinkedEntry> made;
        for (int i = 0; i < kEntries; ++i) {
            const std::string dir = "FILL/D" + std::to_string(i / kPerDirectory);
            const std::string name = "F" + std::to_string(100000 + i);
            const TDrawingFile& file = LinkDrawing(i, dir + "/" + name);
            std::string dosPath = "C:\\" + dir + "\\" + name + file.Extension;
            std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
            made.push_back(
                {dosPath, Drive().HostPath(dir + "/" + name + file.Extension), &file.Pieces});
        }
        return made;
    }();
    return entries;
}

// The catalogue of every entry, their texts all empty.
void CatalogueTheEntries() {
    TheCatalogue().SetLastNumber(0);
    auto drawings = std::make_unique<TDrawingCollection>(kEntries, 100);
    TDateText date;
    date.Assign("05/03/93");
    for (const TLinkedEntry& entry : FillEntries())
        drawings->Insert(std::make_unique<TDrawing>(entry.DosPath, 1000, date));
    TheCatalogue().SetDrawings(std::move(drawings), true);
    TheCatalogue().SetLastNumber(0);
}

void BM_FillFromTheDrawings(benchmark::State& state) {
    FillEntries();
    TFillResult result;
    for (auto _ : state) {
        state.PauseTiming();
        CatalogueTheEntries();
        state.ResumeTiming();
        result = FillFromDrawings({}, "", [](const TFillResult&) { return true; });
        benchmark::DoNotOptimize(result.Counts);
    }
    TheCatalogue().SetDrawings(nullptr);
    if (result.LookedAt != kEntries || !result.Unread.empty())
        state.SkipWithError("not every drawing was read");
    state.counters["filled"] = result.Counts.Fields;
}
BENCHMARK(BM_FillFromTheDrawings)->Apply(AddFastest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same pieces of each entry's file read with stdio, by its host path.
void BM_FreadPropertyBlocks(benchmark::State& state) {
    const std::vector<TLinkedEntry>& entries = FillEntries();
    std::vector<char> buffer(1 << 16);
    uint64_t bytesRead = 0;
    for (auto _ : state) {
        bytesRead = 0;
        for (const TLinkedEntry& entry : entries) {
            bytesRead += bench_samples::ReadPiecesPlain(entry.HostPath, *entry.Pieces, buffer);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
}
BENCHMARK(BM_FreadPropertyBlocks)->Apply(AddFastest)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Add many drawings with and without a path rule --------------------------------------------

// A tree by client and product: ADD\Cnn\Pnn\Fnnnnnn.*, the files the drawings in turn.
void MakeTree() {
    static const bool made = [] {
        for (int i = 0; i < kTreeFiles; ++i) {
            const int product = i % (kClients * kProducts);
            LinkDrawing(i, "ADD/C" + std::to_string(product / kProducts) + "/P" +
                               std::to_string(product % kProducts) + "/F" +
                               std::to_string(100000 + i));
        }
        return true;
    }();
    benchmark::DoNotOptimize(made);
}

enum TAddManyWay { Plain, RuleOnly, PropertiesOnly, RuleAndProperties };

// Each entry's texts as Add many drawings gives them one way or another: Plain is the pass
// before it filled anything; PropertiesOnly and RuleAndProperties are what its dialog runs
// with the rule line empty or given.
TAddManyEntryHook EntryHook(TAddManyWay way, const TPathRule& rule, TDrawingFiles& files) {
    switch (way) {
        case Plain:
            return {};
        case RuleOnly:
            return [&rule](TDrawing& entry, std::string_view below) {
                TDrawingData data;
                entry.FillData(data);
                FillFromRule(rule, below, data);
                TakeTexts(data, entry);
            };
        case PropertiesOnly:
            return [&files](TDrawing& entry, std::string_view below) {
                FillNewEntry(entry, TPathRule{}, below, files);
            };
        case RuleAndProperties:
            return [&rule, &files](TDrawing& entry, std::string_view below) {
                FillNewEntry(entry, rule, below, files);
            };
    }
    return {};
}

void BM_AddManyTree(benchmark::State& state, TAddManyWay way) {
    MakeTree();
    const TPathRule rule = ReadPathRule("{client}\\{product}").Rule;
    TAddManyResult result;
    for (auto _ : state) {
        state.PauseTiming();
        TheCatalogue().SetDrawings(std::make_unique<TDrawingCollection>(100, 100), true);
        TheCatalogue().SetLastNumber(0);
        state.ResumeTiming();
        TDrawingFiles files;  // one for each pass, as the dialog has
        result = AddFolderDrawings(
            "C:\\ADD", "*.*", true, [](const TAddManyResult&) { return true; },
            EntryHook(way, rule, files));
        state.PauseTiming();
        TheCatalogue().SetDrawings(nullptr);
        state.ResumeTiming();
    }
    if (result.Added != kTreeFiles)
        state.SkipWithError("not every file of the tree was added");
}
BENCHMARK_CAPTURE(BM_AddManyTree, plain, Plain)
    ->Apply(AddFastest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AddManyTree, rule_only, RuleOnly)
    ->Apply(AddFastest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AddManyTree, properties, PropertiesOnly)
    ->Apply(AddFastest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AddManyTree, rule_and_properties, RuleAndProperties)
    ->Apply(AddFastest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
