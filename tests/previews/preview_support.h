#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/byte_source.h"
#include "platform/vga/image.h"
#include "text/hex.h"

// Drawing heads and pictures the preview tests (and the fuzz seeds) build.
namespace previews_test {

inline void Put32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

inline std::string U32(uint32_t v) {
    std::string bytes(4, '\0');
    Put32(bytes, 0, v);
    return bytes;
}

inline std::string U16(uint16_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// A device-independent bitmap (no file header) of a 24-bit picture.
inline std::string Bmp24(const vga::RgbImage& image, bool topDown = false) {
    std::string dib = U32(40) + U32(static_cast<uint32_t>(image.Width)) +
                      U32(static_cast<uint32_t>(topDown ? -image.Height : image.Height)) + U16(1) +
                      U16(24) + std::string(24, '\0');
    const size_t stride = (static_cast<size_t>(image.Width) * 3 + 3) / 4 * 4;
    for (int row = 0; row < image.Height; ++row) {
        const int y = topDown ? row : image.Height - 1 - row;
        std::string line(stride, '\0');
        for (int x = 0; x < image.Width; ++x) {
            const vga::Rgb c = image.At(x, y);
            line[3 * static_cast<size_t>(x)] = static_cast<char>(c.b);
            line[3 * static_cast<size_t>(x) + 1] = static_cast<char>(c.g);
            line[3 * static_cast<size_t>(x) + 2] = static_cast<char>(c.r);
        }
        dib += line;
    }
    return dib;
}

// A picture whose every pixel tells its place.
inline vga::RgbImage Telling(int width, int height) {
    vga::RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Pixels.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77});
    return image;
}

struct DwgEntry {
    uint8_t type;
    std::string data;
};

// A .dwg head as the CAD program writes it: version, seeker at 0x0D, then some padding and the
// image block (start sentinel, size, count, entries, data, end sentinel).
inline std::string DwgHead(const std::vector<DwgEntry>& entries, std::string version = "AC1018",
                           uint32_t blockAt = 0x1C0) {
    static const std::string kStart(
        "\x1F\x25\x6D\x07\xD4\x36\x28\x28\x9D\x57\xCA\x3F\x9D\x44\x10\x2B", 16);
    static const std::string kEnd(
        "\xE0\xDA\x92\xF8\x2B\xC9\xD7\xD7\x62\xA8\x35\xC0\x62\xBB\xEF\xD4", 16);
    std::string bytes = version + std::string(blockAt - version.size(), '\0');
    Put32(bytes, 0x0D, blockAt);
    uint32_t at = blockAt + 16 + 4 + 1 + static_cast<uint32_t>(entries.size()) * 9;
    std::string table, data;
    for (const DwgEntry& e : entries) {
        table += static_cast<char>(e.type);
        table += U32(at) + U32(static_cast<uint32_t>(e.data.size()));
        at += static_cast<uint32_t>(e.data.size());
        data += e.data;
    }
    const auto size = static_cast<uint32_t>(1 + table.size() + data.size());
    bytes += kStart + U32(size) + static_cast<char>(entries.size()) + table + data + kEnd;
    return bytes;
}

// The bytes as hexadecimal digits, two to a byte, as a DXF file's thumbnail holds them.
inline std::string HexText(std::string_view bytes) {
    std::string hex;
    for (const char c : bytes) {
        hex += HexDigit(static_cast<uint8_t>(c) >> 4);
        hex += HexDigit(static_cast<uint8_t>(c));
    }
    return hex;
}

// A THUMBNAILIMAGE section of the bytes in lines of at most 80 digits, and a stated count.
inline std::string DxfThumbnail(std::string_view bytes, size_t stated, const char* newline = "\n") {
    std::string text = std::string("  0") + newline + "SECTION" + newline + "  2" + newline +
                       "THUMBNAILIMAGE" + newline + " 90" + newline + std::to_string(stated) +
                       newline;
    const std::string hex = HexText(bytes);
    for (size_t at = 0; at < hex.size(); at += 80)
        text += std::string("310") + newline + hex.substr(at, 80) + newline;
    return text + "  0" + newline + "ENDSEC" + newline;
}

// Reads through a memory source and notes what the reader took: how many bytes, how far into
// the file, and whether a read came back with another size than asked.
class CountingSource : public dos::ByteSource {
  public:
    explicit CountingSource(std::string_view bytes) : inner_(bytes) {}
    uint64_t Size() const override { return inner_.Size(); }
    std::optional<std::string> Read(uint64_t offset, size_t size) override {
        auto bytes = inner_.Read(offset, size);
        if (bytes) {
            read += bytes->size();
            furthest = std::max<uint64_t>(furthest, offset + bytes->size());
            shortRead = shortRead || bytes->size() != size;
        }
        return bytes;
    }
    uint64_t read = 0;
    uint64_t furthest = 0;
    bool shortRead = false;

  private:
    dos::MemorySource inner_;
};

}  // namespace previews_test
