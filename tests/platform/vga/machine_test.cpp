/*
 * Drives the emulated VGA the way a DOS program does, through ports, video memory and interrupts,
 * and looks at planes, latches, registers and shown frames. Register writes stay in force until
 * changed or until a mode set, so the order of the helper calls matters: Fill puts the write
 * registers to plain values, and a test sets its own after it. Frames reach a RecordingPresenter
 * on Int28, and the PresenterLog it writes to must be declared before the machine so as to outlive
 * it. Font tests read files from a temporary directory.
 */
#include "platform/vga/machine.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/vga/fake_driver.h"
#include "platform/vga/font.h"
#include "support/temp_dir.h"

namespace {

using vga::Machine;
using vga_test::FakeDriver;
using vga_test::PresenterLog;
using vga_test::QuickOptions;
using vga_test::Recording;

constexpr uint16_t kA000 = 0xA000;

// Graphics controller registers share one data port: the index goes out first, and it stays
// selected afterwards, which some tests rely on or compare.
void Gc(Machine& m, uint8_t index, uint8_t value) {
    m.Out(0x3CE, index);
    m.Out(0x3CF, value);
}

void MapMask(Machine& m, uint8_t mask) {
    m.Out(0x3C4, 2);
    m.Out(0x3C5, mask);
}

// Puts one byte into each plane at offset, whatever the registers held before.
void Fill(Machine& m, uint16_t offset, std::array<uint8_t, 4> bytes) {
    // Set/reset off, no rotation or logic, write mode 0 and a full bit mask: the byte then reaches
    // the plane unaltered and nothing is taken from the latches.
    Gc(m, 1, 0x00);
    Gc(m, 3, 0x00);
    Gc(m, 5, 0x00);
    Gc(m, 8, 0xFF);
    for (int p = 0; p < 4; ++p) {
        // A write goes to every mapped plane at once, so four different bytes need four writes
        // with one plane mapped each time. All planes are mapped again at the end.
        MapMask(m, static_cast<uint8_t>(1 << p));
        m.WriteMem(kA000, offset, bytes[p]);
    }
    MapMask(m, 0x0F);
}

// Reads through PlaceByte's counterpart PlaneByte and not ReadMem, which would load the latches
// and disturb the state being compared.
std::array<uint8_t, 4> Planes(const Machine& m, uint16_t offset) {
    return {m.PlaneByte(0, offset), m.PlaneByte(1, offset), m.PlaneByte(2, offset),
            m.PlaneByte(3, offset)};
}

// Sets no mode itself; a test that needs the graphics screen calls SetMode first.
Machine GraphicsMachine(TDriver* driver = nullptr, vga::PresenterFactory factory = nullptr) {
    return Machine(driver, std::move(factory), QuickOptions());
}

// 256 glyphs of 16 rows, each row telling its place.
std::string Glyphs() {
    std::string glyphs(4096, '\0');
    // Neighbouring bytes differ by 7, and the pattern repeats only after 256 bytes, or 16 glyphs,
    // so a font read from a slightly wrong offset does not match.
    for (size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i] = static_cast<char>(i * 7);
    return glyphs;
}

// A PSF1 file of 8 x 16 glyphs.
std::string PsfFile(const std::string& glyphs) {
    // The length is given because the header contains a zero byte, at which a plain C string would
    // end. Its last byte is the glyph height, 16.
    return std::string("\x36\x04\x00\x10", 4) + glyphs;
}

// The mode fills only AL, which leaves AH at 0, the BIOS function that sets a mode.
void SetMode(Machine& m, uint8_t mode) {
    vga::Registers regs;
    regs.ax = mode;
    m.Int10(regs);
}

}  // namespace

