/*
 * Times a weed of a large catalogue in which every file is present and unchanged, so the cost
 * measured is that of checking, not of changing entries. The pass runs once bare and once inside
 * the application, and a loop of plain stat calls over the same files serves as the baseline. All
 * three share one tree of files and its catalogue, built at first use. The weeding benchmarks must
 * therefore leave that catalogue in place and unchanged for whichever runs next.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "bench_drive.h"
#include "catalogue/catalogue_file.h"
#include "drawings/weed.h"
#include "platform/dos/file_system.h"
#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"
#include "support/catalogue_access.h"

namespace {

// With 1000 files to a directory this makes 16 directories, DWG0 to DWG15.
constexpr int kEntries = 16000;
constexpr int kPerDirectory = 1000;

// A temporary drive C: holding kEntries drawing files in directories of kPerDirectory, and a
// catalogue of them all.
class TWeedTree {
  public:
    // Each file is written before its TDrawing is made, so that the record is built from a file
    // that exists.
    TWeedTree() {
        TheCatalogue().SetDrawings(std::make_unique<TDrawingCollection>(100, 100));
        for (int i = 0; i < kEntries; ++i) {
            const std::string dir = "DWG" + std::to_string(i / kPerDirectory);
            // Counting from 100000 keeps all names equally long and within eight characters:
            // F100000.DWG to F115999.DWG.
            const std::string name = "F" + std::to_string(100000 + i) + ".DWG";
            std::filesystem::create_directories(drive_.Root() / dir);
            const std::filesystem::path host = drive_.Root() / dir / name;
            // Sizes run from 0 to 511 bytes and start again: file 511 has 511 bytes, file 512 has
            // none.
            std::ofstream(host) << std::string(static_cast<size_t>(i % 512), 'x');
            HostPaths.push_back(host.string());
            Drawings()->Insert(
                std::make_unique<TDrawing>(TDrawingData{}, "C:\\" + dir + "\\" + name));
        }
        // Filling the catalogue is not to count as a change, because the benchmarks read
        // CatalogDirty() as a sign that the weed altered something.
        TheCatalogue().ForgetChanges();
    }
    std::vector<std::string> HostPaths;

  private:
    TBenchDrive drive_;  // drops the catalogue when it goes
};

TWeedTree& Tree() {
    // Built by the first caller and kept until the program ends. Callers ask for it before their
    // loop, so the building is not timed.
    static TWeedTree tree;
    return tree;
}

void BM_WeedPass(benchmark::State& state) {
    Tree();
    for (auto _ : state) {
        WeedCatalogue();
        benchmark::DoNotOptimize(CatalogDirty());
    }
    // A weed that dropped or updated entries would have done other work than the one measured, so
    // its time is not reported.
    if (CatalogDirty() || Drawings()->Count() != kEntries)
        state.SkipWithError("the weed changed a catalogue whose files are all unchanged");
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_WeedPass)->Unit(benchmark::kMillisecond);

// The same pass as the user runs it: in the application, with its progress window, and the
// clock and status line looked after once per entry.
void BM_WeedPassInTheApplication(benchmark::State& state) {
    Tree();
    TScreen screen(std::make_unique<THeadlessDriver>(80, 25));
    auto catalogue = TheCatalogue().TakeDrawings();  // the application loads one of its own
    auto app = std::make_unique<TDrawingApp>();
    // Replaces whatever the application loaded with the shared tree's catalogue.
    TheCatalogue().SetDrawings(std::move(catalogue));
    for (auto _ : state) {
        WeedCatalogue();
        benchmark::DoNotOptimize(CatalogDirty());
    }
    if (CatalogDirty() || Drawings()->Count() != kEntries)
        state.SkipWithError("the weed changed a catalogue whose files are all unchanged");
    // Taken out before the application closes and put back once it is gone, so that closing cannot
    // take the shared catalogue with it.
    catalogue = TheCatalogue().TakeDrawings();
    static_cast<void>(app->Done());  // nothing changed: nothing to save
    app.reset();
    TheCatalogue().SetDrawings(std::move(catalogue));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_WeedPassInTheApplication)->Unit(benchmark::kMillisecond);

// The baseline: one stat for each file by its host path, with no drive letters to translate and no
// records to compare. The sizes are summed so that the results are used.
void BM_StatLoop(benchmark::State& state) {
    const auto& paths = Tree().HostPaths;
    for (auto _ : state) {
        int64_t total = 0;
        for (const auto& path : paths) {
            struct stat st {};
            if (stat(path.c_str(), &st) == 0)
                total += st.st_size;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_StatLoop)->Unit(benchmark::kMillisecond);

}  // namespace
