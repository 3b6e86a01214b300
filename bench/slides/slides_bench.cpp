// What a slide costs through the emulated adapter, beside the same pixels set in a plain byte
// array, and what showing the frame costs in each encoding.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga/encoders.h"
#include "platform/vga/machine.h"
#include "slides/slide.h"
#include "slides/vga_screen.h"

namespace {

// Vectors in BigSlide and the item count of both slide benchmarks, so that their rates per vector
// compare. The colour and end records are not counted.
constexpr int kVectors = 100000;

// Appends the low byte first, as w in PlainScreen::Draw reads it back: 940 is 0x03AC and goes out
// as AC 03. The largest x written is 1279, 0x04FF, so the second byte of a vector stays below 0x80
// and cannot be taken for a record kind.
void Put16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// 100,000 vectors up to about 100 pixels long over the slide area, with colour changes and
// every record kind, the same each run.
const std::string& BigSlide() {
    static const std::string slide = [] {
        // The length is given because the text holds a zero byte, at which a plain C string would
        // end. These 19 bytes and the 12 zeros after them make the 31 at which Draw starts
        // reading.
        std::string s("AutoCAD Slide\r\n\x1a\0\x56\x02", 19);
        s.append(12, '\0');
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each platform.
            // The low eight bits are dropped because in such a generator they repeat after short
            // cycles.
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
        };
        for (int i = 0; i < kVectors; ++i) {
            // Each thousand vectors begin with a colour record. The colours run from 1 to 15 and
            // round again, i = 14000 giving 15 and i = 15000 giving 1, so colour 0 does not come
            // up.
            if (i % 1000 == 0) {
                s += static_cast<char>(1 + i / 1000 % 15);
                s += '\xFF';
            }
            switch (i % 4) {
                case 0:
                case 1: {
                    const int x = next(1280), y = next(941);
                    Put16(s, x);
                    Put16(s, y);
                    // The end lies at most 200 units from the start in each direction, then is
                    // clamped to the slide area. Halved to screen pixels that is the length of
                    // about 100.
                    Put16(s, std::clamp(x + next(401) - 200, 0, 1279));
                    Put16(s, std::clamp(y + next(401) - 200, 0, 940));
                    break;
                }
                case 2:
                    // next(255) - 127 runs from -127 to 127 and so fits a signed byte. The kind
                    // stands second in a record, hence one offset before it and three after.
                    s += static_cast<char>(next(255) - 127);
                    s += '\xFB';
                    for (int k = 0; k < 3; ++k)
                        s += static_cast<char>(next(255) - 127);
                    break;
                default:
                    s += static_cast<char>(next(255) - 127);
                    s += '\xFE';
                    s += static_cast<char>(next(255) - 127);
                    break;
            }
        }
        // A record of kind 0xFC ends the slide: no branch of PlainScreen::Draw takes it, so the
        // walk stops there.
        s += '\0';
        s += '\xFC';
        return s;
    }();
    return slide;
}

vga::Machine::Options Quiet() {
    vga::Machine::Options options;
    options.IdleSleep = std::chrono::milliseconds(0);
    return options;
}

// The same decoding, mapping and line algorithm, plotting straight into a byte a pixel.
struct PlainScreen {
    std::array<uint8_t, 640 * 480> pixels{};
    uint8_t colour = 2;
    int64_t plotted = 0;

    // Points off the screen are counted too, before the bounds test, so plotted tells the work of
    // the line algorithm and not the pixels changed.
    void Plot(int c, int r) {
        ++plotted;
        if (c >= 0 && c < 640 && r >= 0 && r < 480)
            pixels[static_cast<size_t>(r) * 640 + c] = colour;
    }
    void Line(int x1, int y1, int x2, int y2) {
        // Halves the slide's coordinates and turns y over, since rows count downwards: y = 940
        // gives 235 + (-470 >> 1) = 0 and y = 0 gives 235 + 235 = 470.
        int c1 = x1 >> 1, r1 = 235 + ((470 - y1) >> 1), c2 = x2 >> 1, r2 = 235 + ((470 - y2) >> 1);
        // With the upper end first the row can only grow, and just the column needs a signed step.
        if (r1 > r2)
            std::swap(c1, c2), std::swap(r1, r2);
        int dx = c2 - c1, step = 1;
        const int dy = r2 - r1;
        if (dx <= 0)
            step = -1, dx = -dx;
        Plot(c1, r1);
        // A flat line moves one column a turn, and e tells when the row must follow. For dx = 4
        // and dy = 1, e starts at -2, becomes 0 and then lets the row step at the second column,
        // falling to -6.
        if (dx > dy) {
            for (int i = 0, e = 2 * dy - dx; i < dx; ++i) {
                if (e >= 0)
                    ++r1, e += 2 * dy - 2 * dx;
                else
                    e += 2 * dy;
                c1 += step;
                Plot(c1, r1);
            }
        } else {
            // A steep or exactly diagonal line moves one row a turn, with the parts of dx and dy
            // exchanged. When both ends fall on one pixel the loop does not run and the Plot above
            // is the whole line.
            for (int i = 0, e = 2 * dx - dy; i < dy; ++i) {
                if (e >= 0)
                    c1 += step, e += 2 * dx - 2 * dy;
                else
                    e += 2 * dx;
                ++r1;
                Plot(c1, r1);
            }
        }
    }
    void Draw(std::string_view s) {
        // The bytes go through uint8_t before they are joined, because a signed char of 0x80 or
        // more would spread its sign over the high byte.
        auto u8 = [&s](size_t i) { return static_cast<uint8_t>(s[i]); };
        auto w = [&](size_t i) { return static_cast<int16_t>(u8(i) | (u8(i + 1) << 8)); };
        auto o = [&s](size_t i) { return static_cast<int8_t>(s[i]); };
        int16_t lx = 0, ly = 0;
        // The second byte of a record tells its kind and so its length. Each branch also asks
        // whether the whole record is there; one cut off by the end of the data falls through to
        // the break.
        for (size_t at = 31; at + 2 <= s.size();) {
            const uint8_t kind = u8(at + 1);
            if (kind <= 0x7F && at + 8 <= s.size()) {
                // The start of the vector, not its end, becomes the point from which the next
                // short record is measured.
                lx = w(at), ly = w(at + 2);
                Line(lx, ly, w(at + 4), w(at + 6));
                at += 8;
            } else if (kind == 0xFB && at + 5 <= s.size()) {
                // Both ends are offsets from the same last point, so lx and ly may change only
                // after the line is drawn. With a last point of 100,100 and offsets 5,0 and 9,3
                // the line runs from 105,100 to 109,103, and 105,100 is kept.
                const int16_t fx = int16_t(lx + o(at)), fy = int16_t(ly + o(at + 2));
                Line(fx, fy, int16_t(lx + o(at + 3)), int16_t(ly + o(at + 4)));
                lx = fx, ly = fy;
                at += 5;
            } else if (kind == 0xFE && at + 3 <= s.size()) {
                // Here the line starts at the last point itself and one pair of offsets gives its
                // end, which becomes the new last point.
                const int16_t tx = int16_t(lx + o(at)), ty = int16_t(ly + o(at + 2));
                Line(lx, ly, tx, ty);
                lx = tx, ly = ty;
                at += 3;
            } else if (kind == 0xFF) {
                colour = u8(at) & 0x0F;
                at += 2;
            } else if (kind == 0xFD && at + 6 <= s.size()) {
                // Stepped over without drawing, so that the record behind it is still read from
                // its own start. BigSlide writes none of this kind.
                at += 6;
            } else {
                break;
            }
        }
    }
};