TEST(VgaAdapter, WritesThroughTheGraphicsController) {
    // Arrays list plane 0 first, and bit n of setReset, enable and mapMask belongs to plane n.
    // With bit mask 0x81 and data 0xFF over 0x55, the masked bits give 0x81 and the latches 0x54,
    // together 0xD5. In write mode 3 the data is ANDed with the bit mask, 0xF0 & 0x3C = 0x30, and
    // only those bits take the set/reset colour.
    struct Case {
        const char* name;
        std::array<uint8_t, 4> before;
        uint8_t mode, setReset, enable, function, bitMask, mapMask, data;
        std::array<uint8_t, 4> after;
    } cases[] = {
        {"plain bytes", {0, 0, 0, 0}, 0, 0, 0x0, 0x00, 0xFF, 0xF, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"set/reset on all planes",
         {0, 0, 0, 0},
         0,
         0x5,
         0xF,
         0x00,
         0xFF,
         0xF,
         0x00,
         {0xFF, 0x00, 0xFF, 0x00}},
        {"set/reset through the bit mask",
         {0x0F, 0x0F, 0x0F, 0x0F},
         0,
         0xC,
         0xF,
         0x00,
         0x80,
         0xF,
         0x00,
         {0x0F, 0x0F, 0x8F, 0x8F}},
        {"set/reset on some planes",
         {0, 0, 0, 0},
         0,
         0x3,
         0x1,
         0x00,
         0xFF,
         0xF,
         0x42,
         {0xFF, 0x42, 0x42, 0x42}},
        {"only the mapped planes",
         {1, 2, 3, 4},
         0,
         0xF,
         0xF,
         0x00,
         0xFF,
         0x2,
         0x00,
         {1, 0xFF, 3, 4}},
        {"bit mask keeps latched pixels",
         {0x55, 0x55, 0x55, 0x55},
         0,
         0,
         0x0,
         0x00,
         0x81,
         0xF,
         0xFF,
         {0xD5, 0xD5, 0xD5, 0xD5}},
        {"and with the latches",
         {0x3C, 0x3C, 0x3C, 0x3C},
         0,
         0,
         0x0,
         0x08,
         0xFF,
         0xF,
         0xF0,
         {0x30, 0x30, 0x30, 0x30}},
        {"or with the latches",
         {0x3C, 0, 0, 0},
         0,
         0,
         0x0,
         0x10,
         0xFF,
         0xF,
         0x01,
         {0x3D, 0x01, 0x01, 0x01}},
        {"xor with the latches",
         {0x0F, 0, 0, 0},
         0,
         0,
         0x0,
         0x18,
         0xFF,
         0xF,
         0xFF,
         {0xF0, 0xFF, 0xFF, 0xFF}},
        {"rotated data", {0, 0, 0, 0}, 0, 0, 0x0, 0x01, 0xFF, 0xF, 0x01, {0x80, 0x80, 0x80, 0x80}},
        {"write mode 1 copies the latches",
         {1, 2, 3, 4},
         1,
         0,
         0x0,
         0x00,
         0x00,
         0xF,
         0x99,
         {1, 2, 3, 4}},
        {"write mode 2 spreads colour bits",
         {0xF0, 0xF0, 0xF0, 0xF0},
         2,
         0,
         0x0,
         0x00,
         0x0F,
         0xF,
         0x09,
         {0xFF, 0xF0, 0xF0, 0xFF}},
        {"write mode 3: data masks set/reset",
         {0x0F, 0x00, 0xFF, 0x00},
         3,
         0x6,
         0x0,
         0x00,
         0xFF,
         0xF,
         0xF0,
         {0x0F, 0xF0, 0xFF, 0x00}},
        {"write mode 3: bit mask also counts",
         {0, 0, 0, 0},
         3,
         0xF,
         0x0,
         0x00,
         0x3C,
         0xF,
         0xF0,
         {0x30, 0x30, 0x30, 0x30}},
    };
    for (const auto& c : cases) {
        Machine m = GraphicsMachine();
        SetMode(m, vga::kModeGraphics);
        Fill(m, 100, c.before);
        // Must follow Fill and come before the write: bits outside the mask, the logic functions
        // and write mode 1 use the latches, not the memory byte itself.
        m.ReadMem(kA000, 100);  // latches
        Gc(m, 0, c.setReset);
        Gc(m, 1, c.enable);
        Gc(m, 3, c.function);
        Gc(m, 5, c.mode);
        Gc(m, 8, c.bitMask);
        MapMask(m, c.mapMask);
        m.WriteMem(kA000, 100, c.data);
        EXPECT_EQ(Planes(m, 100), c.after) << c.name;
    }
}

