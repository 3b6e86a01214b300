/*
 * Draws pixels, text and frames in 16-colour graphics by programming the graphics controller of
 * the current machine, and asks its BIOS for the mode, the font and waiting keys. Without a
 * machine, drawing does nothing and queries give an empty or false answer. PutPixel needs
 * SetDrawColor and BeginPlot before it and EndPlot after the last pixel. Text sets the registers
 * it needs and leaves its foreground as the drawing colour.
 */
#include "slides/vga_screen.h"

#include <algorithm>
#include <string>

#include "platform/vga/machine.h"

namespace {

constexpr uint16_t kGraphicsSegment = 0xA000;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kKeyboardHead = 0x001A;
constexpr uint16_t kKeyboardTail = 0x001C;
constexpr uint16_t kGcIndex = 0x3CE;
constexpr uint16_t kGcData = 0x3CF;
constexpr uint8_t kSetReset = 0;
constexpr uint8_t kEnableSetReset = 1;
constexpr uint8_t kGraphicsMode = 5;
constexpr uint8_t kBitMask = 8;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 30;
constexpr int kCellBytes = 16 * vga::kBytesPerLine;

void SetRegister(vga::Machine& m, uint8_t index, uint8_t value) noexcept {
    m.Out(kGcIndex, index);
    m.Out(kGcData, value);
}

uint16_t ReadWord(vga::Machine& m, uint16_t segment, uint16_t offset) noexcept {
    return static_cast<uint16_t>(m.ReadMem(segment, offset) |
                                 (m.ReadMem(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

}  // namespace

bool VgaPresent() {
    vga::Machine* m = vga::CurrentMachine();
    if (m == nullptr)
        return false;
    vga::Registers regs;
    regs.ax = 0x1200;  // video refresh control: enable
    regs.bx = 0x0036;
    m->Int10(regs);
    // AL goes in as 0 and comes back as 0x12 where the BIOS knows the call.
    return regs.al() == 0x12;
}

void SetVideoMode(uint8_t mode) {
    if (vga::Machine* m = vga::CurrentMachine()) {
        vga::Registers regs;
        regs.ax = mode;
        m->Int10(regs);
    }
}

void SetDrawColor(uint8_t colour) {
    if (vga::Machine* m = vga::CurrentMachine())
        SetRegister(*m, kSetReset, colour);
}

void BeginPlot() {
    // From here all planes take the set/reset colour and ignore the byte the processor writes.
    if (vga::Machine* m = vga::CurrentMachine())
        SetRegister(*m, kEnableSetReset, 0xFF);
}

void EndPlot() {
    if (vga::Machine* m = vga::CurrentMachine()) {
        SetRegister(*m, kEnableSetReset, 0x00);
        // PutPixel leaves the mask on a single pixel; later writes need all eight.
        SetRegister(*m, kBitMask, 0xFF);
    }
}

void PutPixel(int column, int row) {
    if (column < 0 || column >= vga::kScreenWidth || row < 0 || row >= vga::kScreenHeight)
        return;
    vga::Machine* m = vga::CurrentMachine();
    if (m == nullptr)
        return;
    const auto offset = static_cast<uint16_t>(row * vga::kBytesPerLine + column / 8);
    // Column 10 of row 2 is byte 2 * 80 + 1 = 161 with mask 0x80 >> 2 = 0x20. The seven masked-out
    // pixels are written back from the latches, so without the read below they would take stale
    // data.
    SetRegister(*m, kBitMask, static_cast<uint8_t>(0x80 >> (column % 8)));
    m->ReadMem(kGraphicsSegment, offset);  // loads the latches
    m->WriteMem(kGraphicsSegment, offset, 0);
}

FarPointer GetRomFont() {
    vga::Machine* m = vga::CurrentMachine();
    if (m == nullptr)
        return {};
    vga::Registers regs;
    regs.ax = 0x1130;
    regs.bx = 0x0600;  // the 8 x 16 font
    m->Int10(regs);
    return {regs.es, regs.bp};
}

void DrawGraphText(int row, int column, uint16_t colours, FarPointer font, std::string_view text) {
    vga::Machine* m = vga::CurrentMachine();
    if (m == nullptr)
        return;
    SetRegister(*m, kBitMask, 0xFF);
    // Write mode 3: each 1 bit of a written byte gives a pixel in the set/reset colour, each 0 bit
    // one from the latches. A glyph byte thus paints foreground and background in one write.
    SetRegister(*m, kGraphicsMode, 0x03);
    // Eight background pixels into the latches, from a byte beyond the visible screen.
    SetRegister(*m, kSetReset, static_cast<uint8_t>(colours));
    m->WriteMem(kGraphicsSegment, 0xFFFF, 0xFF);
    m->ReadMem(kGraphicsSegment, 0xFFFF);
    SetRegister(*m, kSetReset, static_cast<uint8_t>(colours >> 8));
    if (row >= 0 && row < kTextRows) {
        for (size_t i = 0; i < text.size(); ++i) {
            // Text is clipped by character: from column 78 only two are drawn, from column -2 the
            // first two are skipped.
            const int cell = column + static_cast<int>(i);
            if (cell < 0)
                continue;
            if (cell >= kTextColumns)
                break;
            const int offset = row * kCellBytes + cell;
            // The cast keeps codes above 127, such as the frame characters, from becoming negative
            // indexes: 0xCD starts at 205 * 16 = 3280.
            const auto glyph =
                static_cast<uint16_t>(font.Offset + static_cast<uint8_t>(text[i]) * 16);
            for (int k = 0; k < 16; ++k) {
                const uint8_t bits = m->ReadMem(font.Segment, static_cast<uint16_t>(glyph + k));
                m->WriteMem(kGraphicsSegment,
                            static_cast<uint16_t>(offset + k * vga::kBytesPerLine), bits);
            }
        }
    }
    // PutPixel relies on write mode 0; in mode 3 its zero byte would change no pixel.
    SetRegister(*m, kGraphicsMode, 0x00);
    m->NoteGraphicsText(row, column, static_cast<uint8_t>(colours >> 8),
                        static_cast<uint8_t>(colours), text);
}

// The right edge is exclusive: left 10 and right 70 give 58 bars between corners in columns 10 and
// 69.
void DrawDoubleFrame(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, FarPointer font) {
    const int inner = std::max(0, right - left - 2);
    const std::string horizontal(static_cast<size_t>(inner), '\xCD');
    DrawGraphText(top, left, kGreenOnBlack, font, "\xC9" + horizontal + "\xBB");
    DrawGraphText(bottom, left, kGreenOnBlack, font, "\xC8" + horizontal + "\xBC");
    for (int row = top + 1; row < bottom; ++row) {
        DrawGraphText(row, left, kGreenOnBlack, font, "\xBA");
        DrawGraphText(row, right - 1, kGreenOnBlack, font, "\xBA");
    }
}

void SetPicture(vga::RgbImage picture) {
    if (vga::Machine* m = vga::CurrentMachine())
        m->SetPicture(std::move(picture));
}

bool KeyWaiting() {
    vga::Machine* m = vga::CurrentMachine();
    if (m == nullptr)
        return false;
    m->Int28();
    // Interrupts are off so that a key arriving between the two reads cannot move the pointers.
    // Equal pointers mean an empty buffer; the key itself stays in it for the caller.
    m->Cli();
    const uint16_t head = ReadWord(*m, kBiosDataSegment, kKeyboardHead);
    const uint16_t tail = ReadWord(*m, kBiosDataSegment, kKeyboardTail);
    m->Sti();
    return head != tail;
}
