// What reading a drawing's properties (and suggesting its catalogue fields) costs, beside the
// plain baseline of reading the same file's property block alone (sample_drawings.h). Their
// ratio is what the reading adds to the reads.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "properties/drawing_properties.h"
#include "properties/suggest_fields.h"
#include "sample_drawings.h"

namespace {

using bench_samples::Pieces;
using bench_samples::ReadPiecesPlain;

// One iteration reads every path in the list in turn, opening included, so the time of a run over
// several files is the sum for all of them.
void ReadProperties(benchmark::State& state, const std::vector<std::string>& paths) {
    uint64_t bytesRead = 0;
    int filled = 0;
    for (auto _ : state) {
        // Cleared at the start of each pass, so the counter tells the bytes of one pass over the
        // files, however many iterations are run.
        bytesRead = 0;
        for (const std::string& path : paths) {
            const auto source = dos::FileSource::Open(path);
            const properties::PropertiesResult result = properties::ReadDrawingProperties(*source);
            const properties::SuggestedFields fields = properties::SuggestFields(result.Properties);
            benchmark::DoNotOptimize(fields);
            filled += fields.Comments.empty() ? 0 : 1;
            bytesRead += source->BytesRead();
        }
    }
    benchmark::DoNotOptimize(filled);
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
}

// The baseline: the same pieces of each file into memory with stdio, nothing made of them.
void ReadBlocks(benchmark::State& state, const std::vector<std::pair<std::string, Pieces>>& files) {
    // Starts at 64 KiB. ReadPiecesPlain enlarges it for a longer piece and it keeps that size, so
    // later passes need not allocate again.
    std::vector<char> buffer(1 << 16);
    uint64_t bytesRead = 0;
    for (auto _ : state) {
        bytesRead = 0;
        for (const auto& [path, pieces] : files) {
            bytesRead += ReadPiecesPlain(path, pieces, buffer);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
}

}  // namespace

int main(int argc, char** argv) {
    // The process id in the name keeps two runs at the same time out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vesk-properties-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> all;
    std::vector<std::pair<std::string, Pieces>> allPieces;
    for (const bench_samples::Sample& sample : bench_samples::kSamples) {
        const std::string path = bench_samples::MakeSampleFile(sample, dir);
        const std::string name = std::filesystem::path(path).filename().string();
        // Found by running the properties reader once here, outside any timing. The baseline then
        // repeats the same offsets and sizes in the same order.
        const Pieces pieces = bench_samples::PiecesRead(path);
        all.push_back(path);
        allPieces.emplace_back(path, pieces);
        benchmark::RegisterBenchmark(("Properties/" + name).c_str(), ReadProperties,
                                     std::vector<std::string>{path});
        benchmark::RegisterBenchmark(("PropertyBlock/" + name).c_str(), ReadBlocks,
                                     std::vector<std::pair<std::string, Pieces>>{{path, pieces}});
    }
    // Registered after the loop, when both lists are complete; registering copies them into the
    // benchmark.
    benchmark::RegisterBenchmark("Properties/all", ReadProperties, all);
    benchmark::RegisterBenchmark("PropertyBlock/all", ReadBlocks, allPieces);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Only after the run: the benchmarks hold paths, not contents, and open the files again in
    // each iteration.
    std::filesystem::remove_all(dir);
    return 0;
}
