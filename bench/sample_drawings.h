#pragma once

// The sample drawings of tests/data made whole for a run, and the plain baseline of reading a
// drawing's property block: the very pieces the properties reader reads, with stdio, decoded
// not at all.
//
// The repository keeps only the heads and map tails of the larger samples; each is made whole
// again at its original size, the unread middle filled with noise.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/byte_source.h"
#include "properties/drawing_properties.h"
#include "properties/property_support.h"

namespace bench_samples {

inline const std::string kDrawings = std::string(VESK_TEST_DATA) + "/drawings";

struct Sample {
    const char* name;
    size_t size;  // of the original drawing; 0 for a file kept whole
};

inline constexpr Sample kSamples[] = {
    {"acadsharp/sample_AC1018", 1097214}, {"acadsharp/sample_AC1024", 1122389},
    {"acadsharp/sample_AC1027", 1091959}, {"acadsharp/sample_AC1032", 1081979},
    {"acadsharp/empty", 30639},           {"acadsharp/BLOCKPOLARPARAMETER", 38219},
    {"ezdxf/dimtad-dimjust", 33965},      {"acadsharp/sample_AC1015.dwg", 0},
    {"ezdxf/text_fonts.dxf", 0},
};

// The sample's bytes as the original drawing held them, for what the reader reads.
inline std::string SampleBytes(const Sample& sample) {
    if (sample.size == 0)
        return FileText(kDrawings + "/" + sample.name);
    std::string bytes = properties_test::WholeSample(kDrawings, sample.name, sample.size);
    const size_t head = FileText(kDrawings + "/" + sample.name + ".dwg").size();
    const size_t tail = FileText(kDrawings + "/" + sample.name + ".tail").size();
    uint32_t seed = 2024;
    for (size_t at = head; at < bytes.size() - tail; ++at) {
        seed = seed * 1103515245u + 12345u;
        bytes[at] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The sample's file name, with the extension the original has.
inline std::string SampleFileName(const Sample& sample) {
    return std::filesystem::path(sample.name).filename().string() + (sample.size ? ".dwg" : "");
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the sample whole into dir; answers its path.
inline std::string MakeSampleFile(const Sample& sample, const std::filesystem::path& dir) {
    const std::filesystem::path path = dir / SampleFileName(sample);
    WriteFile(path, SampleBytes(sample));
    return path.string();
}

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

// The pieces of the file that reading its properties reads.
inline Pieces PiecesRead(const std::string& path) {
    const auto file = dos::FileSource::Open(path);
    RecordingSource recording(*file);
    (void)properties::ReadDrawingProperties(recording);
    return recording.pieces;
}

// The baseline: the pieces of the file into buffer with stdio; answers the bytes read.
inline uint64_t ReadPiecesPlain(const std::string& path, const Pieces& pieces,
                                std::vector<char>& buffer) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    uint64_t bytesRead = 0;
    for (const auto& [offset, size] : pieces) {
        if (buffer.size() < size)
            buffer.resize(size);
        std::fseek(file, static_cast<long>(offset), SEEK_SET);
        bytesRead += std::fread(buffer.data(), 1, size, file);
    }
    std::fclose(file);
    return bytesRead;
}

}  // namespace bench_samples
