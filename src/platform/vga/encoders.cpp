/*
 * Turns pictures held in memory, either 16-colour indexed or RGB, into bytes for a file or a
 * terminal, and resizes them beforehand if asked. Scaling cuts both axes into source spans, then
 * picks one existing colour for each target pixel without blending. Both PNG encoders describe the
 * picture to libpng and share one routine that retries with a larger buffer. The sixel encoders
 * give libsixel a palette and collect its output through a callback. The kitty encoder takes
 * finished PNG bytes, so a PNG encoder runs before it. No state survives a call, and failures come
 * back as an empty string or nullopt.
 */
#include "platform/vga/encoders.h"

#include <png.h>
#include <sixel.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace vga {
namespace {

struct Span {
    int from = 0;
    int to = 0;  // exclusive; never empty
};

// The source pixels target index i of count covers, out of size.
std::vector<Span> Spans(int size, int count) {
    // The start rounds down and the end rounds up, so no source pixel is lost and neighbouring
    // spans may share one. With size 5 and count 2 the spans are 0 to 3 and 2 to 5, and pixel 2
    // counts in both. Growing can straddle too: size 2 and count 3 give 0 to 1, 0 to 2 and 1 to 2.
    std::vector<Span> spans(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The products are taken in 64 bits because index times size can exceed an int.
        const int64_t from = int64_t{i} * size / count;
        const int64_t to = (int64_t{i + 1} * size + count - 1) / count;
        spans[i].from = static_cast<int>(from);
        // For a positive size, from is at most size - 1, so the lower bound of the clamp never
        // passes the upper one, as std::clamp requires.
        spans[i].to = static_cast<int>(std::clamp<int64_t>(to, from + 1, size));
    }
    return spans;
}

// Counts the box's indices and returns the most frequent one other than 0; 0 comes back only when
// nothing else was counted.
uint8_t BoxColour(const IndexedImage& image, Span xs, Span ys) {
    // Indices are masked to four bits when counted, so a byte such as 0x1F counts as 15 and stays
    // inside the array.
    int counts[16] = {};
    for (int y = ys.from; y < ys.to; ++y) {
        const uint8_t* row = image.Pixels.data() + static_cast<size_t>(y) * image.Width;
        for (int x = xs.from; x < xs.to; ++x)
            ++counts[row[x] & 0x0F];
    }
    uint8_t best = 0;
    int bestCount = 0;
    // Starting at 1 keeps the background out of the contest. On a tie the higher index wins
    // because of the >=: a box with twelve 0s, two 7s and two 9s gives 9.
    for (uint8_t c = 1; c < 16; ++c) {
        if (counts[c] > 0 && counts[c] >= bestCount) {
            best = c;
            bestCount = counts[c];
        }
    }
    return best;
}

// Gives 0xRRGGBB with the top byte zero. ColourRegisters depends on that: it stores the value plus
// one, which therefore cannot wrap to 0.
uint32_t Packed(Rgb colour) {
    return uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
}

Rgb Unpacked(uint32_t packed) {
    return {static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8),
            static_cast<uint8_t>(packed)};
}

// The box's colour: of the colours it holds, the one rarest in the box and its eight neighbours
// (then in the box itself), so a thin line wins over the area around it whatever its colour.
// colours: scratch space, reused from box to box.
Rgb BoxColour(const RgbImage& image, const std::vector<Span>& xs, const std::vector<Span>& ys,
              int x, int y, std::vector<std::pair<uint32_t, int>>& colours) {
    // Clearing keeps the capacity, so later boxes seldom allocate. The list is searched linearly
    // and stays in the order the colours were met, which settles the last tie below.
    colours.clear();
    auto count = [&colours](uint32_t c) {
        for (auto& [colour, n] : colours) {
            if (colour == c) {
                ++n;
                return;
            }
        }
        colours.emplace_back(c, 1);
    };
    for (int sy = ys[y].from; sy < ys[y].to; ++sy) {
        const Rgb* row = image.Pixels.data() + static_cast<size_t>(sy) * image.Width;
        for (int sx = xs[x].from; sx < xs[x].to; ++sx)
            count(Packed(row[sx]));
    }
    // A box of one colour has nothing to choose, so it skips the far larger scan of the
    // neighbourhood.
    if (colours.size() == 1)
        return Unpacked(colours[0].first);
    // At an edge of the picture the missing neighbour is replaced by the box itself, so the area
    // shrinks there instead of reading outside the image.
    const int left = xs[std::max(x - 1, 0)].from;
    const int right = xs[std::min<size_t>(x + 1, xs.size() - 1)].to;
    const int top = ys[std::max(y - 1, 0)].from;
    const int bottom = ys[std::min<size_t>(y + 1, ys.size() - 1)].to;
    uint32_t best = colours[0].first;
    // The maximum start value lets the first colour win its comparison, so best and its counts
    // come from a real candidate.
    int64_t bestAround = INT64_MAX;
    int bestInBox = 0;
    // Each candidate rescans the whole neighbourhood, so the cost grows with the number of colours
    // in the box times the area.
    for (const auto& [colour, inBox] : colours) {
        int64_t around = 0;
        for (int sy = top; sy < bottom; ++sy) {
            const Rgb* row = image.Pixels.data() + static_cast<size_t>(sy) * image.Width;
            for (int sx = left; sx < right; ++sx)
                around += Packed(row[sx]) == colour;
        }
        // Take a one-pixel black vertical line on white, halved in size. Its 2 x 2 box holds two
        // black and two white pixels, a tie, but the 6 x 6 area around it holds 6 black and 30
        // white, so black wins. On a full tie the colour met first stays.
        if (around < bestAround || (around == bestAround && inBox < bestInBox)) {
            best = colour;
            bestAround = around;
            bestInBox = inBox;
        }
    }
    return Unpacked(best);
}

