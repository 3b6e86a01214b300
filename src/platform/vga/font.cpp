/*
 * Loads a bitmap font by checking a four-byte header and then reading the glyph bytes straight
 * into a fixed array.
 */
#include "platform/vga/font.h"

#include <zlib.h>

#include <memory>

namespace vga {
namespace {

constexpr uint8_t kPsf1Magic0 = 0x36;
constexpr uint8_t kPsf1Magic1 = 0x04;
constexpr int kGlyphBytes = 16;

struct GzCloser {
    void operator()(gzFile_s* file) const { gzclose(file); }
};

bool ReadExactly(gzFile file, void* into, unsigned size) {
    // A short read and the -1 of an error both fail this comparison.
    return gzread(file, into, size) == static_cast<int>(size);
}

}  // namespace

std::optional<Font8x16> LoadPsfFont(const std::string& path) {
    // gzopen reads uncompressed files as they are.
    std::unique_ptr<gzFile_s, GzCloser> file(gzopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    uint8_t header[4];
    if (!ReadExactly(file.get(), header, sizeof header))
        return std::nullopt;
    // The mode byte, header[2], is not tested, so a font with 512 glyphs loads too and gives its
    // first 256.
    if (header[0] != kPsf1Magic0 || header[1] != kPsf1Magic1 || header[3] != kGlyphBytes)
        return std::nullopt;
    Font8x16 font{};
    if (!ReadExactly(file.get(), font.data(), font.size()))
        return std::nullopt;
    return font;
}

}  // namespace vga
