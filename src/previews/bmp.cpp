/*
 * Turns a bitmap that starts at its info header into an RGB image with the top row first. The
 * header is checked first, then a palette is read for depths up to 8 bits, and what follows it is
 * taken as the pixel rows. The byte readers check no bounds, so the size tests must come before
 * the reads they cover. The last test, on the whole pixel area, is what lets the pixel loop read
 * without checking.
 */
#include "previews/bmp.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace previews {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;

// Little-endian; the caller makes sure that at + 3 is inside bytes. Going through uint8_t keeps a
// byte of 0x80 or more from sign-extending over the higher ones.
uint32_t U32(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

uint16_t U16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint8_t Byte(std::string_view bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]);
}

bool KnownDepth(uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// The palette's colours, stored blue, green, red, unused.
std::optional<std::vector<vga::Rgb>> ReadPalette(std::string_view dib, size_t at, uint32_t count) {
    // Dividing what is left avoids an overflow in count * 4; at must not be past the end, or the
    // subtraction would wrap.
    if (count > (dib.size() - at) / 4)
        return std::nullopt;
    std::vector<vga::Rgb> palette(count);
    for (uint32_t i = 0; i < count; ++i, at += 4)
        palette[i] = {Byte(dib, at + 2), Byte(dib, at + 1), Byte(dib, at)};
    return palette;
}

}  // namespace

std::optional<vga::RgbImage> DecodeBmp(std::string_view dib) {
    if (dib.size() < kInfoHeaderSize)
        return std::nullopt;
    const uint32_t headerSize = U32(dib, 0);
    const auto width = static_cast<int32_t>(U32(dib, 4));
    const auto height = static_cast<int32_t>(U32(dib, 8));
    const uint16_t bits = U16(dib, 14);
    if (headerSize < kInfoHeaderSize || headerSize > dib.size() || U16(dib, 12) != 1 ||
        !KnownDepth(bits) || U32(dib, 16) != kUncompressed)
        return std::nullopt;
    // A height of INT32_MIN has no positive counterpart: compare in 64 bits.
    const int64_t rows = std::llabs(int64_t{height});
    if (width <= 0 || width > kMaxPreviewSide || rows == 0 || rows > kMaxPreviewSide)
        return std::nullopt;
    const bool topDown = height < 0;

    std::vector<vga::Rgb> palette;
    size_t at = headerSize;
    if (bits <= 8) {
        const uint32_t stated = U32(dib, 32);
        const uint32_t most = 1u << bits;
        // A count of 0 stands for the full palette, 16 colours at 4 bits; one larger than the
        // depth can index is cut to that.
        auto read = ReadPalette(dib, at, stated == 0 || stated > most ? most : stated);
        if (!read)
            return std::nullopt;
        palette = std::move(*read);
        at += palette.size() * 4;
    }
    // Rows are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, so (72 + 31) / 32 *
    // 4 = 12 bytes.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    if (at > dib.size() || stride * static_cast<size_t>(rows) > dib.size() - at)
        return std::nullopt;

    vga::RgbImage image{width, static_cast<int>(rows), {}};
    image.Pixels.resize(static_cast<size_t>(width) * image.Height);
    for (int y = 0; y < image.Height; ++y) {
        const size_t row = at + stride * static_cast<size_t>(topDown ? y : image.Height - 1 - y);
        vga::Rgb* out = image.Pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (bits >= 24) {
                const size_t p = row + static_cast<size_t>(x) * (bits / 8);
                out[x] = {Byte(dib, p + 2), Byte(dib, p + 1), Byte(dib, p)};
                continue;
            }
            const size_t bit = static_cast<size_t>(x) * bits;
            const uint8_t packed = Byte(dib, row + bit / 8);
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 starts at bit 12, so
            // byte 1 with shift 8 - 4 - 4 = 0, its low half.
            const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
            const unsigned index = (packed >> shift) & ((1u << bits) - 1);
            // An index past a short palette is a damaged pixel, not a damaged picture.
            out[x] = index < palette.size() ? palette[index] : vga::Rgb{};
        }
    }
    return image;
}

}  // namespace previews
