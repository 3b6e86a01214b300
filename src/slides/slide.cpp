/*
 * Finds, checks and plays AutoCAD slides as lines on the VGA screen. The bytes come through a
 * replaceable reader, the header is compared with a fixed identification, and the records are then
 * walked in order, carrying the last point and the drawing colour from one to the next. The
 * drawing functions need graphics mode to be set beforehand; RenderSlidePng does that on its own
 * machine.
 */
#include "slides/slide.h"

#include <fstream>

#include "platform/vga/encoders.h"
#include "platform/vga/machine.h"
#include "slides/vga_screen.h"

namespace {

// The explicit length keeps the zero byte and what follows it; built from the literal alone, the
// view would end at the zero.
constexpr std::string_view kSlideId{"AutoCAD Slide\r\n\x1a\0\x56\x02", kSlideIdSize};
constexpr size_t kAvailableNameLimit = 64;
constexpr size_t kFullPathLimit = 255;
constexpr uint8_t kStartColour = 2;

SlideFileReader& Reader() {
    static SlideFileReader reader = ReadHostFile;
    return reader;
}

// A cursor over the slide's bytes, with indexes counted from the current record. The accessors
// check no bounds, so Has must confirm the record's length first.
class RecordReader {
  public:
    explicit RecordReader(std::string_view data) : data_(data) {}

    // Adding rather than subtracting keeps this right when at_ is past the end, as after seeking
    // over the header of a slide cut short.
    bool Has(size_t bytes) const noexcept { return at_ + bytes <= data_.size(); }
    uint8_t Byte(size_t i) const noexcept { return static_cast<uint8_t>(data_[at_ + i]); }
    int8_t Offset(size_t i) const noexcept { return static_cast<int8_t>(data_[at_ + i]); }
    int16_t Word(size_t i) const noexcept {
        return static_cast<int16_t>(Byte(i) | (Byte(i + 1) << 8));
    }
    void Skip(size_t bytes) noexcept { at_ += bytes; }
    void Seek(size_t at) noexcept { at_ = at; }

  private:
    std::string_view data_;
    size_t at_ = 0;
};

// Wraps as 16-bit arithmetic does: 32767 + 1 gives -32768.
int16_t Add16(int16_t a, int offset) noexcept {
    return static_cast<int16_t>(a + offset);
}

int FloorHalf(int v) noexcept {
    return v >> 1;
}  // arithmetic shift: rounds towards -inf

}  // namespace

void SetSlideFileReader(SlideFileReader reader) {
    Reader() = reader ? std::move(reader) : SlideFileReader(ReadHostFile);
}

std::optional<std::string> ReadHostFile(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary | std::ios::in);
    if (!in)
        return std::nullopt;
    std::string data;
    char buffer[65536];
    while (data.size() < maxBytes) {
        const size_t want = std::min(sizeof buffer, maxBytes - data.size());
        in.read(buffer, static_cast<std::streamsize>(want));
        data.append(buffer, static_cast<size_t>(in.gcount()));
        // A short last read sets the fail bit along with the end bit, so only the bad bit counts
        // as an error and the bytes already read are kept.
        if (in.bad())
            return std::nullopt;
        if (in.eof())
            break;
    }
    return data;
}

// Nothing looks for the dot: "A.DWG" becomes "A.sld", and a path of fewer than three characters
// becomes just "sld".
std::string SlideFileName(std::string_view fullPath) {
    const size_t keep = fullPath.size() >= 3 ? fullPath.size() - 3 : 0;
    std::string name(fullPath.substr(0, keep));
    name += "sld";
    return name;
}

bool IsSlideHeader(std::string_view bytes) noexcept {
    return bytes.substr(0, kSlideIdSize) == kSlideId;
}

bool SlideAvailable(const std::string& fullPath) {
    if (!VgaPresent())
        return false;
    // A longer path would name the slide of a cut path: some other file, if any.
    if (fullPath.size() > kAvailableNameLimit)
        return false;
    const std::optional<std::string> start = Reader()(SlideFileName(fullPath), kSlideIdSize);
    return start && IsSlideHeader(*start);
}

bool DrawSlide(const std::string& fullPath) {
    const std::string name = SlideFileName(std::string_view(fullPath).substr(0, kFullPathLimit));
    // Asking for one byte over the limit lets an oversized file be told from one that fits
    // exactly.
    const std::optional<std::string> slide = Reader()(name, kMaxSlideSize + 1);
    if (!slide || slide->size() > kMaxSlideSize || !IsSlideHeader(*slide))
        return false;
    DrawSlideRecords(*slide);
    return true;
}