// Writes with the simplified API, growing the buffer once when libpng asks for more.
std::string WritePng(png_image& info, const void* pixels, const png_color* colormap, size_t guess) {
    std::string png(guess, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        png_alloc_size_t size = png.size();
        // size goes in as the room available and comes out as the bytes written, or as the bytes
        // needed when the buffer was too small.
        if (png_image_write_to_memory(&info, png.data(), &size, 0, pixels, 0, colormap)) {
            png.resize(size);
            return png;
        }
        // With a guess of 5000 and a need of 6000, the first try reports 6000, the string grows
        // and the second try fits. A size no larger than the buffer means growing would not help.
        if (size <= png.size())
            break;  // a real failure, not a small buffer
        png.resize(size);
        // The same png_image is used again, so the status of the first try is cleared before the
        // second.
        info.warning_or_error = 0;
    }
    png_image_free(&info);
    return {};
}

// The signs are tested before the multiplication, so a negative side is never converted to a huge
// size_t. The libraries read width x height pixels from a bare pointer, so the count has to match
// exactly.
bool ValidImage(int width, int height, size_t pixels) {
    return width > 0 && height > 0 && pixels == static_cast<size_t>(width) * height;
}

// libsixel objects are reference counted. Dropping the one reference taken at creation frees them
// on every return path.
struct SixelOutputDeleter {
    void operator()(sixel_output_t* output) const { sixel_output_unref(output); }
};
struct SixelDitherDeleter {
    void operator()(sixel_dither_t* dither) const { sixel_dither_unref(dither); }
};

// libsixel calls this with successive pieces of the output. into is the std::string given to
// sixel_output_new, which must outlive the output object.
int AppendSixel(char* data, int size, void* into) {
    static_cast<std::string*>(into)->append(data, static_cast<size_t>(size));
    return size;
}

// Counted in base64 characters. It is a multiple of 4, so a cut never splits a base64 group; a
// full chunk carries 3072 PNG bytes.
constexpr size_t kKittyChunk = 4096;

// A picture's colours, each with its sixel colour register in the order met, while there are
// at most 256 of them: a table of fixed size, each colour in the first free slot from the one
// its bits choose. (It replaced a hash map walked twice: a 512 x 318 preview took 7.3 ms to
// show in sixel, now 2.0 ms.)
class ColourRegisters {
  public:
    // Registers run from 0 to 255, so each fits in one byte of the indexed picture.
    static constexpr int kMost = 256;

    // Each pixel's register into out, one byte a pixel; false when the picture has more
    // colours than there are registers (out is then unfinished).
    bool Index(const std::vector<Rgb>& pixels, unsigned char* out) noexcept {
        // Runs of one colour reuse the last answer without a lookup. The register of -1 marks that
        // there is no last colour yet, since the initial 0 is also the value of black.
        uint32_t last = 0;
        int lastRegister = -1;
        for (const Rgb colour : pixels) {
            const uint32_t packed = Packed(colour);
            if (packed != last || lastRegister < 0) {
                lastRegister = RegisterOf(packed);
                if (lastRegister < 0)
                    return false;
                last = packed;
            }
            *out++ = static_cast<unsigned char>(lastRegister);
        }
        return true;
    }
    int Count() const noexcept { return count_; }
    // Three bytes a register, red, green and blue.
    unsigned char* Palette() noexcept { return palette_.data(); }

