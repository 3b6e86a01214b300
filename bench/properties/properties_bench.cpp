// What reading a drawing's properties (and suggesting its catalogue fields) costs, beside the
// plain baseline of reading the same file's property block alone: the very pieces the reader
// reads, with stdio, decoded not at all. Their ratio is what the reading adds to the reads.
//
// The repository keeps only the heads and map tails of the sample drawings; each is made whole
// again for the run at its original size, the unread middle filled with noise.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "properties/drawing_properties.h"
#include "properties/property_support.h"
#include "properties/suggest_fields.h"

namespace {

const std::string kDrawings = std::string(VESK_TEST_DATA) + "/drawings";

struct Sample {
    const char* name;
    size_t size;  // of the original drawing; 0 for a file kept whole
};

constexpr Sample kSamples[] = {
    {"acadsharp/sample_AC1018", 1097214}, {"acadsharp/sample_AC1024", 1122389},
    {"acadsharp/sample_AC1027", 1091959}, {"acadsharp/sample_AC1032", 1081979},
    {"acadsharp/empty", 30639},           {"acadsharp/BLOCKPOLARPARAMETER", 38219},
    {"ezdxf/dimtad-dimjust", 33965},      {"acadsharp/sample_AC1015.dwg", 0},
    {"ezdxf/text_fonts.dxf", 0},
};

using Pieces = std::vector<std::pair<uint64_t, size_t>>;

// A file source that notes each piece it is asked for.
class RecordingSource : public dos::ByteSource {
  public:
    explicit RecordingSource(dos::ByteSource& inner) : inner_(inner) {}
    uint64_t Size() const override { return inner_.Size(); }
    std::optional<std::string> Read(uint64_t offset, size_t size) override {
        pieces.emplace_back(offset, size);
        return inner_.Read(offset, size);
    }
    Pieces pieces;

  private:
    dos::ByteSource& inner_;
};

std::string MakeFile(const Sample& sample, const std::filesystem::path& dir) {
    std::string bytes;
    if (sample.size == 0) {
        bytes = FileText(kDrawings + "/" + sample.name);
    } else {
        bytes = properties_test::WholeSample(kDrawings, sample.name, sample.size);
        const std::string head = FileText(kDrawings + "/" + sample.name + ".dwg");
        const std::string tail = FileText(kDrawings + "/" + sample.name + ".tail");
        uint32_t seed = 2024;
        for (size_t at = head.size(); at < bytes.size() - tail.size(); ++at) {
            seed = seed * 1103515245u + 12345u;
            bytes[at] = static_cast<char>(seed >> 16);
        }
    }
    const std::filesystem::path path =
        dir /
        (std::filesystem::path(sample.name).filename().string() + (sample.size ? ".dwg" : ""));
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

Pieces PiecesRead(const std::string& path) {
    const auto file = dos::FileSource::Open(path);
    RecordingSource recording(*file);
    benchmark::DoNotOptimize(properties::ReadDrawingProperties(recording));
    return recording.pieces;
}

void ReadProperties(benchmark::State& state, const std::vector<std::string>& paths) {
    uint64_t bytesRead = 0;
    int filled = 0;
    for (auto _ : state) {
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
    std::vector<char> buffer(1 << 16);
    uint64_t bytesRead = 0;
    for (auto _ : state) {
        bytesRead = 0;
        for (const auto& [path, pieces] : files) {
            FILE* file = std::fopen(path.c_str(), "rb");
            for (const auto& [offset, size] : pieces) {
                if (buffer.size() < size)
                    buffer.resize(size);
                std::fseek(file, static_cast<long>(offset), SEEK_SET);
                bytesRead += std::fread(buffer.data(), 1, size, file);
                benchmark::DoNotOptimize(buffer.data());
            }
            std::fclose(file);
        }
    }
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vesk-properties-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> all;
    std::vector<std::pair<std::string, Pieces>> allPieces;
    for (const Sample& sample : kSamples) {
        const std::string path = MakeFile(sample, dir);
        const std::string name = std::filesystem::path(path).filename().string();
        const Pieces pieces = PiecesRead(path);
        all.push_back(path);
        allPieces.emplace_back(path, pieces);
        benchmark::RegisterBenchmark(("Properties/" + name).c_str(), ReadProperties,
                                     std::vector<std::string>{path});
        benchmark::RegisterBenchmark(("PropertyBlock/" + name).c_str(), ReadBlocks,
                                     std::vector<std::pair<std::string, Pieces>>{{path, pieces}});
    }
    benchmark::RegisterBenchmark("Properties/all", ReadProperties, all);
    benchmark::RegisterBenchmark("PropertyBlock/all", ReadBlocks, allPieces);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