void DrawSlideRecords(std::string_view slide) {
    RecordReader record(slide);
    record.Seek(kSlideHeaderSize);
    int16_t lastX = 0, lastY = 0;
    while (record.Has(2)) {
        // The second byte tells the kinds apart. Up to 7Fh it is also the high byte of a full
        // line's first x, which is therefore never negative.
        const uint8_t kind = record.Byte(1);
        if (kind <= 0x7F) {
            if (!record.Has(8))
                return;
            const int16_t x1 = record.Word(0), y1 = record.Word(2);
            lastX = x1, lastY = y1;
            DrawSlideLine(x1, y1, record.Word(4), record.Word(6));
            record.Skip(8);
        } else if (kind == 0xFB) {
            if (!record.Has(5))
                return;
            // Both ends are offsets from the last point, and the kind byte at index 1 splits the
            // first pair. From (100, 50), offsets 5, -3, 10, 0 draw (105, 47) to (110, 50); the
            // first end, not the second, becomes the last point.
            const int16_t x1 = Add16(lastX, record.Offset(0)), y1 = Add16(lastY, record.Offset(2));
            const int16_t x2 = Add16(lastX, record.Offset(3)), y2 = Add16(lastY, record.Offset(4));
            lastX = x1, lastY = y1;
            DrawSlideLine(x1, y1, x2, y2);
            record.Skip(5);
        } else if (kind == 0xFD) {
            if (!record.Has(6))
                return;
            // This kind draws nothing and leaves the last point alone, but its full length must be
            // passed to stay in step with the records.
            record.Skip(6);
        } else if (kind == 0xFE) {
            if (!record.Has(3))
                return;
            const int16_t x2 = Add16(lastX, record.Offset(0)), y2 = Add16(lastY, record.Offset(2));
            DrawSlideLine(lastX, lastY, x2, y2);
            // The far end becomes the last point, so successive records of this kind draw a
            // connected path.
            lastX = x2, lastY = y2;
            record.Skip(3);
        } else if (kind == 0xFF) {
            SetDrawColor(record.Byte(0));
            record.Skip(2);
        } else {
            return;  // the end record (FCh), or a kind the format does not have
        }
    }
}

// Halves both axes and flips y, so y 0 lands on row 470 and y 470 on row 235. Rounding down gives
// each row exactly two y values: 471 gives 235 - 1 = 234, where rounding towards zero would give
// 235 a third time.
ScreenPoint MapSlidePoint(int x, int y) noexcept {
    return {FloorHalf(x), 235 + FloorHalf(470 - y)};
}

void DrawSlideLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ScreenPoint a = MapSlidePoint(x1, y1);
    ScreenPoint b = MapSlidePoint(x2, y2);
    // With the upper end first, rows only ever increase, and step alone carries the left or right
    // direction.
    if (a.Row > b.Row)
        std::swap(a, b);
    int dx = b.Column - a.Column;
    const int dy = b.Row - a.Row;
    int step = 1;
    if (dx <= 0) {
        step = -1;
        dx = -dx;
    }
    BeginPlot();
    PlotPixels([&](auto&& plot) {
        int column = a.Column, row = a.Row;
        plot(column, row);
        if (dx > dy) {
            // The sign of e decides when the shorter axis moves, using integers only. From (0, 0)
            // to (4, 2), e starts at 0 and runs -4, 0, -4, 0, plotting (1, 1), (2, 1), (3, 2) and
            // (4, 2) after the first point.
            int e = 2 * dy - dx;
            for (int i = 0; i < dx; ++i) {
                if (e >= 0) {
                    ++row;
                    e += 2 * dy - 2 * dx;
                } else {
                    e += 2 * dy;
                }
                column += step;
                plot(column, row);
            }
        } else {
            int e = 2 * dx - dy;
            for (int i = 0; i < dy; ++i) {
                if (e >= 0) {
                    column += step;
                    e += 2 * dx - 2 * dy;
                } else {
                    e += 2 * dx;
                }
                ++row;
                plot(column, row);
            }
        }
    });
    EndPlot();
}

std::optional<std::string> RenderSlidePng(std::string_view slide) {
    if (!IsSlideHeader(slide))
        return std::nullopt;
    vga::Machine::Options options;
    options.IdleSleep = std::chrono::milliseconds(0);
    options.FontPath.clear();  // no text is drawn
    vga::Machine machine(nullptr, nullptr, options);
    // The drawing functions act on the current machine, so the scope must be in place before the
    // mode is set and last until the frame is read.
    vga::MachineScope scope(machine);
    SetVideoMode(vga::kModeGraphics);
    SetDrawColor(kStartColour);
    DrawSlideRecords(slide);
    std::string png = vga::EncodePng(machine.Frame());
    if (png.empty())
        return std::nullopt;
    return png;
}