TEST(VgaAdapter, ReadsLoadTheLatchesAndReturnTheSelectedPlane) {
    Machine m = GraphicsMachine();
    SetMode(m, vga::kModeGraphics);
    Fill(m, 7, {0x11, 0x22, 0x44, 0x88});
    Gc(m, 4, 2);
    EXPECT_EQ(m.ReadMem(kA000, 7), 0x44);
    EXPECT_EQ(m.Latch(0), 0x11);
    EXPECT_EQ(m.Latch(3), 0x88);
    // Write mode 1 moves the latched byte elsewhere: a whole-byte copy of all planes.
    Gc(m, 5, 1);
    // The data byte is ignored in this mode; the 0 would show in the planes if it were not.
    m.WriteMem(kA000, 9, 0);
    EXPECT_EQ(Planes(m, 9), (std::array<uint8_t, 4>{0x11, 0x22, 0x44, 0x88}));
    // Read mode 1 compares colours: the byte's pixels of colour 2 are its bits 5 and 1.
    Gc(m, 5, 0x08);
    // Register 2 is the colour sought and register 7 the planes that count. Colour 2 needs plane 1
    // set and the others clear, which holds where 0x22 has its bits.
    Gc(m, 2, 0x02);
    Gc(m, 7, 0x0F);
    EXPECT_EQ(m.ReadMem(kA000, 7), 0x22);
}

TEST(VgaAdapter, TheLatchTrickBeyondTheScreenPaintsABackground) {
    Machine m = GraphicsMachine();
    SetMode(m, vga::kModeGraphics);
    Gc(m, 8, 0xFF);
    // In write mode 3 the data byte picks the pixels that take the set/reset colour, and the
    // others come from the latches.
    Gc(m, 5, 0x03);
    Gc(m, 0, 0x01);  // background: blue
    // All eight pixels at this offset become background, and the read after it loads them into the
    // latches, so later writes need no read of their own.
    m.WriteMem(kA000, 0xFFFF, 0xFF);
    m.ReadMem(kA000, 0xFFFF);
    EXPECT_EQ(m.Latch(0), 0xFF);
    EXPECT_EQ(m.Latch(1), 0x00);
    Gc(m, 0, 0x0E);  // foreground: yellow
    // One write paints both colours: the bits of 0x3C, pixels 2 to 5, turn yellow, and the rest
    // take blue from the latches.
    m.WriteMem(kA000, 0, 0x3C);
    const uint8_t expected[8] = {1, 1, 14, 14, 14, 14, 1, 1};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(m.PixelAt(x, 0), expected[x]) << x;
    EXPECT_EQ(m.PixelAt(8, 0), 0);
    // The same byte of video memory, seen through another segment.
    EXPECT_EQ(m.ReadMem(0xAFFF, 0x000F), m.ReadMem(kA000, 0xFFFF));
}

