// What finding and decoding a drawing's preview costs, beside reading the same file whole: the
// ratio of the two and the bytes each reads.
//
// The repository keeps only the heads of the sample drawings; each is made whole again for the
// run by filling it to its original size, so that the whole read reads what the real file holds.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "previews/preview.h"

namespace {

struct Sample {
    const char* name;
    size_t size;  // of the original drawing
};

constexpr Sample kSamples[] = {
    {"acadsharp/sample_AC1014.dwg", 1312281}, {"acadsharp/sample_AC1015.dwg", 1297511},
    {"acadsharp/sample_AC1018.dwg", 1097214}, {"acadsharp/sample_AC1021.dwg", 1063168},
    {"acadsharp/sample_AC1024.dwg", 1122389}, {"acadsharp/sample_AC1027.dwg", 1091959},
    {"acadsharp/sample_AC1032.dwg", 1081979}, {"acadsharp/empty.dwg", 30639},
    {"ezdxf/dimtad-dimjust.dwg", 33965},      {"ezdxf/807_1.dwg", 506807},
};

std::string MakeWhole(const Sample& sample, const std::filesystem::path& dir) {
    std::ifstream in(std::string(VESK_TEST_DATA) + "/drawings/" + sample.name, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    uint32_t seed = 2024;
    while (bytes.size() < sample.size) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 16);
    }
    const std::filesystem::path path = dir / std::filesystem::path(sample.name).filename();
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

void ReadPreview(benchmark::State& state, const std::string& path) {
    uint64_t bytesRead = 0;
    for (auto _ : state) {
        const auto source = dos::FileSource::Open(path);
        auto preview = previews::ReadPreview(*source);
        benchmark::DoNotOptimize(preview);
        bytesRead = source->BytesRead();
    }
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
}

// The baseline: the whole file into memory with stdio.
void ReadWhole(benchmark::State& state, const std::string& path) {
    std::vector<char> buffer(std::filesystem::file_size(path));
    size_t got = 0;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        got = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes_read"] = static_cast<double>(got);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vesk-previews-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Sample& sample : kSamples) {
        const std::string path = MakeWhole(sample, dir);
        const std::string name = std::filesystem::path(sample.name).filename().string();
        benchmark::RegisterBenchmark(("Preview/" + name).c_str(), ReadPreview, path);
        benchmark::RegisterBenchmark(("WholeFile/" + name).c_str(), ReadWhole, path);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