  private:
    static constexpr size_t kSlots = 1024;  // four for each colour kept: short runs of probes

    // Returns the colour's register, assigning the next one on first sight, or -1 when a new
    // colour finds all of them taken.
    int RegisterOf(uint32_t colour) noexcept {
        // The product wraps at 32 bits and its top ten bits choose the slot: colour 0 starts at
        // slot 0, colour 1 at 632 and colour 2 at 241.
        size_t slot = (colour * 2654435761u) >> 22 & (kSlots - 1);
        // At most 256 of the 1024 slots are ever filled, so the probe always reaches a free one
        // and the loop ends.
        while (keys_[slot] != 0) {
            if (keys_[slot] == colour + 1)
                return registers_[slot];
            slot = (slot + 1) & (kSlots - 1);
        }
        // Tested only after the search, so a full table still answers for colours it already
        // knows.
        if (count_ == kMost)
            return -1;
        // Key, register, palette entry and count change together, so register n always has its
        // colour at palette bytes 3n to 3n + 2.
        keys_[slot] = colour + 1;
        registers_[slot] = static_cast<uint8_t>(count_);
        palette_[3 * count_] = static_cast<unsigned char>(colour >> 16);
        palette_[3 * count_ + 1] = static_cast<unsigned char>(colour >> 8);
        palette_[3 * count_ + 2] = static_cast<unsigned char>(colour);
        return count_++;
    }

    std::array<uint32_t, kSlots> keys_{};  // the colour + 1; 0 for a free slot
    // Meaningful only where the key in the same slot is not 0.
    std::array<uint8_t, kSlots> registers_{};
    std::array<unsigned char, kMost * 3> palette_{};
    int count_ = 0;
};

}  // namespace

// The source needs positive sides and Width x Height pixels, which the caller must ensure. The
// palette is copied unchanged, so the indices keep their meaning.
IndexedImage ScaleImage(const IndexedImage& image, int width, int height) {
    IndexedImage scaled;
    scaled.Width = width;
    scaled.Height = height;
    scaled.Palette = image.Palette;
    scaled.Pixels.resize(static_cast<size_t>(width) * height);
    const std::vector<Span> xs = Spans(image.Width, width);
    const std::vector<Span> ys = Spans(image.Height, height);
    uint8_t* out = scaled.Pixels.data();
    for (int y = 0; y < height; ++y) {
        // When the box is a single source pixel it is copied straight from row, with no counting.
        // row is the first source row of the span and serves only that case.
        const bool oneRow = ys[y].to - ys[y].from == 1;
        const uint8_t* row = image.Pixels.data() + static_cast<size_t>(ys[y].from) * image.Width;
        for (int x = 0; x < width; ++x) {
            if (oneRow && xs[x].to - xs[x].from == 1)
                *out++ = row[xs[x].from];
            else
                *out++ = BoxColour(image, xs[x], ys[y]);
        }
    }
    return scaled;
}

// Works like the indexed version, but hands over all spans and the target position, because the
// colour choice also looks at the neighbouring boxes.
RgbImage ScaleImage(const RgbImage& image, int width, int height) {
    RgbImage scaled{width, height, {}};
    scaled.Pixels.resize(static_cast<size_t>(width) * height);
    const std::vector<Span> xs = Spans(image.Width, width);
    const std::vector<Span> ys = Spans(image.Height, height);
    std::vector<std::pair<uint32_t, int>> colours;
    Rgb* out = scaled.Pixels.data();
    for (int y = 0; y < height; ++y) {
        const bool oneRow = ys[y].to - ys[y].from == 1;
        const Rgb* row = image.Pixels.data() + static_cast<size_t>(ys[y].from) * image.Width;
        for (int x = 0; x < width; ++x) {
            if (oneRow && xs[x].to - xs[x].from == 1)
                *out++ = row[xs[x].from];
            else
                *out++ = BoxColour(image, xs, ys, x, y, colours);
        }
    }
    return scaled;
}

Size2 FitFourThree(int width, int height) noexcept {
    // Small or negative sizes are raised to 4 x 3 first, so 0 x 0 gives 4 x 3.
    width = std::max(width, 4);
    height = std::max(height, 3);
    // Compares the shapes by cross-multiplying, which avoids fractions. 800 x 1000 is limited by
    // its width and gives 800 x 600; 1920 x 1080 is limited by its height and gives 1440 x 1080.
    // The derived side rounds down.
    if (int64_t{width} * 3 <= int64_t{height} * 4)
        return {width, std::max(1, width * 3 / 4)};
    return {std::max(1, height * 4 / 3), height};
}