TEST(VgaAdapter, APixelLoopInOneCallLeavesWhatOneCallAPixelLeaves) {
    // Register settings and pixel runs at random (the same each run), one byte plotted twice
    // among them, so that XOR tells a merged write from two.
    uint32_t seed = 2024;
    // Unsigned overflow wraps, which keeps the sequence the same everywhere. The low 8 bits are
    // dropped because in such a generator they repeat after few steps.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    // Both logs live across all rounds, so their counts add up and must agree after each one.
    PresenterLog oneLog, loopLog;
    for (int round = 0; round < 100; ++round) {
        Machine one = GraphicsMachine(nullptr, Recording(oneLog));
        Machine loop = GraphicsMachine(nullptr, Recording(loopLog));
        // Every fifth round runs in text mode, where Int28 shows no frame whatever is written.
        const bool graphics = round % 5 != 0;
        std::vector<std::array<uint8_t, 4>> start(64);
        for (auto& bytes : start)
            for (auto& b : bytes)
                b = static_cast<uint8_t>(next(256));
        const auto offsetAt = [&](size_t i) {
            // A few bytes on the screen and one beyond it, which must not make the frame new.
            return static_cast<uint16_t>(i < 60 ? i * 997 % vga::kVisibleBytes : 0xFFF0 + (i - 60));
        };
        // In order: set/reset, enable, function and rotation, write mode, map mask, bit mask. The
        // mode stays below 4, so all four write modes occur, with read mode 0.
        const uint8_t registers[] = {
            static_cast<uint8_t>(next(16)),  static_cast<uint8_t>(next(16)),
            static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(4)),
            static_cast<uint8_t>(next(16)),  static_cast<uint8_t>(next(256))};
        const auto value = static_cast<uint8_t>(next(256));
        std::vector<std::pair<uint16_t, uint8_t>> writes;
        // In these rounds the offsets are only 0xFFF0 to 0xFFF3, so neither machine may count its
        // frame as new.
        const bool beyondOnly = round % 7 == 3;
        for (int i = 0, n = static_cast<int>(next(40)); i < n; ++i)
            writes.emplace_back(offsetAt(beyondOnly ? 60 + next(4) : next(64)),
                                static_cast<uint8_t>(next(256)));
        if (!writes.empty())
            writes.push_back(writes.front());
        for (Machine* m : {&one, &loop}) {
            SetMode(*m, graphics ? vga::kModeGraphics : vga::kModeText);
            for (size_t i = 0; i < start.size(); ++i)
                Fill(*m, offsetAt(i), start[i]);
            m->Int28();  // shows the filled screen: only what follows may make it new
            Gc(*m, 0, registers[0]);
            Gc(*m, 1, registers[1]);
            Gc(*m, 3, registers[2]);
            Gc(*m, 5, registers[3]);
            MapMask(*m, registers[4]);
            Gc(*m, 8, registers[5]);
            // Gives both machines the same latches to start from, which matters in a round that
            // has no writes at all.
            m->ReadMem(kA000, 0x1234);
        }
        // The long way, as the reference: for each pixel set the bit mask, read to load the
        // latches, then write.
        for (const auto& [offset, mask] : writes) {
            Gc(one, 8, mask);
            one.ReadMem(kA000, offset);
            one.WriteMem(kA000, offset, value);
        }
        // The same work in one call: the value is given once, and the callback hands over each
        // offset and mask. The list may be empty, and then registers and latches must stay as they
        // were.
        loop.WriteMaskedEach(value, [&](auto&& write) {
            for (const auto& [offset, mask] : writes)
                write(offset, mask);
        });
        const std::string name = "round " + std::to_string(round);
        for (size_t i = 0; i < start.size(); ++i)
            ASSERT_EQ(Planes(loop, offsetAt(i)), Planes(one, offsetAt(i))) << name;
        for (int p = 0; p < 4; ++p)
            ASSERT_EQ(loop.Latch(p), one.Latch(p)) << name;
        for (uint8_t r = 0; r < 16; ++r)
            ASSERT_EQ(loop.GraphicsRegister(r), one.GraphicsRegister(r)) << name;
        // The selected index counts as well, since a program may write the data port next without
        // choosing a register again.
        ASSERT_EQ(loop.In(0x3CE), one.In(0x3CE)) << name;
        one.Int28();
        loop.Int28();
        ASSERT_EQ(loopLog.shows, oneLog.shows) << name << ": the frame is new after the same";
    }
    // The 80 graphics rounds show the filled screen once each, so going past 100 takes rounds
    // whose own writes made a new frame.
    EXPECT_GT(oneLog.shows, 100) << "frames were shown at all";
}

