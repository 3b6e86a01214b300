#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/tv/event.h"

namespace term {

// Turns the bytes a terminal sends into PC key events and mouse events, and sets the
// terminal's answers to queries (device attributes, window reports, DCS/APC/OSC strings) aside
// as replies. Pure: it never reads a clock or a file, so any byte stream can be fed to it in
// any split; the caller decides when a pending sequence has waited long enough (Expire).
class TInputDecoder {
  public:
    // Decodes bytes as they arrive; a sequence may be cut anywhere.
    void Feed(std::string_view bytes);

    // No more bytes are coming soon: settles a pending sequence (a lone ESC becomes Esc, ESC
    // and a letter Alt with it, a cut sequence is dropped).
    void Expire();

    // Whether bytes are held back waiting for the rest of a sequence.
    bool HasPartial() const noexcept { return state_ != State::Ground; }
    // Whether the pending sequence is a string (DCS, APC, OSC): replies that may take longer.
    bool InString() const noexcept { return state_ == State::String; }

    bool PopEvent(TEvent& event);
    bool HasEvents() const noexcept { return !events_.empty(); }
    // Whether a key event is queued; mouse events do not count.
    bool HasKey() const noexcept;

    // Each reply is one whole sequence as received, ESC included.
    bool PopReply(std::string& reply);
    bool HasReplies() const noexcept { return !replies_.empty(); }
    void ClearReplies() noexcept { replies_.clear(); }

    // Whether moves without a button held become events (the terminal sends them only when
    // asked for all motion).
    void SetPlainMotion(bool on) noexcept { plainMotion_ = on; }

    // Whether the terminal sends Alt as the character's eighth bit (xterm and mlterm unless told
    // otherwise): on, U+00A0..U+00FE are Alt with the ASCII character below, never typed letters.
    void SetEightBitAlt(bool on) noexcept { eightBitAlt_ = on; }
    bool EightBitAlt() const noexcept { return eightBitAlt_; }

    // A locale of one byte a character (ISO-8859-1 and the like): the characters of bytes
    // 0x80..0xFF, 0 where it has none; bytes are then read so rather than as UTF-8. All 0: UTF-8.
    void SetSingleByteInput(const std::array<char32_t, 128>& upperHalf) noexcept;

  private:
    enum class State { Ground, Utf8, Esc, Csi, CsiIgnore, LinuxFunction, X10Mouse, Ss3, String };

    void Byte(uint8_t byte);
    void GroundByte(uint8_t byte);
    void Utf8Byte(uint8_t byte);
    void EscByte(uint8_t byte);
    void CsiByte(uint8_t byte);
    void Ss3Byte(uint8_t byte);
    void StringByte(uint8_t byte);
    void LinuxFunctionByte(uint8_t byte);
    void X10MouseByte(uint8_t byte);

    void FinishCsi();
    void FinishSs3();
    void Mouse(int code, int x, int y, bool release);
    void EscPrefixed(uint8_t byte);
    void StrayUtf8Lead();
    void Character(char32_t cp);
    void FlushAltPrefix();
    void Reset();

    void Key(uint16_t code, uint16_t shifts = 0);
    void Printable(uint8_t cp437);

    State state_ = State::Ground;
    std::string seq_;          // the bytes of the pending sequence
    size_t utf8Need_ = 0;      // continuation bytes still to come
    bool stringEsc_ = false;   // the previous string byte was ESC (ST may follow)
    bool stringLong_ = false;  // the string outgrew its limit and will be dropped
    // An ESC came before the pending sequence's own: Alt with the key it sends (mlterm's Alt-F1
    // is ESC ESC [ 1 ; 3 P), or else an Esc of its own, sent before whatever the sequence gives.
    bool altPrefix_ = false;
    uint8_t heldButtons_ = 0;
    bool plainMotion_ = false;
    bool eightBitAlt_ = false;
    bool singleByte_ = false;
    std::array<char32_t, 128> upperHalf_{};
    std::deque<TEvent> events_;
    std::deque<std::string> replies_;
};

// Modifier bits of the xterm key parameter (the value minus one).
inline constexpr int kModShift = 1;
inline constexpr int kModAlt = 2;
inline constexpr int kModCtrl = 4;

}  // namespace term
