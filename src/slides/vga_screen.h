#pragma once

#include <cstdint>
#include <string_view>

#include "platform/vga/machine.h"

// The graphics screen of the slide display: 640 x 480 in 16 colours, driven the way a program
// drives a VGA, through the machine installed with vga::SetCurrentMachine. Without a machine
// there is no VGA and the operations do nothing.

struct FarPointer {
    uint16_t Segment = 0;
    uint16_t Offset = 0;
};

inline constexpr uint16_t kGreenOnBlack = 0x0200;
inline constexpr uint16_t kBlueOnBlack = 0x0100;

bool VgaPresent();
// 12h: graphics; 03h: colour text. Either clears the screen.
void SetVideoMode(uint8_t mode);
// Only the low four bits count.
void SetDrawColor(uint8_t colour);
void BeginPlot();
void EndPlot();
// Between BeginPlot and EndPlot; a pixel off the screen is dropped.
void PutPixel(int column, int row);

// Between BeginPlot and EndPlot, draw(plot) calls plot(column, row) for each pixel: the
// adapter ends as after PutPixel for each, in that order, without a call each. draw draws
// nothing else.
template <typename Draw>
void PlotPixels(Draw&& draw) {
    vga::Machine* m = vga::CurrentMachine();
    if (m == nullptr)
        return;
    m->WriteMaskedEach(0, [&](auto&& write) {
        draw([&](int column, int row) {
            if (column < 0 || column >= vga::kScreenWidth || row < 0 || row >= vga::kScreenHeight)
                return;  // dropped, as PutPixel drops it
            write(static_cast<uint16_t>(row * vga::kBytesPerLine + (column >> 3)),
                  static_cast<uint8_t>(0x80 >> (column & 7)));
        });
    });
}

FarPointer GetRomFont();
// text: CP437; colours: foreground in the high byte, background in the low byte. Cells are
// painted whole; those beyond column 79 or row 29 are dropped. Leaves the foreground as the
// drawing colour.
void DrawGraphText(int row, int column, uint16_t colours, FarPointer font, std::string_view text);
// A double-line box over rows top to bottom and columns left to right - 1, green on black.
void DrawDoubleFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, FarPointer font);
// A full-colour picture of any size shown beside the text drawn on the graphics screen, never
// under it; the next mode set takes it away.
void SetPicture(vga::RgbImage picture);
// Gives the system its idle call, then tells whether a key waits; the key stays queued.
bool KeyWaiting();