TEST(VgaBios, SetModeClearsAndResets) {
    PresenterLog log;
    Machine m = GraphicsMachine(nullptr, Recording(log));
    SetMode(m, vga::kModeGraphics);
    Gc(m, 5, 3);
    Gc(m, 8, 0x0F);
    Fill(m, 0, {0xFF, 0, 0, 0});
    m.WriteMem(0xB800, 0, 'A');
    SetMode(m, vga::kModeGraphics);
    EXPECT_EQ(m.PixelAt(0, 0), 0);
    EXPECT_EQ(m.GraphicsRegister(5), 0);
    EXPECT_EQ(m.GraphicsRegister(8), 0xFF);
    EXPECT_EQ(m.Frame().Palette, vga::StandardPalette());
    // 0040:0049 is where the BIOS keeps the current mode, and programs may read it there instead
    // of asking.
    EXPECT_EQ(m.ReadMem(0x0040, 0x0049), vga::kModeGraphics);

    SetMode(m, vga::kModeText);
    EXPECT_EQ(m.ReadMem(0xB800, 0), ' ');
    EXPECT_EQ(m.ReadMem(0xB800, 1), 0x07);
    // The last attribute byte of 80 x 25 cells of two bytes: 80 * 25 * 2 - 1.
    EXPECT_EQ(m.ReadMem(0xB800, 3999), 0x07);
    EXPECT_EQ(m.Mode(), vga::kModeText);

    vga::Registers regs;
    regs.ax = 0x0042;  // a mode this adapter does not have
    m.Int10(regs);
    EXPECT_EQ(m.Mode(), vga::kModeText);
}

// A reset machine is one as made: the same writes (which lean on the latches and on the index
// registers as they were left) give the same planes, and nothing of before is left.
TEST(VgaBios, AResetMachineIsAsMade) {
    // Writes the data ports without choosing an index first, so the outcome depends on which
    // register was left selected. Run on both machines, it brings out whatever Reset failed to
    // restore.
    const auto draw = [](Machine& m) {
        SetMode(m, vga::kModeGraphics);
        m.Out(0x3CF, 0x0F);           // into whichever graphics register is chosen
        m.Out(0x3C5, 0x05);           // and sequencer register
        m.WriteMem(kA000, 10, 0x81);  // takes the unmasked bits from the latches
        m.NoteGraphicsText(1, 2, 15, 1, "facts");
        m.SetPicture({2, 2, std::vector<vga::Rgb>(4)});
    };
    PresenterLog log;
    Machine used = GraphicsMachine(nullptr, Recording(log));
    draw(used);
    Gc(used, 8, 0x0F);
    Fill(used, 20, {0x12, 0x34, 0x56, 0x78});
    used.ReadMem(kA000, 20);  // the latches hold the four bytes
    // Leaves both indexes, the latches and the interrupt state unlike those of a new machine, so
    // that Reset has something to undo.
    used.Out(0x3CE, 3);
    used.Out(0x3C4, 1);
    used.Cli();
    used.Reset();
    Machine fresh = GraphicsMachine();
    EXPECT_EQ(used.Mode(), vga::kModeText);
    EXPECT_EQ(used.ReadMem(0xB800, 0), ' ');
    EXPECT_EQ(used.ReadMem(0xB800, 1), 0x07);
    EXPECT_TRUE(used.Text().Bounds().Empty());
    EXPECT_FALSE(used.HasPicture());
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(used.Latch(p), fresh.Latch(p)) << "plane " << p;
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(used.GraphicsRegister(static_cast<uint8_t>(index)),
                  fresh.GraphicsRegister(static_cast<uint8_t>(index)))
            << "register " << index;
    draw(used);
    draw(fresh);
    // This range takes in offset 10, which draw writes, and offset 20, which was filled before the
    // reset.
    for (uint16_t offset = 0; offset < 64; ++offset)
        EXPECT_EQ(Planes(used, offset), Planes(fresh, offset)) << "offset " << offset;
    EXPECT_EQ(used.Frame().Pixels, fresh.Frame().Pixels);
    // Int28 was not called here, so the presenter never showed a frame, and Reset must not tell it
    // to leave.
    EXPECT_EQ(log.leaves, 0) << "nothing was shown to leave";
}

