#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/local_clock.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/tv/driver.h"

// The driver for a real terminal on standard input and output: alternate screen, raw keys,
// SGR mouse reports. Whichever way the program ends (destruction, exit, a crash) the terminal is
// given back as it was found. INT, TERM, HUP and QUIT only ask the program to leave
// (LeaveRequested); after HUP nothing more is written to the terminal. One instance at a time.
// While suspended for another program, Ctrl-C and Ctrl-\ reach only that program and Ctrl-Z
// stops both.
class TTerminalDriver final : public TDriver {
  public:
    // Takes over the terminal; null, with the reason in error, when there is none to take.
    static std::unique_ptr<TTerminalDriver> Open(std::string& error);
    ~TTerminalDriver() override;

    TTerminalDriver(const TTerminalDriver&) = delete;
    TTerminalDriver& operator=(const TTerminalDriver&) = delete;

    TPoint Size() const noexcept override { return size_; }
    void Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override;
    bool WaitEvent(TEvent& event, int timeoutMs) override;
    bool KeyPending() override;
    uint64_t Milliseconds() override;
    TTimeOfDay TimeOfDay() override;
    void Invalidate() override { encoder_.Invalidate(); }
    bool Suspend() override;
    void Resume() override;
    void WriteRaw(std::string_view bytes) override;
    std::string Query(std::string_view request,
                      const std::function<bool(std::string_view)>& complete,
                      int timeoutMs) override;
    TPoint CellPixelSize() override;
    TLeaveRequest LeaveRequested() override;
    // The signal that asked the program to leave, 0 when none did; it outlives the driver.
    static int LeaveSignal() noexcept;

    term::TColorMode ColorMode() const noexcept { return encoder_.Mode(); }
    // Mouse moves are reported while a button is held; on: also without one.
    void ReportAllMouseMoves(bool on);

    // Only Open can make one.
    class TOpenKey {
        friend class TTerminalDriver;
        TOpenKey() = default;
    };
    TTerminalDriver(TOpenKey, term::TColorMode mode, int escapeDelayMs);

  private:
    void Enter() noexcept;
    void ReadInput(int timeoutMs) noexcept;
    bool HandleWakeups(TEvent& event);
    bool UpdateSize() noexcept;
    void SettleStaleEscape() noexcept;
    void Write(std::string_view bytes) noexcept;

    term::TInputDecoder decoder_;
    term::TScreenEncoder encoder_;
    TLocalClock clock_;
    TPoint size_{80, 25};
    int escapeDelayMs_;
    uint64_t lastInputMs_ = 0;
    bool inputClosed_ = false;
    bool suspended_ = false;
    bool resizePending_ = false;
    bool allMouseMoves_ = false;
    bool cellSizeKnown_ = false;
    TPoint cellSize_;
};
