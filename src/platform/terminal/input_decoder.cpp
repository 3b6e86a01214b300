/*
 * Turns the bytes a terminal sends into key and mouse events, and sets its answers to queries
 * aside as whole strings. Feed hands each byte to the handler for the current state; that state
 * and the bytes gathered in seq_ outlive the call, so a sequence may arrive in pieces. Events and
 * answers wait in separate queues, read oldest first. An ESC may be a key or the start of
 * something longer: Expire settles what is still open, so it belongs after a pause in the input.
 * altPrefix_ remembers an ESC followed by another until it proves to be Alt or the Esc key.
 */
#include "platform/terminal/input_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "text/cp437.h"
#include "text/utf8.h"

namespace term {
namespace {

constexpr uint8_t kEsc = 0x1B;
// Longest CSI or SS3 kept; anything longer is noise and skipped to its final byte.
constexpr size_t kMaxSequence = 64;
// Longest reply string kept; a longer one is read to its end and dropped.
constexpr size_t kMaxString = 64 * 1024;

// Scan codes of the US keyboard for the printable ASCII characters (shifted ones share their
// key's code).
constexpr std::array<uint8_t, 128> BuildAsciiScans() {
    // Characters not listed below, such as the control characters, keep scan code 0.
    std::array<uint8_t, 128> scans{};
    const char* rows[] = {"1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+"};
    for (int i = 0; i < 12; ++i) {
        scans[static_cast<size_t>(rows[i][0])] = static_cast<uint8_t>(0x02 + i);
        scans[static_cast<size_t>(rows[i][1])] = static_cast<uint8_t>(0x02 + i);
    }
    const struct {
        char plain, shifted;
        uint8_t scan;
    } others[] = {{'[', '{', 0x1A}, {']', '}', 0x1B},  {';', ':', 0x27}, {'\'', '"', 0x28},
                  {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
                  {'/', '?', 0x35}, {' ', ' ', 0x39}};
    for (const auto& o : others) {
        scans[static_cast<size_t>(o.plain)] = o.scan;
        scans[static_cast<size_t>(o.shifted)] = o.scan;
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        scans[static_cast<size_t>(c)] = ScanCodeOfLetter(c);
        scans[static_cast<size_t>(c - 'A' + 'a')] = ScanCodeOfLetter(c);
    }
    return scans;
}
constexpr std::array<uint8_t, 128> kAsciiScans = BuildAsciiScans();

// The keys terminals send as sequences, with their PC codes alone and with Shift, Ctrl, Alt.
enum class TNamedKey {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
    F1,
    F11 = F1 + 10,
    F12
};

struct TNamedKeyCodes {
    uint16_t plain, shift, ctrl, alt;
};

// Shift leaves the cursor keys' codes unchanged, so there only the shift flags sent with the event
// tell the two apart. F1 to F10 have no cases of their own and are worked out after the switch.
TNamedKeyCodes CodesOf(TNamedKey key) {
    switch (key) {
        case TNamedKey::Up:
            return {kbUp, kbUp, 0x8D00, 0x9800};
        case TNamedKey::Down:
            return {kbDown, kbDown, 0x9100, 0xA000};
        case TNamedKey::Left:
            return {kbLeft, kbLeft, 0x7300, 0x9B00};
        case TNamedKey::Right:
            return {kbRight, kbRight, 0x7400, 0x9D00};
        case TNamedKey::Home:
            return {kbHome, kbHome, 0x7700, 0x9700};
        case TNamedKey::End:
            return {kbEnd, kbEnd, 0x7500, 0x9F00};
        case TNamedKey::PgUp:
            return {kbPgUp, kbPgUp, 0x8400, 0x9900};
        case TNamedKey::PgDn:
            return {kbPgDn, kbPgDn, 0x7600, 0xA100};
        // The classic framework's own codes for the clipboard keys.
        case TNamedKey::Ins:
            return {kbIns, 0x0500, 0x0400, 0xA200};
        case TNamedKey::Del:
            return {kbDel, 0x0700, 0x0600, 0xA300};
        case TNamedKey::F11:
            return {0x8500, 0x8700, 0x8900, 0x8B00};
        case TNamedKey::F12:
            return {0x8600, 0x8800, 0x8A00, 0x8C00};
        default:
            break;
    }
    // F2 to F10 have no enumerator names, only the values between F1 and F11. F5 gives n = 4, so
    // its Ctrl code is (0x5E + 4) << 8 = 0x6200.
    const int n = static_cast<int>(key) - static_cast<int>(TNamedKey::F1);
    const auto code = [n](int base) { return static_cast<uint16_t>((base + n) << 8); };
    return {code(0x3B), code(0x54), code(0x5E), code(0x68)};
}

constexpr TNamedKey FunctionKey(int n) {  // n = 1..12
    return static_cast<TNamedKey>(static_cast<int>(TNamedKey::F1) + n - 1);
}

// The keys a CSI sequence names by its final byte (ESC [ A, ESC [ 1 ; 5 A).
struct TFinalKey {
    char Final;
    TNamedKey Key;
};
constexpr TFinalKey kFinalKeys[] = {
    {'A', TNamedKey::Up},
    {'B', TNamedKey::Down},
    {'C', TNamedKey::Right},
    {'D', TNamedKey::Left},
    // xterm, VTE and kitty: Home and End in the normal cursor mode.
    {'H', TNamedKey::Home},
    {'F', TNamedKey::End},
    // xterm: F1 to F4 with a modifier (ESC [ 1 ; 5 P); plain ones come as SS3.
    {'P', FunctionKey(1)},
    {'Q', FunctionKey(2)},
    {'R', FunctionKey(3)},
    {'S', FunctionKey(4)},
};

// The keys of the VT220's ESC [ number ~.
struct TTildeKey {
    int Number;
    TNamedKey Key;
};
constexpr TTildeKey kTildeKeys[] = {
    // The Linux console, screen and tmux: Home and End (the VT220's Find and Select).
    {1, TNamedKey::Home},
    {4, TNamedKey::End},
    {2, TNamedKey::Ins},
    {3, TNamedKey::Del},
    {5, TNamedKey::PgUp},
    {6, TNamedKey::PgDn},
    // rxvt and urxvt: Home and End.
    {7, TNamedKey::Home},
    {8, TNamedKey::End},
    // rxvt, PuTTY and older xterms: F1 to F4 (the others send them as SS3).
    {11, FunctionKey(1)},
    {12, FunctionKey(2)},
    {13, FunctionKey(3)},
    {14, FunctionKey(4)},
    // F5 to F12 in every terminal, numbered as the VT220 did, skipping 16 and 22.
    {15, FunctionKey(5)},
    {17, FunctionKey(6)},
    {18, FunctionKey(7)},
    {19, FunctionKey(8)},
    {20, FunctionKey(9)},
    {21, FunctionKey(10)},
    {23, FunctionKey(11)},
    {24, FunctionKey(12)},
};

// Parses the numbers of a CSI's parameter string ("1;5", "<0;12;3"); empty fields are 0.
std::vector<int> ParseParams(std::string_view text) {
    // Starting with one field means params[0] exists even for an empty string, and callers read it
    // without a check.
    std::vector<int> params(1, 0);
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            int& p = params.back();
            // The cap keeps a long run of digits from overflowing int.
            p = std::min(p * 10 + (c - '0'), 99999);
        } else if (c == ';' || c == ':') {
            if (params.size() < 16)
                params.push_back(0);
        }
    }
    return params;
}

bool IsLetter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Alt with a printable character: letters and punctuation give their scan code, the digit row
// its own codes (Alt-1 is 0x7800).
uint16_t AltPrintable(uint8_t c) {
    // Scan codes 0x02 to 0x0D are the whole top row, '-' and '=' included: '=' has 0x0D and gives
    // 0x8300. Shifted characters share their key's code, so Alt-! equals Alt-1.
    const uint8_t scan = kAsciiScans[c & 0x7F];
    if (scan >= 0x02 && scan <= 0x0D)
        return static_cast<uint16_t>((scan - 0x02 + 0x78) << 8);
    return static_cast<uint16_t>(scan << 8);
}

}  // namespace