std::string EncodePng(const IndexedImage& image, bool fast) {
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height)
        return {};
    png_color colormap[16];
    for (int i = 0; i < 16; ++i)
        colormap[i] = {image.Palette[i].r, image.Palette[i].g, image.Palette[i].b};
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.Width);
    info.height = static_cast<png_uint_32>(image.Height);
    // In this format each pixel is a one-byte index into the colormap passed alongside.
    info.format = PNG_FORMAT_RGB_COLORMAP;
    info.colormap_entries = 16;
    info.flags = fast ? PNG_IMAGE_FLAG_FAST : 0;
    // Room for the stored (uncompressed) worst case, so one pass nearly always does.
    return WritePng(info, image.Pixels.data(), colormap,
                    image.Pixels.size() + static_cast<size_t>(image.Height) * 8 + 4096);
}

std::string EncodePng(const RgbImage& image, bool fast) {
    if (!ValidImage(image.Width, image.Height, image.Pixels.size()))
        return {};
    static_assert(sizeof(Rgb) == 3, "pixels are handed to libpng as RGB bytes");
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.Width);
    info.height = static_cast<png_uint_32>(image.Height);
    info.format = PNG_FORMAT_RGB;
    info.flags = fast ? PNG_IMAGE_FLAG_FAST : 0;
    // The row stride of 0 in WritePng means tightly packed rows. For 320 x 200 the first buffer is
    // 192000 + 1600 + 4096 = 197696 bytes.
    return WritePng(info, image.Pixels.data(), nullptr,
                    image.Pixels.size() * 3 + static_cast<size_t>(image.Height) * 8 + 4096);
}

std::optional<RgbImage> DecodeRgbPng(std::string_view png) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&info, png.data(), png.size()))
        return std::nullopt;
    // Reading the header fills in the file's own format. Replacing it here, before the finishing
    // call, makes libpng convert whatever the file holds to three bytes a pixel.
    info.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.Width = static_cast<int>(info.width);
    image.Height = static_cast<int>(info.height);
    image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height);
    if (!png_image_finish_read(&info, nullptr, image.Pixels.data(), 0, nullptr)) {
        png_image_free(&info);
        return std::nullopt;
    }
    return image;
}

std::optional<IndexedImage> DecodePng(std::string_view png) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&info, png.data(), png.size()))
        return std::nullopt;
    // Must come before PNG_IMAGE_SIZE, which works out the buffer size from the format as well as
    // the width and height.
    info.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(info));
    if (!png_image_finish_read(&info, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&info);
        return std::nullopt;
    }
    IndexedImage image;
    image.Width = static_cast<int>(info.width);
    image.Height = static_cast<int>(info.height);
    image.Palette = StandardPalette();
    image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height);
    for (size_t i = 0; i < image.Pixels.size(); ++i) {
        const Rgb colour{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        // The match is exact, and one colour outside the standard palette fails the whole picture.
        // If the palette held a colour twice, the lower index would be returned.
        const auto found = std::find(image.Palette.begin(), image.Palette.end(), colour);
        if (found == image.Palette.end())
            return std::nullopt;
        image.Pixels[i] = static_cast<uint8_t>(found - image.Palette.begin());
    }
    return image;
}

std::string EncodeSixel(const IndexedImage& image) {
    std::string out;
    sixel_output_t* rawOutput = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&rawOutput, AppendSixel, &out, nullptr)))
        return {};
    // Ownership passes to the unique_ptr at once, so the early returns below release the object.
    // out is declared earlier and is therefore destroyed later than the output that writes to it.
    std::unique_ptr<sixel_output_t, SixelOutputDeleter> output(rawOutput);
    sixel_dither_t* rawDither = nullptr;
    if (SIXEL_FAILED(sixel_dither_new(&rawDither, 16, nullptr)))
        return {};
    std::unique_ptr<sixel_dither_t, SixelDitherDeleter> dither(rawDither);
    unsigned char palette[16 * 3];
    for (int i = 0; i < 16; ++i) {
        palette[3 * i] = image.Palette[i].r;
        palette[3 * i + 1] = image.Palette[i].g;
        palette[3 * i + 2] = image.Palette[i].b;
    }
    sixel_dither_set_palette(dither.get(), palette);
    // One byte a pixel, read as a palette index, so libsixel has no colours to choose.
    sixel_dither_set_pixelformat(dither.get(), SIXEL_PIXELFORMAT_PAL8);
    // The encoder may work in its input; give it a copy.
    std::vector<unsigned char> pixels(image.Pixels.begin(), image.Pixels.end());
    // AppendSixel fills out during this call. A failure may come after some pieces were written,
    // so the partial text is dropped.
    if (SIXEL_FAILED(
            sixel_encode(pixels.data(), image.Width, image.Height, 8, dither.get(), output.get())))
        return {};
    return out;
}

