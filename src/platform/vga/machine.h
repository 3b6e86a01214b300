#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vga/graphics_text.h"
#include "platform/vga/image.h"

class TDriver;

namespace vga {

class Presenter;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kBytesPerLine = kScreenWidth / 8;
inline constexpr int kVisibleBytes = kBytesPerLine * kScreenHeight;  // of each plane

inline constexpr uint8_t kModeText = 0x03;
inline constexpr uint8_t kModeGraphics = 0x12;

// Where the 8 x 16 font lives in the adapter's ROM.
inline constexpr uint16_t kFontSegment = 0xC000;
inline constexpr uint16_t kFontOffset = 0x1000;

// The processor registers a BIOS call reads and answers in.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, es = 0;

    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    void SetAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void SetAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void SetBh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    void SetDl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
};

// Picks the presenter the first time a graphics screen is asked for; nullptr means none can
// be shown.
using PresenterFactory = std::function<std::unique_ptr<Presenter>()>;

// The PC as far as the slide display touches it: a VGA adapter (write path, latches, Graphics
// Controller, sequencer map mask), its BIOS, the colour text memory, the BIOS keyboard buffer
// words and DOS's idle call. Graphics frames reach the user through a presenter, at idle time.
class Machine {
  public:
    struct Options {
        std::string FontPath = "/usr/share/consolefonts/default8x16.psf.gz";
        // How long an idle call with nothing to show sleeps, so that a key wait does not spin.
        std::chrono::milliseconds IdleSleep{10};
    };