TEST(VgaBios, RefreshControlAnswersOnlyWhenGraphicsCanBeShown) {
    PresenterLog log;
    struct Case {
        const char* name;
        vga::PresenterFactory factory;
        uint8_t al;
    } cases[] = {
        {"a presenter", Recording(log), 0x12},
        {"no presenter", [] { return std::unique_ptr<vga::Presenter>(); }, 0x00},
        {"no factory", nullptr, 0x00},
    };
    for (auto& c : cases) {
        Machine m = GraphicsMachine(nullptr, c.factory);
        vga::Registers regs;
        // Function 12h with BL = 36h is the refresh control call, and AL = 12h is its answer for
        // supported. AL goes in as 0, so a 0 afterwards means the call was not taken up.
        regs.ax = 0x1200;
        regs.bx = 0x0036;
        m.Int10(regs);
        EXPECT_EQ(regs.al(), c.al) << c.name;
    }
}

TEST(VgaBios, FontInformationPointsAtTheLoadedFont) {
    const TTempDir dir("vesk-vga-font");
    Machine::Options options = QuickOptions();
    options.FontPath = dir.Write("font.psf", PsfFile(Glyphs()));
    Machine m(nullptr, nullptr, options);
    ASSERT_TRUE(m.FontLoaded());
    vga::Registers regs;
    // Function 1130h with BH = 6 asks for the 8 x 16 font: CX returns the bytes per glyph, and
    // ES:BP points at the first one in the machine's memory.
    regs.ax = 0x1130;
    regs.bx = 0x0600;
    m.Int10(regs);
    EXPECT_EQ(regs.cx, 16);
    const std::string glyphs = Glyphs();
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(m.ReadMem(regs.es, static_cast<uint16_t>(regs.bp + i)),
                  static_cast<uint8_t>(glyphs[static_cast<size_t>(i)]))
            << i;
}

TEST(VgaBios, KeyboardWordsFollowTheDriverAndFreezeWhileInterruptsAreOff) {
    FakeDriver driver;
    Machine m = GraphicsMachine(&driver);
    auto word = [&m](uint16_t offset) {
        return m.ReadMem(0x40, offset) | (m.ReadMem(0x40, static_cast<uint16_t>(offset + 1)) << 8);
    };
    // 0040:001A and 0040:001C are the head and tail of the BIOS key buffer; equal words mean that
    // no key waits.
    EXPECT_EQ(word(0x1A), word(0x1C));
    driver.keyPending = true;
    EXPECT_NE(word(0x1A), word(0x1C));
    m.Cli();
    // The driver no longer has a key, but with interrupts off the words keep their last state
    // until Sti.
    driver.keyPending = false;
    EXPECT_NE(word(0x1A), word(0x1C));
    m.Sti();
    EXPECT_EQ(word(0x1A), word(0x1C));
}

TEST(VgaIdle, ShowsAChangedFrameOnceAndLeavesWithTheMode) {
    PresenterLog log;
    Machine m = GraphicsMachine(nullptr, Recording(log));
    m.Int28();
    EXPECT_EQ(log.shows, 0) << "text mode shows nothing";
    SetMode(m, vga::kModeGraphics);
    Fill(m, 0, {0x80, 0x80, 0, 0});
    m.Int28();
    m.Int28();
    EXPECT_EQ(log.shows, 1);
    // Bit 7 is the leftmost pixel, and it is set in planes 0 and 1, which makes colour 1 + 2 = 3.
    EXPECT_EQ(log.last.At(0, 0), 3);
    // Writes beyond the visible screen change nothing that could be shown.
    m.WriteMem(kA000, 0xFFFF, 0xFF);
    m.Int28();
    EXPECT_EQ(log.shows, 1);
    // A stale presenter gets the frame again even though no pixel changed; the recording presenter
    // clears the flag as it shows.
    log.stale = true;
    m.Int28();
    EXPECT_EQ(log.shows, 2);
    SetMode(m, vga::kModeText);
    // Leave comes once, with the change out of graphics; setting text mode again adds none.
    EXPECT_EQ(log.leaves, 1);
    SetMode(m, vga::kModeText);
    EXPECT_EQ(log.leaves, 1);
    // A graphics screen that was never shown leaves nothing to undo.
    SetMode(m, vga::kModeGraphics);
    SetMode(m, vga::kModeText);
    EXPECT_EQ(log.leaves, 1);
}