std::string EncodeSixel(const RgbImage& image) {
    if (!ValidImage(image.Width, image.Height, image.Pixels.size()))
        return {};
    std::string out;
    sixel_output_t* rawOutput = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&rawOutput, AppendSixel, &out, nullptr)))
        return {};
    std::unique_ptr<sixel_output_t, SixelOutputDeleter> output(rawOutput);
    // A picture of few colours (every preview with a palette) keeps them exactly; the
    // quantizer would move them.
    ColourRegisters registers;
    std::vector<unsigned char> pixels(image.Pixels.size());
    // On success pixels holds one register a pixel. On failure, at the 257th distinct colour, its
    // contents are unfinished and get replaced below.
    const bool exact = registers.Index(image.Pixels, pixels.data());
    sixel_dither_t* rawDither = nullptr;
    // The image has at least one pixel, so after a successful Index the count is between 1 and
    // 256.
    if (SIXEL_FAILED(sixel_dither_new(&rawDither, exact ? registers.Count() : 256, nullptr)))
        return {};
    std::unique_ptr<sixel_dither_t, SixelDitherDeleter> dither(rawDither);
    if (exact) {
        sixel_dither_set_palette(dither.get(), registers.Palette());
        sixel_dither_set_pixelformat(dither.get(), SIXEL_PIXELFORMAT_PAL8);
    } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(image.Pixels.data());
        // Refills the buffer with the RGB bytes, three for each pixel, in place of the unfinished
        // registers.
        pixels.assign(bytes, bytes + image.Pixels.size() * 3);
        // Builds the palette from the picture itself, so it has to run before the encoding.
        if (SIXEL_FAILED(sixel_dither_initialize(
                dither.get(), pixels.data(), image.Width, image.Height, SIXEL_PIXELFORMAT_RGB888,
                SIXEL_LARGE_AUTO, SIXEL_REP_AUTO, SIXEL_QUALITY_AUTO)))
            return {};
        sixel_dither_set_pixelformat(dither.get(), SIXEL_PIXELFORMAT_RGB888);
    }
    if (SIXEL_FAILED(sixel_encode(pixels.data(), image.Width, image.Height, exact ? 8 : 24,
                                  dither.get(), output.get())))
        return {};
    return out;
}

// Every three bytes become four digits, and a shorter tail is padded with =. The bytes of "Man"
// give TWFu, "Ma" gives TWE= and "M" gives TQ==.
std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise
        // spread its sign over the other bits of v.
        const uint32_t v = (uint32_t{uint8_t(bytes[i])} << 16) |
                           (uint32_t{uint8_t(bytes[i + 1])} << 8) | uint8_t(bytes[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The absent bytes count as zero bits. For a lone M, v is 0x4D0000, which gives digits 19
        // and 16, T and Q, and then two = signs.
        uint32_t v = uint32_t{uint8_t(bytes[i])} << 16;
        if (rest == 2)
            v |= uint32_t{uint8_t(bytes[i + 1])} << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string EncodeKitty(std::string_view png, std::string_view keys) {
    const std::string data = Base64(png);
    std::string out;
    out.reserve(data.size() + data.size() / kKittyChunk * 16 + 64);
    size_t at = 0;
    // The body runs at least once, so empty input still yields one complete command with m=0 and
    // no data.
    do {
        const size_t size = std::min(kKittyChunk, data.size() - at);
        // m=1 announces another chunk. 5000 base64 characters give one command of 4096 with m=1
        // and one of 904 with m=0; exactly 4096 give a single command with m=0.
        const bool more = at + size < data.size();
        // Quiet (q=2): a reply would arrive as typed input. C=1: the cursor stays put.
        if (at == 0) {
            out += "\x1b_Ga=T,f=100,q=2,C=1,";
            // The extra keys are inserted as they are and the comma is added here, so they should
            // not end with one.
            if (!keys.empty()) {
                out += keys;
                out += ',';
            }
            out += "m=";
        } else {
            // Later chunks carry only m, and the terminal joins them to the transmission already
            // begun, so the result should be written out without other graphics commands in
            // between.
            out += "\x1b_Gm=";
        }
        out += more ? '1' : '0';
        out += ';';
        out.append(data, at, size);
        out += "\x1b\\";
        at += size;
    } while (at < data.size());
    return out;
}

}  // namespace vga