    // driver: may be null (no keyboard); must outlive the machine.
    Machine(TDriver* driver, PresenterFactory factory, Options options);
    Machine(TDriver* driver, PresenterFactory factory);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Back as it was made (the text mode, its memory cleared, the adapter's registers and
    // latches at their start, the picture and the noted text gone), keeping the font and the
    // presenter: one machine for many runs that must each start alike.
    void Reset();

    void Out(uint16_t port, uint8_t value) noexcept;
    uint8_t In(uint16_t port) noexcept;
    uint8_t ReadMem(uint16_t segment, uint16_t offset) noexcept;
    void WriteMem(uint16_t segment, uint16_t offset, uint8_t value) noexcept;

    // What the Graphics Controller makes of a written value, the bit mask aside: data combined
    // with the latches by the function, where the bit mask and MaskAnd let it through.
    struct WriteRule {
        uint32_t Data;
        uint32_t MaskAnd;
        uint8_t Function;  // 0 replace, 1 AND, 2 OR, 3 XOR
    };

    // A program's pixel loop without a call a pixel: draw(write) calls write(offset, mask) for
    // each pixel, which is the bit mask register set to mask, a read of the graphics byte at
    // offset (loading the latches) and a write of value there. draw reaches the machine no
    // other way. The registers and latches end as the last write left them.
    template <typename Draw>
    void WriteMaskedEach(uint8_t value, Draw&& draw) noexcept {
        // Locals, not members: a store into the planes cannot then be taken for a change of
        // the rule, so the loop keeps it in registers.
        const WriteRule rule = RuleFor(value);
        const uint32_t mapped = MappedPlanes();
        uint32_t* const planes = planes_.data();
        uint32_t latch = latches_;
        int lastMask = -1;
        bool visible = false;
        draw([&](uint16_t offset, uint8_t mask) {
            uint32_t& word = planes[offset];
            latch = word;
            word = (Apply(rule, latch, mask) & mapped) | (latch & ~mapped);
            lastMask = mask;
            visible |= offset < kVisibleBytes;
        });
        if (lastMask >= 0)
            EndMaskedWrites(latch, static_cast<uint8_t>(lastMask), visible);
    }

    static uint32_t Apply(const WriteRule& rule, uint32_t latch, uint8_t bitMask) noexcept {
        const uint32_t mask = bitMask * 0x01010101u & rule.MaskAnd;
        uint32_t data = rule.Data;
        switch (rule.Function) {
            case 1:
                data &= latch;
                break;
            case 2:
                data |= latch;
                break;
            case 3:
                data ^= latch;
                break;
            default:
                break;
        }
        return (data & mask) | (latch & ~mask);
    }

    // Interrupts off: the keyboard words keep the state of this moment until Sti.
    void Cli();
    void Sti() noexcept;

    void Int10(Registers& regs);  // video BIOS
    void Int28();                 // DOS idle: shows a changed graphics frame

    // Runs at each idle call while the frame is shown away from the screen (the presenter has
    // a notice): the text screen is in sight meanwhile, so it can tell where and keep its clock.
    void SetIdleWork(std::function<void(std::string_view notice)> work) {
        idleWork_ = std::move(work);
    }

    uint8_t Mode() const noexcept { return mode_; }
    bool FontLoaded() const noexcept { return fontLoaded_; }
    bool GraphicsAvailable();

    // Beyond the adapter: a full-colour picture of any size (a drawing's preview) shown beside
    // the text of the graphics screen, never under it (see Presenter::ShowBeside); the next
    // mode set takes it away. An empty picture is ignored.
    void SetPicture(RgbImage picture);
    bool HasPicture() const noexcept { return !picture_.Pixels.empty(); }

    // The graphics screen as palette indices, 640 x 480.
    IndexedImage Frame() const;
    uint8_t PixelAt(int column, int row) const noexcept;
    // Plane bytes, for tests of the adapter itself; the four at offset as one word, plane p in
    // byte p.
    uint8_t PlaneByte(int plane, uint16_t offset) const noexcept {
        return static_cast<uint8_t>(planes_[offset] >> (8 * plane));
    }
    uint32_t PlaneWord(uint16_t offset) const noexcept { return planes_[offset]; }
    uint8_t Latch(int plane) const noexcept {
        return static_cast<uint8_t>(latches_ >> (8 * plane));
    }
    uint8_t GraphicsRegister(uint8_t index) const noexcept { return gc_[index & 0x0F]; }

    // What a program tells of the characters it paints on the graphics screen, for presenters
    // that show them as text; the pixels are painted as ever, through the adapter.
    void NoteGraphicsText(int row, int column, uint8_t foreground, uint8_t background,
                          std::string_view text);
    const GraphicsText& Text() const noexcept { return text_; }

  private:
    uint8_t ReadPlanes(uint16_t offset) noexcept;
    void WritePlanes(uint16_t offset, uint8_t value) noexcept;
    WriteRule RuleFor(uint8_t value) const noexcept;
    uint32_t MappedPlanes() const noexcept;
    void EndMaskedWrites(uint32_t latch, uint8_t bitMask, bool visible) noexcept;
    bool KeyWaitingNow();
    void SetMode(uint8_t mode, bool clear);
    Presenter* ResolvePresenter();

    TDriver* driver_;  // not owned; outlives the machine; may be null
    PresenterFactory factory_;
    std::unique_ptr<Presenter> presenter_;
    bool presenterResolved_ = false;
    Options options_;

    // The four planes side by side: byte p of each word is plane p, as are the latches.
    std::vector<uint32_t> planes_ = std::vector<uint32_t>(0x10000);
    uint32_t latches_ = 0;
    std::array<uint8_t, 16> gc_{};
    uint8_t gcIndex_ = 0;
    uint8_t seqIndex_ = 0;
    uint8_t mapMask_ = 0x0F;
    std::vector<uint8_t> textMemory_ = std::vector<uint8_t>(0x8000);
    std::array<uint8_t, 4096> font_{};
    bool fontLoaded_ = false;
    Palette16 palette_{};
    RgbImage picture_;
    GraphicsText text_;
    uint8_t mode_ = kModeText;
    bool dirty_ = false;
    bool shown_ = false;  // a frame of this graphics screen has reached the presenter
    bool interruptsOff_ = false;
    bool frozenKeyWaiting_ = false;
    std::function<void(std::string_view)> idleWork_;
};

// The machine the program's slide display works on; nullptr when none is installed.
Machine* CurrentMachine() noexcept;
// machine: not owned; must stay alive until replaced (pass nullptr before destroying it).
void SetCurrentMachine(Machine* machine) noexcept;

// Installs a machine for the lifetime of the scope and puts the previous one back after.
class MachineScope {
  public:
    explicit MachineScope(Machine& machine) : previous_(CurrentMachine()) {
        SetCurrentMachine(&machine);
    }
    ~MachineScope() { SetCurrentMachine(previous_); }
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

  private:
    Machine* previous_;  // not owned; the installer keeps it alive
};

}  // namespace vga
