#pragma once

#include <string>
#include <vector>

#include "platform/vga/fake_driver.h"
#include "platform/vga/machine.h"
#include "slides/slide.h"
#include "slides/vga_screen.h"

namespace slides_test {

struct Lit {
    int column, row, colour;
    friend bool operator==(const Lit&, const Lit&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Lit& lit) {
    return out << "(" << lit.column << "," << lit.row << ":" << lit.colour << ")";
}

// The pixels that are not black, row by row.
inline std::vector<Lit> LitPixels(const vga::Machine& machine) {
    std::vector<Lit> lit;
    const vga::IndexedImage frame = machine.Frame();
    for (int row = 0; row < frame.Height; ++row)
        for (int column = 0; column < frame.Width; ++column)
            if (const int colour = frame.At(column, row))
                lit.push_back({column, row, colour});
    return lit;
}

// Every plane byte outside the visible screen, except the latch bytes at FFFFh, is untouched.
inline bool NothingBeyondTheScreen(const vga::Machine& machine) {
    for (int offset = vga::kVisibleBytes; offset < 0xFFFF; ++offset)
        if (machine.PlaneWord(static_cast<uint16_t>(offset)) != 0)
            return false;
    return true;
}

// A machine installed for the test, with a terminal and a presenter that records.
struct Screen {
    explicit Screen(bool presenter = true, std::string fontPath = {})
        : machine(&driver, presenter ? vga_test::Recording(log) : vga::PresenterFactory(),
                  Options(std::move(fontPath))),
          scope(machine) {}

    static vga::Machine::Options Options(std::string fontPath) {
        vga::Machine::Options options = vga_test::QuickOptions();
        if (!fontPath.empty())
            options.FontPath = std::move(fontPath);
        return options;
    }

    vga_test::FakeDriver driver;
    vga_test::PresenterLog log;
    vga::Machine machine;
    vga::MachineScope scope;
};

// Slide files built record by record.
class SlideBuilder {
  public:
    explicit SlideBuilder(uint8_t level = 2) {
        bytes_ = std::string("AutoCAD Slide\r\n\x1a\0\x56", 18);
        bytes_ += static_cast<char>(level);
        Word(1279).Word(940);       // high X and Y dot
        Word(0xB0E3).Word(0x0001);  // aspect ratio 1.333 (times 10^7, low word first)
        Word(0).Word(0x1234);       // hardware fill, byte order test
    }
    SlideBuilder& Header(int offset, uint8_t value) {
        bytes_[static_cast<size_t>(offset)] = static_cast<char>(value);
        return *this;
    }
    SlideBuilder& Vector(int x1, int y1, int x2, int y2) {
        return Word(x1).Word(y1).Word(x2).Word(y2);
    }
    SlideBuilder& OffsetVector(int dx1, int dy1, int dx2, int dy2) {
        return Byte(dx1).Byte(0xFB).Byte(dy1).Byte(dx2).Byte(dy2);
    }
    SlideBuilder& CommonEndpoint(int dx, int dy) { return Byte(dx).Byte(0xFE).Byte(dy); }
    SlideBuilder& Fill(int x, int y) { return Byte(0).Byte(0xFD).Word(x).Word(y); }
    SlideBuilder& Colour(int colour) { return Byte(colour).Byte(0xFF); }
    SlideBuilder& End() { return Byte(0).Byte(0xFC); }
    SlideBuilder& Byte(int value) {
        bytes_ += static_cast<char>(value);
        return *this;
    }
    SlideBuilder& Word(int value) { return Byte(value & 0xFF).Byte((value >> 8) & 0xFF); }
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Slide coordinates of a screen pixel (even values, so they land exactly on it).
constexpr int SlideX(int column) {
    return 2 * column;
}
constexpr int SlideY(int row) {
    return 940 - 2 * row;
}

}  // namespace slides_test