// The drawing functions are given no machine, so the scope must stand before the first of them is
// called. Mode and colour are set within the loop: they count in the time and give each pass the
// same start.
void BM_SlideThroughTheAdapter(benchmark::State& state) {
    const std::string& slide = BigSlide();
    vga::Machine machine(nullptr, nullptr, Quiet());
    vga::MachineScope scope(machine);
    for (auto _ : state) {
        SetVideoMode(0x12);
        SetDrawColor(2);
        DrawSlideRecords(slide);
        benchmark::DoNotOptimize(machine.PlaneByte(0, 100));
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_SlideThroughTheAdapter)->Unit(benchmark::kMillisecond);

void BM_SlideIntoAByteArray(benchmark::State& state) {
    const std::string& slide = BigSlide();
    PlainScreen screen;
    for (auto _ : state) {
        // Cleared in each pass, so that the pixels counter reports one drawing of the slide
        // whatever the number of iterations.
        screen.pixels.fill(0);
        screen.colour = 2;
        screen.plotted = 0;
        screen.Draw(slide);
        benchmark::DoNotOptimize(screen.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
    state.counters["pixels"] = static_cast<double>(screen.plotted);
}
BENCHMARK(BM_SlideIntoAByteArray)->Unit(benchmark::kMillisecond);

// The picture shared by the encoder and scaling benchmarks, drawn at the first call and kept, so
// that their times compare. Four successive vectors take 8 + 8 + 5 + 3 = 24 bytes, six each on
// average, which gives the 1000 * 6 beyond the header of 31.
const vga::IndexedImage& DrawnFrame() {
    static const vga::IndexedImage frame = [] {
        vga::Machine machine(nullptr, nullptr, Quiet());
        vga::MachineScope scope(machine);
        SetVideoMode(0x12);
        SetDrawColor(2);
        // A typical slide: the first thousand vectors.
        DrawSlideRecords(std::string_view(BigSlide()).substr(0, 31 + 1000 * 6));
        return machine.Frame();
    }();
    return frame;
}

void BM_FrameFromPlanes(benchmark::State& state) {
    vga::Machine machine(nullptr, nullptr, Quiet());
    for (auto _ : state)
        benchmark::DoNotOptimize(machine.Frame());
}
BENCHMARK(BM_FrameFromPlanes)->Unit(benchmark::kMillisecond);

// The benchmark's argument chooses the encoder's fast flag, 0 for off and 1 for on. The bytes
// counter sets the size of the result beside the time, as the two are traded against each other.
void BM_EncodePng(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    size_t size = 0;
    for (auto _ : state)
        size = vga::EncodePng(DrawnFrame(), fast).size();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodeSixel(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state)
        size = vga::EncodeSixel(DrawnFrame()).size();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeSixel)->Unit(benchmark::kMillisecond);

// Times scaling and encoding together; 1000 x 750 keeps the 4:3 shape of the 640 x 480 frame.
void BM_ScaleAndEncodeSixel1000(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state)
        size = vga::EncodeSixel(vga::ScaleImage(DrawnFrame(), 1000, 750)).size();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ScaleAndEncodeSixel1000)->Unit(benchmark::kMillisecond);

void BM_ShrinkTo512(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vga::ScaleImage(DrawnFrame(), 512, 384));
}
BENCHMARK(BM_ShrinkTo512)->Unit(benchmark::kMillisecond);

// The whole chain in one time: enlarging, the PNG with its fast flag set, and the wrapping for the
// terminal. The counter gives the size after wrapping.
void BM_KittyOfAScaledPng(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state)
        size = vga::EncodeKitty(vga::EncodePng(vga::ScaleImage(DrawnFrame(), 1418, 1064), true))
                   .size();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_KittyOfAScaledPng)->Unit(benchmark::kMillisecond);

}  // namespace
