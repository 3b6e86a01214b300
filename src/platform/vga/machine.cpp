/*
 * Emulates a PC graphics adapter for a program that uses ports, video memory and BIOS calls, and
 * shows the result through a presenter. Each address of graphics memory is one 32-bit word holding
 * a byte for each of the four colour planes, so latches and masks work on all planes at once.
 * Writes only change planes_ and set dirty_; Int28, the idle call, is where a frame is built and
 * shown. SetMode puts the registers into a known state, and the presenter is created when first
 * needed.
 */
#include "platform/vga/machine.h"

#include <algorithm>
#include <thread>

#include "platform/tv/driver.h"
#include "platform/vga/font.h"
#include "platform/vga/presenter.h"

namespace vga {
namespace {

constexpr uint16_t kGcIndexPort = 0x3CE;
constexpr uint16_t kGcDataPort = 0x3CF;
constexpr uint16_t kSeqIndexPort = 0x3C4;
constexpr uint16_t kSeqDataPort = 0x3C5;
constexpr uint16_t kInputStatusPort = 0x3DA;

constexpr uint8_t kGcSetReset = 0;
constexpr uint8_t kGcEnableSetReset = 1;
constexpr uint8_t kGcColorCompare = 2;
constexpr uint8_t kGcRotate = 3;
constexpr uint8_t kGcReadMap = 4;
constexpr uint8_t kGcMode = 5;
constexpr uint8_t kGcMisc = 6;
constexpr uint8_t kGcColorDontCare = 7;
constexpr uint8_t kGcBitMask = 8;
constexpr uint8_t kSeqMapMask = 2;

constexpr uint32_t kGraphicsStart = 0xA0000;
constexpr uint32_t kGraphicsEnd = 0xB0000;
constexpr uint32_t kTextStart = 0xB8000;
constexpr uint32_t kTextEnd = 0xC0000;
constexpr uint32_t kFontStart = (uint32_t{kFontSegment} << 4) + kFontOffset;
constexpr uint32_t kFontEnd = kFontStart + 256 * 16;
constexpr uint32_t kVideoModeByte = 0x449;
constexpr uint32_t kKeyboardHead = 0x41A;
constexpr uint32_t kKeyboardTail = 0x41C;
// An empty buffer has head = tail; a waiting key puts the tail one word further.
constexpr uint16_t kKeyboardBufferStart = 0x001E;

// Real-mode addressing, wrapped at 20 bits: B800:0010 is 0xB8010, and FFFF:0010 comes round to 0.
constexpr uint32_t Linear(uint16_t segment, uint16_t offset) noexcept {
    return ((uint32_t{segment} << 4) + offset) & 0xFFFFF;
}

constexpr uint8_t RotateRight(uint8_t v, unsigned n) noexcept {
    // Callers pass the whole rotate register, whose higher bits hold the logic function; only the
    // low three are the count. 0x81 rotated by 1 is 0xC0.
    n &= 7;
    return n == 0 ? v : static_cast<uint8_t>((v >> n) | (v << (8 - n)));
}

// Multiplying a byte by this copies it into all four planes: 0x3C becomes 0x3C3C3C3C.
constexpr uint32_t kEachPlane = 0x01010101;

// Four colour bits as a word of four plane bytes: 00h or FFh each.
constexpr uint32_t Spread(uint8_t bits) noexcept {
    // For example, 5 becomes 0x00FF00FF, planes 0 and 2.
    return ((bits & 1) ? 0x000000FFu : 0) | ((bits & 2) ? 0x0000FF00u : 0) |
           ((bits & 4) ? 0x00FF0000u : 0) | ((bits & 8) ? 0xFF000000u : 0);
}

Machine* gCurrent = nullptr;

}  // namespace

Machine::Machine(TDriver* driver, PresenterFactory factory, Options options)
    : driver_(driver), factory_(std::move(factory)), options_(std::move(options)) {
    // The font is optional: when loading fails, fontLoaded_ is not set here and construction goes
    // on. The new machine does not become the current one by itself; that takes SetCurrentMachine.
    if (auto font = LoadPsfFont(options_.FontPath)) {
        font_ = *font;
        fontLoaded_ = true;
    }
    Reset();
}

void Machine::Reset() {
    latches_ = 0;
    gcIndex_ = 0;
    seqIndex_ = 0;
    interruptsOff_ = false;
    frozenKeyWaiting_ = false;
    // Sets the remaining registers and clears memory, and takes a shown picture off the screen.
    // The font and the presenter survive a reset.
    SetMode(kModeText, true);
}

Machine::Machine(TDriver* driver, PresenterFactory factory)
    : Machine(driver, std::move(factory), Options{}) {}

Machine::~Machine() {
    // Leaves the graphics screen only if a frame was really shown on it.
    if (mode_ == kModeGraphics && shown_ && presenter_)
        presenter_->Leave();
    // Keeps CurrentMachine from returning a pointer to a destroyed object.
    if (gCurrent == this)
        gCurrent = nullptr;
}

void Machine::Out(uint16_t port, uint8_t value) noexcept {
    switch (port) {
        case kGcIndexPort:
            // Registers are reached in two steps, the index first and then the data port; the mask
            // keeps the index at 15 or below.
            gcIndex_ = value & 0x0F;
            break;
        case kGcDataPort:
            gc_[gcIndex_] = value;
            break;
        case kSeqIndexPort:
            seqIndex_ = value;
            break;
        case kSeqDataPort:
            // The map mask is the one sequencer register kept; data for the others is dropped, and
            // In reads them as 0.
            if (seqIndex_ == kSeqMapMask)
                mapMask_ = value & 0x0F;
            break;
        default:
            break;
    }
}

uint8_t Machine::In(uint16_t port) noexcept {
    switch (port) {
        case kGcIndexPort:
            return gcIndex_;
        case kGcDataPort:
            return gc_[gcIndex_];
        case kSeqIndexPort:
            return seqIndex_;
        case kSeqDataPort:
            return seqIndex_ == kSeqMapMask ? mapMask_ : 0;
        case kInputStatusPort:
            return 0x09;  // always in retrace: there is no beam to wait for
        default:
            return 0xFF;
    }
}

uint8_t Machine::ReadMem(uint16_t segment, uint16_t offset) noexcept {
    const uint32_t at = Linear(segment, offset);
    // Reading graphics memory has a side effect: it loads the latches that the next plane write
    // uses.
    if (at >= kGraphicsStart && at < kGraphicsEnd)
        return ReadPlanes(static_cast<uint16_t>(at - kGraphicsStart));
    if (at >= kTextStart && at < kTextEnd)
        return textMemory_[at - kTextStart];
    if (at >= kFontStart && at < kFontEnd)
        return font_[at - kFontStart];
    if (at == kVideoModeByte)
        return mode_;
    // Head and tail are little-endian words, so the odd address gives the high byte. With a key
    // waiting the tail reads 0x0020 against a head of 0x001E; only the low byte differs, so a key
    // arriving between two byte reads cannot give a mixed value.
    if (at >= kKeyboardHead && at < kKeyboardTail + 2) {
        uint16_t word = kKeyboardBufferStart;
        if (at >= kKeyboardTail && KeyWaitingNow())
            word += 2;
        return static_cast<uint8_t>((at & 1) ? word >> 8 : word);
    }
    return 0xFF;  // nothing answers there
}

void Machine::WriteMem(uint16_t segment, uint16_t offset, uint8_t value) noexcept {
    const uint32_t at = Linear(segment, offset);
    // Only the two video ranges accept writes; the font, the mode byte and the keyboard pointers
    // are read-only here.
    if (at >= kGraphicsStart && at < kGraphicsEnd)
        WritePlanes(static_cast<uint16_t>(at - kGraphicsStart), value);
    else if (at >= kTextStart && at < kTextEnd)
        textMemory_[at - kTextStart] = value;
}

uint8_t Machine::ReadPlanes(uint16_t offset) noexcept {
    // Loaded in both read modes, before the mode is looked at.
    latches_ = planes_[offset];
    if ((gc_[kGcMode] & 0x08) == 0)
        return static_cast<uint8_t>(latches_ >> (8 * (gc_[kGcReadMap] & 3)));
    // Colour compare: a 1 for each pixel whose colour matches on the planes that count.
    const uint32_t differ =
        (latches_ ^ Spread(gc_[kGcColorCompare])) & Spread(gc_[kGcColorDontCare]);
    return static_cast<uint8_t>(~(differ | differ >> 8 | differ >> 16 | differ >> 24));
}

// Turns the written byte and the registers into the plane data, an extra mask and the logic
// function for Apply. The extra mask is all ones except in write mode 3, where the rotated byte
// serves as the mask and the colour comes from set/reset.
Machine::WriteRule Machine::RuleFor(uint8_t value) const noexcept {
    const auto function = static_cast<uint8_t>((gc_[kGcRotate] >> 3) & 3);
    switch (gc_[kGcMode] & 3) {
        case 0: {
            // Planes enabled for set/reset ignore the written byte and the rest get it rotated.
            // With all four enabled and set/reset 4, the data is 0x00FF0000 for every value.
            const uint32_t enabled = Spread(gc_[kGcEnableSetReset]);
            return {(Spread(gc_[kGcSetReset]) & enabled) |
                        (RotateRight(value, gc_[kGcRotate]) * kEachPlane & ~enabled),
                    0xFFFFFFFF, function};
        }
        case 1:
            return {0, 0xFFFFFFFF, 2};  // the latches, whatever the bit mask: 0 OR latch
        case 2:
            return {Spread(value), 0xFFFFFFFF, function};
        default:
            return {Spread(gc_[kGcSetReset]), RotateRight(value, gc_[kGcRotate]) * kEachPlane,
                    function};
    }
}

uint32_t Machine::MappedPlanes() const noexcept {
    return Spread(mapMask_);
}

void Machine::WritePlanes(uint16_t offset, uint8_t value) noexcept {
    const uint32_t mapped = MappedPlanes();
    const WriteRule rule = RuleFor(value);
    // The latches come from the last read, not from this address, so a program that wants to keep
    // some pixels of a byte must read it first. Planes outside the map mask keep their old
    // content.
    planes_[offset] =
        (Apply(rule, latches_, gc_[kGcBitMask]) & mapped) | (planes_[offset] & ~mapped);
    if (offset < kVisibleBytes && mode_ == kModeGraphics)
        dirty_ = true;
}

// Leaves the registers as port writes would, with the bit mask selected and set, and marks the
// screen dirty once if the writes were visible.
void Machine::EndMaskedWrites(uint32_t latch, uint8_t bitMask, bool visible) noexcept {
    latches_ = latch;
    gcIndex_ = kGcBitMask;
    gc_[kGcBitMask] = bitMask;
    if (visible && mode_ == kModeGraphics)
        dirty_ = true;
}

void Machine::NoteGraphicsText(int row, int column, uint8_t foreground, uint8_t background,
                               std::string_view text) {
    // Recording text does not set dirty_; it goes out with the next frame that is shown.
    if (mode_ == kModeGraphics)
        text_.Put(row, column, foreground, background, text);
}

void Machine::Cli() {
    // The answer is taken before interrupts go off and then repeated until Sti, so a program
    // polling in between sees a keyboard buffer that does not change.
    frozenKeyWaiting_ = driver_ != nullptr && driver_->KeyPending();
    interruptsOff_ = true;
}

void Machine::Sti() noexcept {
    interruptsOff_ = false;
}

bool Machine::KeyWaitingNow() {
    if (interruptsOff_)
        return frozenKeyWaiting_;
    return driver_ != nullptr && driver_->KeyPending();
}

Presenter* Machine::ResolvePresenter() {
    if (!presenterResolved_) {
        // Set before the factory runs, so it is called at most once: a factory that returns
        // nothing is not tried again.
        presenterResolved_ = true;
        if (factory_)
            presenter_ = factory_();
    }
    return presenter_.get();
}

bool Machine::GraphicsAvailable() {
    return ResolvePresenter() != nullptr;
}

void Machine::SetMode(uint8_t mode, bool clear) {
    if (mode != kModeText && mode != kModeGraphics)
        return;  // the only two modes this adapter has
    // Must come before mode_ changes, as it depends on the mode being left. Going from graphics to
    // graphics keeps the presenter on the screen.
    if (mode_ == kModeGraphics && mode != kModeGraphics && shown_ && presenter_)
        presenter_->Leave();
    shown_ = false;
    mode_ = mode;
    gc_.fill(0);
    gc_[kGcMisc] = mode == kModeGraphics ? 0x05 : 0x0E;
    gc_[kGcColorDontCare] = 0x0F;
    // All ones lets writes reach all eight pixels; the 0 from the fill above would let only the
    // latches through.
    gc_[kGcBitMask] = 0xFF;
    mapMask_ = 0x0F;
    palette_ = StandardPalette();
    picture_ = RgbImage{};
    // Recorded text goes with the graphics screen even when memory is kept.
    if (clear || mode != kModeGraphics)
        text_.Clear();
    if (clear) {
        std::fill(planes_.begin(), planes_.end(), 0);
        // Character and attribute bytes alternate: a space, then light grey on black.
        for (size_t i = 0; i < textMemory_.size(); i += 2) {
            textMemory_[i] = ' ';
            textMemory_[i + 1] = 0x07;
        }
    }
    // Entering graphics counts as a change, so even an empty screen is shown at the next Int28.
    dirty_ = mode == kModeGraphics;
}

void Machine::Int10(Registers& regs) {
    switch (regs.ah()) {
        case 0x00:
            // Bit 7 of AL asks to keep memory: 0x92 means mode 0x12 without clearing.
            SetMode(regs.al() & 0x7F, (regs.al() & 0x80) == 0);
            break;
        case 0x0F:
            regs.SetAl(mode_);
            regs.SetAh(80);
            regs.SetBh(0);
            break;
        case 0x11:
            // Answers with the address at which ReadMem serves the font, 16 bytes a character, and
            // the number of the last row: 29 or 24.
            if (regs.al() == 0x30 && regs.bh() == 0x06) {
                regs.es = kFontSegment;
                regs.bp = kFontOffset;
                regs.cx = 16;
                regs.SetDl(mode_ == kModeGraphics ? 29 : 24);
            }
            break;
        case 0x12:
            // The reply depends on a presenter being there, so this question may be what creates
            // it. Without one, AL stays as it was.
            if (regs.bl() == 0x36 && GraphicsAvailable())
                regs.SetAl(0x12);
            break;
        default:
            break;
    }
}

void Machine::Int28() {
    bool showed = false;
    if (mode_ == kModeGraphics) {
        if (Presenter* presenter = ResolvePresenter()) {
            // Stale is asked only once something has been shown; it brings a redraw although no
            // pixel changed.
            if (dirty_ || (shown_ && presenter->Stale())) {
                if (HasPicture())
                    presenter->ShowBeside(picture_, Frame(), text_);
                else
                    presenter->Show(Frame(), text_);
                shown_ = true;
                showed = true;
            }
        }
        dirty_ = false;
    }
    // Nothing new to show: rest until a key, a new size or the next second, where the driver
    // can wait so.
    const bool waited = !showed && driver_ != nullptr && driver_->WaitInput(driver_->IdleWaitMs());
    // Without this pause a program idling in a loop would keep the processor busy when the driver
    // cannot wait.
    if (!showed && !waited && options_.IdleSleep.count() > 0)
        std::this_thread::sleep_for(options_.IdleSleep);
    if (driver_ != nullptr)
        driver_->KeyPending();  // lets the driver read what the terminal has sent meanwhile
    if (mode_ == kModeGraphics && shown_ && presenter_ && idleWork_) {
        if (const std::string notice = presenter_->Notice(); !notice.empty())
            idleWork_(notice);
    }
}

uint8_t Machine::PixelAt(int column, int row) const noexcept {
    // Bit 7 is the leftmost pixel: column 10 is in the second byte of its line, at bit 5. Neither
    // coordinate is checked.
    const size_t offset = static_cast<size_t>(row) * kBytesPerLine + column / 8;
    const int bit = 7 - column % 8;
    const uint32_t word = planes_[offset] >> bit;
    // After the shift the planes' bits stand at 0, 8, 16 and 24; shifting by 7, 14 and 21 more
    // brings them to 1, 2 and 3, which forms the colour number.
    return static_cast<uint8_t>((word & 1) | ((word >> 7) & 2) | ((word >> 14) & 4) |
                                ((word >> 21) & 8));
}

IndexedImage Machine::Frame() const {
    IndexedImage image;
    image.Width = kScreenWidth;
    image.Height = kScreenHeight;
    image.Palette = palette_;
    image.Pixels.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    uint8_t* out = image.Pixels.data();
    // Unpacks as PixelAt does, eight pixels a word, through a running pointer. This relies on
    // kVisibleBytes * 8 being no more than the pixels allocated above.
    for (int offset = 0; offset < kVisibleBytes; ++offset) {
        const uint32_t word = planes_[offset];
        for (int bit = 7; bit >= 0; --bit) {
            const uint32_t w = word >> bit;
            *out++ =
                static_cast<uint8_t>((w & 1) | ((w >> 7) & 2) | ((w >> 14) & 4) | ((w >> 21) & 8));
        }
    }
    return image;
}

void Machine::SetPicture(RgbImage picture) {
    // A picture whose size and pixels disagree is ignored, and the previous one stays.
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() != static_cast<size_t>(picture.Width) * picture.Height)
        return;
    picture_ = std::move(picture);
    // SetMode discards the picture, so it has to be set after graphics mode is entered.
    if (mode_ == kModeGraphics)
        dirty_ = true;
}

Machine* CurrentMachine() noexcept {
    return gCurrent;
}

// The pointer is borrowed: ownership stays with the caller, and null means there is no current
// machine.
void SetCurrentMachine(Machine* machine) noexcept {
    gCurrent = machine;
}

}  // namespace vga