void TInputDecoder::Feed(std::string_view bytes) {
    for (char c : bytes)
        Byte(static_cast<uint8_t>(c));
}

// Settles an unfinished sequence as typing where it can be that. A lone ESC becomes the Esc key,
// and two of them become two Esc keys, since Key sends the remembered one first. Longer unfinished
// sequences are dropped by Reset.
void TInputDecoder::Expire() {
    switch (state_) {
        case State::Ground:
            return;
        case State::Utf8:
            StrayUtf8Lead();
            break;
        case State::Esc:
            Key(kbEsc);
            break;
        case State::Csi:
        case State::Ss3:
        case State::String:
            // Only the introducer came: it was ESC-prefixed typing (Alt-[, Alt-O, Alt-P...).
            if (seq_.size() == 2)
                EscPrefixed(static_cast<uint8_t>(seq_[1]));
            break;
        default:
            break;
    }
    Reset();
}

// Returns false and leaves event untouched when the queue is empty.
bool TInputDecoder::PopEvent(TEvent& event) {
    if (events_.empty())
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

// Looks through the whole queue, so a key waiting behind mouse events is found too.
bool TInputDecoder::HasKey() const noexcept {
    return std::any_of(events_.begin(), events_.end(),
                       [](const TEvent& e) { return e.What == evKeyDown; });
}

// A reply is the raw sequence, from its ESC to its terminator.
bool TInputDecoder::PopReply(std::string& reply) {
    if (replies_.empty())
        return false;
    reply = std::move(replies_.front());
    replies_.pop_front();
    return true;
}

void TInputDecoder::Reset() {
    // This can queue an Esc key: a remembered ESC that no key sequence has claimed as Alt by now
    // was a key press of its own.
    FlushAltPrefix();
    state_ = State::Ground;
    seq_.clear();
    utf8Need_ = 0;
    stringEsc_ = false;
    stringLong_ = false;
}

void TInputDecoder::FlushAltPrefix() {
    if (!altPrefix_)
        return;
    // Cleared before the call because Key itself calls FlushAltPrefix, which would otherwise
    // recurse without end.
    altPrefix_ = false;
    Key(kbEsc);
}

void TInputDecoder::Key(uint16_t code, uint16_t shifts) {
    // The remembered ESC came earlier, so it must enter the queue ahead of this key.
    FlushAltPrefix();
    events_.push_back(KeyEvent(code, shifts));
}

// The scan code goes in the high byte and the character in the low one: '1' gives 0x0231.
// Characters from 0x80 up have scan code 0.
void TInputDecoder::Printable(uint8_t cp437) {
    const uint8_t scan = cp437 < 0x80 ? kAsciiScans[cp437] : 0;
    Key(static_cast<uint16_t>((scan << 8) | cp437));
}

void TInputDecoder::Byte(uint8_t byte) {
    switch (state_) {
        case State::Ground:
            GroundByte(byte);
            break;
        case State::Utf8:
            Utf8Byte(byte);
            break;
        case State::Esc:
            EscByte(byte);
            break;
        case State::Csi:
            CsiByte(byte);
            break;
        case State::CsiIgnore:
            // A final byte ends the overlong sequence and is swallowed with it. A control or 8-bit
            // byte cannot belong to a CSI, so it ends the skipping and is then read as input.
            if (byte >= 0x40 && byte <= 0x7E) {
                Reset();
            } else if (byte < 0x20 || byte > 0x7E) {
                Reset();
                GroundByte(byte);
            }
            break;
        case State::LinuxFunction:
            LinuxFunctionByte(byte);
            break;
        case State::X10Mouse:
            X10MouseByte(byte);
            break;
        case State::Ss3:
            Ss3Byte(byte);
            break;
        case State::String:
            StringByte(byte);
            break;
    }
}

// Enter, Tab and Backspace are tested before the Ctrl range because they share bytes with Ctrl-M,
// Ctrl-J, Ctrl-I and Ctrl-H. Byte 0 and 0x1C to 0x1F match no branch and are ignored.
void TInputDecoder::GroundByte(uint8_t byte) {
    if (byte == kEsc) {
        state_ = State::Esc;
        seq_.assign(1, static_cast<char>(kEsc));
    } else if (byte == '\r' || byte == '\n') {
        Key(kbEnter);
    } else if (byte == '\t') {
        Key(kbTab);
    } else if (byte == 0x7F || byte == 0x08) {
        Key(kbBack);
    } else if (byte >= 0x01 && byte <= 0x1A) {
        Key(CtrlKey(static_cast<char>('A' + byte - 1)), kbCtrlShift);
    } else if (byte >= 0x20 && byte < 0x7F) {
        Printable(byte);
    } else if (byte >= 0x80 && singleByte_) {
        // With a one-byte locale, bytes from 0x80 up are not taken as UTF-8 at all; one without a
        // character there is ignored.
        if (const char32_t cp = upperHalf_[byte - 0x80])
            Character(cp);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = State::Utf8;
        seq_.assign(1, static_cast<char>(byte));
        // The number of continuation bytes still to come, read off the lead byte: 0xC3 needs 1,
        // 0xE2 needs 2, 0xF0 needs 3.
        utf8Need_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    } else if (byte >= 0x80) {
        // Not a UTF-8 lead: a terminal that sets the 8th bit for Alt.
        seq_.assign(1, static_cast<char>(byte));
        StrayUtf8Lead();
        seq_.clear();
    }
}

// Reads seq_[0] as a key with the 8th bit set for Alt: 0xE1 less that bit is 'a', so it gives
// Alt-a. Letters are accepted in any case, other characters only with eightBitAlt_, and the rest
// gives no event.
void TInputDecoder::StrayUtf8Lead() {
    const uint8_t lead = seq_.empty() ? 0 : static_cast<uint8_t>(seq_[0]);
    const uint8_t plain = lead & 0x7F;
    if (lead >= 0x80 && IsLetter(plain))
        Key(AltKey(static_cast<char>(plain)), kbAltShift);
    else if (lead >= 0x80 && eightBitAlt_ && plain > 0x20 && plain < 0x7F)
        EscPrefixed(plain);
}

void TInputDecoder::Utf8Byte(uint8_t byte) {
    if (byte < 0x80 || byte > 0xBF) {
        // The expected continuation byte did not come, so the lead is judged on its own. Reset
        // then returns to Ground, without which Byte would come straight back here with the same
        // byte.
        StrayUtf8Lead();
        Reset();
        Byte(byte);
        return;
    }
    seq_ += static_cast<char>(byte);
    if (--utf8Need_ > 0)
        return;
    char32_t cp = 0;
    // Only a character that uses up every gathered byte counts; anything else is dropped without
    // an event.
    if (DecodeUtf8(seq_, 0, cp) == seq_.size())
        Character(cp);
    Reset();
}

// With eightBitAlt_, U+00E9 becomes Alt-i (0x69); without it, it is the letter itself, which CP437
// has. U+00FF is left out of the first test because it would become 0x7F, which EscPrefixed takes
// for Backspace. U+00C1 is not in CP437, so it falls to the last test and gives Alt-A.
void TInputDecoder::Character(char32_t cp) {
    const auto code = UnicodeToCp437(cp);
    if (eightBitAlt_ && cp >= 0xA0 && cp < 0xFF)
        EscPrefixed(static_cast<uint8_t>(cp & 0x7F));
    else if (code && *code >= 0x20 && *code != 0x7F)
        Printable(*code);
    else if (!code && cp >= 0xC0 && cp <= 0xFF && IsLetter(static_cast<uint8_t>(cp & 0x7F)))
        // A terminal that sets the 8th bit for Alt, then encodes the result as UTF-8.
        Key(AltKey(static_cast<char>(cp & 0x7F)), kbAltShift);
}

void TInputDecoder::SetSingleByteInput(const std::array<char32_t, 128>& upperHalf) noexcept {
    upperHalf_ = upperHalf;
    // A table with no characters switches back to reading UTF-8.
    singleByte_ = std::any_of(upperHalf.begin(), upperHalf.end(), [](char32_t cp) { return cp; });
}

void TInputDecoder::EscPrefixed(uint8_t byte) {
    if (IsLetter(byte)) {
        Key(AltKey(static_cast<char>(byte)), kbAltShift);
    } else if (byte > 0x20 && byte < 0x7F) {
        Key(AltPrintable(byte), kbAltShift);
    } else if (byte == ' ') {
        Key(0x3900, kbAltShift);
    } else if (byte == '\r' || byte == '\n') {
        Key(0x1C00, kbAltShift);
    } else if (byte == 0x7F || byte == 0x08) {
        Key(0x0E00, kbAltShift);
    } else if (byte == '\t') {
        Key(0xA500, kbAltShift);
    } else {
        // No Alt code exists for this byte, so it becomes two keys: ESC and 0x03 give Esc, then
        // Ctrl-C.
        Key(kbEsc);
        GroundByte(byte);
    }
}

void TInputDecoder::EscByte(uint8_t byte) {
    switch (byte) {
        case '[':
            state_ = State::Csi;
            break;
        case 'O':
            state_ = State::Ss3;
            break;
        case 'P':
        case '_':
        case ']':
            // A string can never be a key, so a remembered ESC cannot be Alt for it and is sent
            // now. '[' and 'O' leave it waiting, since a key may follow.
            FlushAltPrefix();
            state_ = State::String;
            break;
        case kEsc:
            // The first may be Alt for a key sequence the second begins; it stays in Esc.
            FlushAltPrefix();
            altPrefix_ = true;
            // The second ESC is not added, so seq_ is still one byte long and the handlers' tests
            // for a bare two-byte introducer keep working.
            return;
        default:
            // Must come before EscPrefixed: it sends a remembered ESC in its turn and returns to
            // Ground, from where GroundByte may start a new sequence.
            Reset();
            EscPrefixed(byte);
            return;
    }
    seq_ += static_cast<char>(byte);
}

void TInputDecoder::CsiByte(uint8_t byte) {
    // A size of 2 means nothing has followed ESC [ yet. Only there do '[' and 'M' open special
    // forms; later on, 'M' is an ordinary final byte, as in the mouse report ESC [ < 0 ; 12 ; 3 M.
    if (seq_.size() == 2 && byte == '[') {
        state_ = State::LinuxFunction;
        return;
    }
    if (seq_.size() == 2 && byte == 'M') {
        state_ = State::X10Mouse;
        return;
    }
    if (byte < 0x20 || byte > 0x7E) {  // cut short by something else
        Reset();
        GroundByte(byte);
        return;
    }
    seq_ += static_cast<char>(byte);
    if (byte >= 0x40) {
        // FinishCsi needs seq_ and altPrefix_, and Reset clears both, so the order matters.
        FinishCsi();
        Reset();
    } else if (seq_.size() > kMaxSequence) {
        Reset();
        // Set after Reset, which would put the state back to Ground.
        state_ = State::CsiIgnore;
    }
}

// The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E, with no room for modifiers. 'C'
// gives F3, 0x3D00; other printable bytes are swallowed.
void TInputDecoder::LinuxFunctionByte(uint8_t byte) {
    Reset();
    if (byte >= 'A' && byte <= 'E')
        Key(CodesOf(FunctionKey(byte - 'A' + 1)).plain);
    else if (byte < 0x20 || byte > 0x7E)
        GroundByte(byte);
}

void TInputDecoder::X10MouseByte(uint8_t byte) {
    seq_ += static_cast<char>(byte);
    // The 'M' was not stored, so the report is complete at 5 bytes: ESC, '[', then button, column
    // and row, each sent with 32 added. Bytes 0x20 0x2A 0x25 mean button code 0 at column 10, row
    // 5. The three are taken whatever their value.
    if (seq_.size() < 5)
        return;
    const auto at = [this](size_t i) { return static_cast<int>(static_cast<uint8_t>(seq_[i])); };
    const int code = at(2) - 32;
    const int x = at(3) - 32;
    const int y = at(4) - 32;
    Reset();
    Mouse(code, x, y, (code & 3) == 3 && (code & 32) == 0);
}

// Needs a complete sequence in seq_, at least ESC [ and a final byte. FinishSs3 also calls it,
// after rewriting its own sequence in this form.
void TInputDecoder::FinishCsi() {
    std::string_view body(seq_);
    body.remove_prefix(2);
    const char final = body.back();
    body.remove_suffix(1);
    // The marker tells answers from keys that share a final byte: ESC [ ? 5 ; 7 R is a reply,
    // while ESC [ 1 ; 2 R is F3 with a modifier.
    const char marker = (!body.empty() && body[0] >= 0x3C && body[0] <= 0x3F) ? body[0] : 0;
    if (marker)
        body.remove_prefix(1);
    const bool intermediate = !body.empty() && body.back() >= 0x20 && body.back() <= 0x2F;
    const std::vector<int> params = ParseParams(body);

    // Answers to queries go to the reply queue, whatever they hold.
    const bool reply = final == 't' || (final == 'c' && marker != 0) ||
                       (final == 'y' && intermediate) || (final == 'u' && marker == '?') ||
                       (final == 'R' && marker == '?') || (final == 'n' && marker == 0) ||
                       (final == 'S' && marker == '?');
    if (reply) {
        replies_.push_back(seq_);
        return;
    }
    if (marker == '<') {
        // In this form the final byte gives press or release, 'M' or 'm', so the button number
        // stays known on release. Fewer than three numbers give no event.
        if ((final == 'M' || final == 'm') && params.size() >= 3)
            Mouse(params[0], params[1], params[2], final == 'm');
        return;
    }
    if (marker != 0 || intermediate)
        return;

    // The second number is one more than the modifier bits: 5 means 4. Absent, 0 and 1 all mean no
    // modifier.
    int modifiers = params.size() >= 2 && params[1] > 0 ? params[1] - 1 : 0;
    auto named = [&](TNamedKey key) {
        // The remembered ESC is used up as Alt here. Left set, it would make Key send an Esc key
        // first.
        if (altPrefix_) {
            altPrefix_ = false;
            modifiers |= kModAlt;
        }
        const TNamedKeyCodes codes = CodesOf(key);
        uint16_t shifts = 0;
        uint16_t code = codes.plain;
        if (modifiers & kModShift) {
            shifts |= kbShift;
            code = codes.shift;
        }
        if (modifiers & kModAlt) {
            shifts |= kbAltShift;
            code = codes.alt;
        }
        // The flags add up, but the code is that of the last modifier tested: Ctrl wins over Alt,
        // and Alt over Shift. Ctrl-Shift-Up has code 0x8D00 with both flags.
        if (modifiers & kModCtrl) {
            shifts |= kbCtrlShift;
            code = codes.ctrl;
        }
        Key(code, shifts);
    };
    if (final == 'Z')
        return Key(kbShiftTab, kbShift);
    if (final == '~') {
        for (const TTildeKey& key : kTildeKeys) {
            if (key.Number == params[0])
                return named(key.Key);
        }
        return;
    }
    for (const TFinalKey& key : kFinalKeys) {
        if (key.Final == final)
            return named(key.Key);
    }
    // Anything else (focus reports and the like) is no key.
}

void TInputDecoder::Ss3Byte(uint8_t byte) {
    // At most two digits fit; a third fails this test and is then handled as typed input by the
    // branch below.
    if (byte >= '0' && byte <= '9' && seq_.size() < 4) {  // a modifier (ESC O 5 P)
        seq_ += static_cast<char>(byte);
        return;
    }
    if (byte < 0x40 || byte > 0x7E) {
        Reset();
        GroundByte(byte);
        return;
    }
    seq_ += static_cast<char>(byte);
    FinishSs3();
    Reset();
}

void TInputDecoder::FinishSs3() {
    const char final = seq_.back();
    if (final == 'M') {  // the keypad's Enter in application mode
        Key(kbEnter);
        return;
    }
    if (std::string_view("ABCDHFPQRS").find(final) == std::string_view::npos)
        return;
    // "ESC O 5 P" means what "ESC [ 1 ; 5 P" means.
    const std::vector<int> params = ParseParams(std::string_view(seq_).substr(2, seq_.size() - 3));
    // Without a modifier the number is 1, so ESC O A becomes ESC [ 1 ; 1 A, plain Up. Going
    // through FinishCsi also lets a remembered ESC count: ESC ESC O A is Alt-Up, 0x9800.
    seq_ = "\x1b[1;" + std::to_string(params[0] > 0 ? params[0] : 1) + final;
    FinishCsi();
}

void TInputDecoder::StringByte(uint8_t byte) {
    const bool osc = seq_[1] == ']';
    if (stringEsc_) {
        stringEsc_ = false;
        if (byte == '\\') {
            if (!stringLong_)
                replies_.push_back(seq_ + "\\");
            Reset();
        } else {
            Reset();  // an ESC that is not ST begins something new
            // Replays the held ESC from Ground, so it and this byte are read as a new sequence.
            // The broken-off string gives no reply.
            GroundByte(kEsc);
            Byte(byte);
        }
        return;
    }
    if (byte == kEsc) {
        stringEsc_ = true;
        if (!stringLong_)
            seq_ += static_cast<char>(byte);
        return;
    }
    if (osc && byte == 0x07) {
        if (!stringLong_)
            replies_.push_back(seq_ + "\x07");
        Reset();
        return;
    }
    if (stringLong_)
        return;
    seq_ += static_cast<char>(byte);
    if (seq_.size() > kMaxString) {
        stringLong_ = true;
        // Frees the bulk but keeps the introducer, because seq_[1] still decides whether BEL ends
        // the string.
        seq_.resize(2);
    }
}

// Takes a button code and one-based cell position, which become zero-based, with 0 as the least.
// The low two bits of code are the button (0 left, 1 middle, 2 right, 3 none) and 32 marks motion.
void TInputDecoder::Mouse(int code, int x, int y, bool release) {
    FlushAltPrefix();
    if (code < 0 || (code & (64 | 128)))  // wheel and extra buttons
        return;
    const int button = code & 3;
    const uint8_t mask = button == 0 ? mbLeftButton : button == 2 ? mbRightButton : 0;
    TEvent event;
    event.Mouse.Where = {std::max(x - 1, 0), std::max(y - 1, 0)};
    if (code & 32) {
        event.What = evMouseMove;
        event.Mouse.Buttons = button == 3 ? 0 : mask;
        // Movement with no button down is passed on only if plainMotion_ is set; a drag with the
        // middle button is dropped.
        if (event.Mouse.Buttons == 0 && (button != 3 || !plainMotion_))
            return;
    } else if (release) {
        // X10 reports do not say which button went up.
        heldButtons_ = button == 3 ? 0 : static_cast<uint8_t>(heldButtons_ & ~mask);
        if (button == 1)
            return;
        event.What = evMouseUp;
        // An Up event carries the buttons still held, a Down event only the one just pressed. With
        // left and right down, letting go of left reports right; a release with button 3 clears
        // both.
        event.Mouse.Buttons = heldButtons_;
    } else {
        if (mask == 0)
            return;
        heldButtons_ |= mask;
        event.What = evMouseDown;
        event.Mouse.Buttons = mask;
    }
    events_.push_back(event);
}

}  // namespace term
