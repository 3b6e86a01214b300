#pragma once

#include <array>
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
    // Asks for the cell's pixel size with the request when the window's size holds none.
    void SendQuery(std::string_view request, std::function<bool(std::string_view)> complete,
                   int budgetMs) override;
    std::string TakeReply() override;
    // From the window's size when it has pixels, else the terminal's last answer; asked again
    // (without waiting) after every change of size that the terminal has answered before.
    TPoint CellPixelSize() override;
    // The window's size in pixels as the terminal gives it with the size in cells; {0, 0}
    // where it leaves them out.
    static TPoint WindowPixelSize() noexcept;
    TLeaveRequest LeaveRequested() override;
    // The signal that asked the program to leave, 0 when none did; it outlives the driver.
    static int LeaveSignal() noexcept;
    bool WaitInput(int timeoutMs) override;
    unsigned ScreenChanges() const noexcept override { return screenChanges_; }
    int IdleWaitMs() override;

    // How often a wait for input has returned: what an idle program costs the machine.
    uint64_t Wakeups() const noexcept { return wakeups_; }
    // Whether an Alt chord is expected as an eight-bit character (see TInputDecoder).
    bool EightBitAlt() const noexcept { return decoder_.EightBitAlt(); }

    term::TColorMode ColorMode() const noexcept { return encoder_.Mode(); }

    // What the terminal answered to the driver's own questions so far.
    struct TAnswers {
        int AltMode = -1;             // mode 1036 (see term::ModeReportState); -1 no answer
        int SynchronizedOutput = -1;  // mode 2026, the same
        TPoint Cell;                  // the cell's pixels (ESC [ 16 t); 0 before an answer
    };
    const TAnswers& Answers() const noexcept { return answers_; }
    // Screen updates are sent whole between the marks of mode 2026 (the terminal said it has it).
    bool SynchronizedOutput() const noexcept {
        return answers_.SynchronizedOutput == 1 || answers_.SynchronizedOutput == 2;
    }
    // Mouse moves are reported while a button is held; on: also without one.
    void ReportAllMouseMoves(bool on);

    // Only Open can make one.
    class TOpenKey {
        friend class TTerminalDriver;
        TOpenKey() = default;
    };
    // What Open found out about the terminal and the user's settings.
    struct TSetup {
        std::string Term;  // TERM
        bool TerminfoFound = false;
        bool CursorAddressing = false;  // refused without
        term::TColorMode Mode = term::TColorMode::Colors8;
        std::string ColorReason;
        term::TLocaleFacts Locale;
        term::TCharset Charset;
        std::string LineDrawingEnable;          // sent on taking the terminal
        std::array<char32_t, 128> UpperHalf{};  // see TInputDecoder::SetSingleByteInput
        int EscapeDelayMs = 30;
        std::string AltSetting;  // VESK_ALT
        bool XtermFamily = false;
    };
    TTerminalDriver(TOpenKey, TSetup setup);
    // What Open would find now; needs no terminal (for a report).
    static TSetup Examine();

  private:
    void Enter() noexcept;
    void ReadInput(int timeoutMs) noexcept;
    bool HandleWakeups(TEvent& event);
    void TakeWakeups();
    void NoteReply(std::string_view reply);
    void DropReplies();
    void Collect(std::string_view reply);
    void AwaitOpenQuery();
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
    // The reply SendQuery's request is collecting until TakeReply takes it.
    struct TPendingQuery {
        std::function<bool(std::string_view)> Complete;
        std::string Reply;
        uint64_t Deadline = 0;
        bool Open = false;
        bool Whole = false;
    };
    TPendingQuery pending_;
    TAnswers answers_;
    std::string altSetting_;
    std::string lineDrawingEnable_;
    bool xtermFamily_ = false;
    uint64_t wakeups_ = 0;
    unsigned screenChanges_ = 0;
};