TEST(VgaFont, ReadsPsfFilesAndRefusesOthers) {
    const TTempDir dir("vesk-vga-font");
    const std::string glyphs = Glyphs();
    const std::string good = PsfFile(glyphs);
    const auto font = vga::LoadPsfFont(dir.Write("good.psf", good));
    ASSERT_TRUE(font);
    EXPECT_EQ(std::string(font->begin(), font->end()), glyphs);
    // Refused in turn: another magic number, glyphs 8 rows high, a file shorter than its 256
    // glyphs, and no file at all.
    EXPECT_FALSE(vga::LoadPsfFont(dir.Write("psf2.psf", "\x72\xb5\x4a\x86" + glyphs)));
    EXPECT_FALSE(
        vga::LoadPsfFont(dir.Write("8x8.psf", std::string("\x36\x04\x00\x08", 4) + glyphs)));
    EXPECT_FALSE(vga::LoadPsfFont(dir.Write("cut.psf", good.substr(0, 1000))));
    EXPECT_FALSE(vga::LoadPsfFont(dir.Path("missing.psf")));
}

// Console fonts are kept compressed; the same font read through gzip.
TEST(VgaFont, ReadsACompressedPsfFile) {
    const TTempDir dir("vesk-vga-font");
    const std::string path = dir.Path("font.psf.gz");
    const std::string good = PsfFile(Glyphs());
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, good.data(), static_cast<unsigned>(good.size())),
              static_cast<int>(good.size()));
    // Closing writes out what zlib still holds, so the file is complete only after this.
    ASSERT_EQ(gzclose(out), Z_OK);
    const auto font = vga::LoadPsfFont(path);
    ASSERT_TRUE(font);
    EXPECT_EQ(std::string(font->begin(), font->end()), Glyphs());
    const std::string packed = *dir.Read("font.psf.gz");
    // Half of the compressed stream must give no font, even where its beginning unpacks properly.
    EXPECT_FALSE(vga::LoadPsfFont(dir.Write("cut.psf.gz", packed.substr(0, packed.size() / 2))));
}

// A preview goes to the presenter beside the screen's text, with the screen as drawn, until the
// next mode set takes it away.
TEST(VgaPicture, IsShownBesideTheScreensTextUntilTheNextModeSet) {
    PresenterLog log;
    Machine m = GraphicsMachine(nullptr, Recording(log));
    SetMode(m, vga::kModeGraphics);
    vga::RgbImage picture{256, 94, std::vector<vga::Rgb>(256 * 94, {33, 40, 48})};
    // One pixel unlike the rest, at the very end, so that a picture cut short or shifted does not
    // compare equal.
    picture.Pixels.back() = {1, 2, 3};
    // Comes after the mode set, which would otherwise take the picture away.
    m.SetPicture(picture);
    EXPECT_TRUE(m.HasPicture());
    m.NoteGraphicsText(1, 15, 1, 0, "Number:   42");
    Fill(m, 0, {0xFF, 0, 0, 0});
    m.Int28();
    ASSERT_EQ(log.besideShows, 1);
    EXPECT_EQ(log.lastPicture.Width, 256);
    EXPECT_EQ(log.lastPicture.Pixels, picture.Pixels);
    EXPECT_EQ(log.lastText.At(1, 15).Char, 'N');
    EXPECT_EQ(log.last.At(0, 0), 1) << "the screen as drawn comes along";
    m.Int28();
    EXPECT_EQ(log.besideShows, 1) << "nothing new: nothing shown again";

    SetMode(m, vga::kModeGraphics);
    EXPECT_FALSE(m.HasPicture());
    Fill(m, 0, {0xFF, 0, 0, 0});
    m.Int28();
    EXPECT_EQ(log.besideShows, 1);
    // ShowBeside in the recording presenter also counts as a show, so this is the picture's frame
    // plus the plain one.
    EXPECT_EQ(log.shows, 2);
    // An empty picture, or one whose pixels do not make its size, is none.
    m.SetPicture(vga::RgbImage{});
    EXPECT_FALSE(m.HasPicture());
    // A 2 x 2 picture needs four pixels and has three.
    m.SetPicture(vga::RgbImage{2, 2, std::vector<vga::Rgb>(3)});
    EXPECT_FALSE(m.HasPicture());
}
