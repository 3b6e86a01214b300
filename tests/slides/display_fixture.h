#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/catalogue_file.h"
#include "platform/dos/file_system.h"
#include "platform/tv/driver.h"
#include "platform/tv/screen.h"
#include "platform/vga/fake_driver.h"
#include "platform/vga/machine.h"
#include "platform/vga/presenter.h"
#include "slides/dos_file_reader.h"
#include "slides/screen_fixture.h"
#include "slides/slide.h"
#include "support/app_screen.h"
#include "support/catalogue_access.h"
#include "support/drawing_data.h"
#include "support/events.h"

namespace display_test {

// A terminal of scripted input. Unlike a keyboard, an ended script counts as a waiting key, so
// no graphics wait can outlive a test; the event loop then gets cmInputEnded, as from the
// headless driver.
class ScriptDriver : public TDriver {
  public:
    std::deque<TEvent> events;
    // Called at each key test, before it answers, and as each event is handed out.
    std::function<void()> onKeyPending;
    std::function<void(const TEvent&)> onTake;
    int keyPendingCalls = 0;
    bool ranDry = false;
    TPoint size{80, 25};
    TLeaveRequest leave = TLeaveRequest::None;  // what LeaveRequested answers
    unsigned screenChanges = 0;
    std::string raw;  // what graphics sent

    void Key(uint16_t code) { events.push_back(KeyEvent(code)); }
    void Click(TPoint where) {
        events.push_back(MouseEvent(evMouseDown, where));
        events.push_back(MouseEvent(evMouseUp, where, 0));
    }

    TPoint Size() const noexcept override { return size; }
    void Flush(const TScreenBuffer&, TPoint, bool) override {}
    bool WaitEvent(TEvent& event, int timeoutMs) override {
        if (events.empty()) {
            if (timeoutMs == 0)
                return false;
            ranDry = true;
            event = CommandEvent(cmInputEnded);
            return true;
        }
        event = events.front();
        events.pop_front();
        if (onTake)
            onTake(event);
        return true;
    }
    bool KeyPending() override {
        ++keyPendingCalls;
        if (onKeyPending)
            onKeyPending();
        if (events.empty())
            return true;
        for (const TEvent& e : events)
            if (e.What == evKeyDown)
                return true;
        return false;
    }
    uint64_t Milliseconds() override { return 0; }
    TTimeOfDay TimeOfDay() override { return {12, 0, 0}; }
    TLeaveRequest LeaveRequested() override { return leave; }
    unsigned ScreenChanges() const noexcept override { return screenChanges; }
    void WriteRaw(std::string_view bytes) override { raw += bytes; }
};

// A font whose glyphs tell their code in row 0, with row 1 all foreground and row 2 all
// background, so a cell read back says both its character and its colours.
inline std::string TellingFont() {
    std::string psf("\x36\x04\x00\x10", 4);
    for (int code = 0; code < 256; ++code) {
        psf += static_cast<char>(code);
        psf += '\xFF';
        psf += '\0';
        for (int k = 3; k < 16; ++k)
            psf += static_cast<char>(code ^ (k * 17));
    }
    return psf;
}

// The characters of text cells on the graphics screen drawn in the font above, "?" for a
// cell that is not a glyph in fg on bg.
inline std::string CellText(const vga::IndexedImage& frame, int row, int column, int count, int fg,
                            int bg) {
    std::string text;
    for (int c = column; c < column + count; ++c) {
        uint8_t rows[16] = {};
        bool glyph = true;
        for (int k = 0; k < 16 && glyph; ++k) {
            for (int x = 0; x < 8; ++x) {
                const int colour = frame.At(c * 8 + x, row * 16 + k);
                if (colour == fg)
                    rows[k] |= static_cast<uint8_t>(0x80 >> x);
                else if (colour != bg)
                    glyph = false;
            }
        }
        glyph = glyph && rows[1] == 0xFF && rows[2] == 0x00;
        for (int k = 3; k < 16 && glyph; ++k)
            glyph = rows[k] == static_cast<uint8_t>(rows[0] ^ (k * 17));
        text += glyph ? static_cast<char>(rows[0]) : '?';
    }
    return text;
}

// Whether a text cell holds only colour 0.
inline bool BlackCell(const vga::IndexedImage& frame, int row, int column) {
    for (int k = 0; k < 16; ++k)
        for (int x = 0; x < 8; ++x)
            if (frame.At(column * 8 + x, row * 16 + k) != 0)
                return false;
    return true;
}

// The application on a scripted screen, drive C: a temporary directory, slides read through
// the DOS drives, and an emulated VGA whose presenter records what it is shown.
class DisplayTest : public TAppScreenTest<TDrawingApp, ScriptDriver> {
  protected:
    DisplayTest() : TAppScreenTest("vesk-display") {
        fontPath_ = WriteHostFile("font.psf", TellingFont());
        UseMachine(true);
        SetSlideFileReader(ReadDosFile);
        Start();
    }
    ~DisplayTest() override {
        TheCatalogue().ForgetChanges();  // the test's records are not for keeping
        Stop();
        SetSlideFileReader({});
        machineScope_.reset();
        Machine.reset();
        Screen.reset();
    }

    // A VGA with a presenter, or one that has no graphics screen to show (no VGA).
    void UseMachine(bool graphics) {
        UseMachine(graphics ? vga_test::Recording(Log) : vga::PresenterFactory());
    }
    void UseMachine(vga::PresenterFactory factory) {
        machineScope_.reset();
        Machine.reset();
        vga::Machine::Options options = vga_test::QuickOptions();
        options.FontPath = fontPath_;
        Log = vga_test::PresenterLog{};
        Machine = std::make_unique<vga::Machine>(Driver, std::move(factory), options);
        machineScope_ = std::make_unique<vga::MachineScope>(*Machine);
    }

    // A catalogued drawing at a DOS path, with every fact set.
    TDrawing& AddDrawing(const std::string& path, uint16_t number = 7, int32_t size = 12345,
                         uint16_t kind = 0) {
        auto drawing = std::make_unique<TDrawing>(
            DrawingData("Acme Ltd", "Gearbox", "J. Smith", "Second issue", kind), path);
        drawing->Number = number;
        drawing->Size = size;
        drawing->Created.Assign("01/02/93");
        drawing->Updated.Assign("24/12/95");
        TDrawing& added = *drawing;
        Drawings()->Insert(std::move(drawing));
        return added;
    }

    vga_test::PresenterLog Log;
    std::unique_ptr<vga::Machine> Machine;

  private:
    std::string fontPath_;
    std::unique_ptr<vga::MachineScope> machineScope_;
};

}  // namespace display_test
