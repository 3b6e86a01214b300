/*
 * Works out which bytes show each of the 256 CP437 codes on the user's terminal. A UTF-8 locale
 * gets the characters themselves; in others NarrowCharset tries the locale's encoding, then the
 * terminal's line-drawing set, then plain ASCII. The locale functions switch this thread to the
 * user's locale and must switch back before they free it. AppendGlyph then uses the finished
 * table, switching line drawing on and off as the glyphs need it.
 */
#include "platform/terminal/charset.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "text/cp437.h"
#include "text/utf8.h"

namespace term {
namespace {

// A character's stand-ins: in the VT100 line-drawing set (0 for none) and in ASCII.
struct TStandIn {
    char lineDrawing;
    char ascii;
};

// The box characters by the directions their lines leave the cell in: up, down, left, right.
constexpr uint8_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
constexpr uint8_t kBoxShapes[0xDA - 0xB3 + 1] = {
    kUp | kDown,                   // B3
    kUp | kDown | kLeft,           // B4
    kUp | kDown | kLeft,           // B5
    kUp | kDown | kLeft,           // B6
    kDown | kLeft,                 // B7
    kDown | kLeft,                 // B8
    kUp | kDown | kLeft,           // B9
    kUp | kDown,                   // BA
    kDown | kLeft,                 // BB
    kUp | kLeft,                   // BC
    kUp | kLeft,                   // BD
    kUp | kLeft,                   // BE
    kDown | kLeft,                 // BF
    kUp | kRight,                  // C0
    kUp | kLeft | kRight,          // C1
    kDown | kLeft | kRight,        // C2
    kUp | kDown | kRight,          // C3
    kLeft | kRight,                // C4
    kUp | kDown | kLeft | kRight,  // C5
    kUp | kDown | kRight,          // C6
    kUp | kDown | kRight,          // C7
    kUp | kRight,                  // C8
    kDown | kRight,                // C9
    kUp | kLeft | kRight,          // CA
    kDown | kLeft | kRight,        // CB
    kUp | kDown | kRight,          // CC
    kLeft | kRight,                // CD
    kUp | kDown | kLeft | kRight,  // CE
    kUp | kLeft | kRight,          // CF
    kUp | kLeft | kRight,          // D0
    kDown | kLeft | kRight,        // D1
    kDown | kLeft | kRight,        // D2
    kUp | kRight,                  // D3
    kUp | kRight,                  // D4
    kDown | kRight,                // D5
    kDown | kRight,                // D6
    kUp | kDown | kLeft | kRight,  // D7
    kUp | kDown | kLeft | kRight,  // D8
    kUp | kLeft,                   // D9
    kDown | kRight,                // DA
};

// Gives the VT100 letter for a shape. The table holds shapes of two, three or four directions, and
// the cases cover those of two and three, so the default is the crossing of all four.
char BoxLineDrawing(uint8_t shape) {
    switch (shape) {
        case kUp | kDown:
            return 'x';
        case kLeft | kRight:
            return 'q';
        case kDown | kRight:
            return 'l';
        case kDown | kLeft:
            return 'k';
        case kUp | kRight:
            return 'm';
        case kUp | kLeft:
            return 'j';
        case kUp | kDown | kRight:
            return 't';
        case kUp | kDown | kLeft:
            return 'u';
        case kDown | kLeft | kRight:
            return 'w';
        case kUp | kLeft | kRight:
            return 'v';
        default:
            return 'n';
    }
}

TStandIn StandInFor(uint8_t code) {
    if (code >= 0xB3 && code <= 0xDA) {
        const uint8_t shape = kBoxShapes[code - 0xB3];
        // ASCII can draw the two straight lines; corners, tees and crossings become '+'.
        const char ascii = shape == (kUp | kDown) ? '|' : shape == (kLeft | kRight) ? '-' : '+';
        return {BoxLineDrawing(shape), ascii};
    }
    switch (code) {
        // The three shades share the one checkerboard of the line-drawing set, but stay distinct
        // in ASCII.
        case 0xB0:
            return {'a', '.'};
        case 0xB1:
            return {'a', ':'};
        case 0xB2:
            return {'a', '#'};
        case 0xDB:
        case 0xFE:
            return {'0', '#'};
        // The half blocks have no line-drawing letter here, so they go straight to ASCII.
        case 0xDC:
            return {0, '_'};
        case 0xDD:
        case 0xDE:
            return {0, '|'};
        case 0xDF:
            return {0, '~'};
        case 0x18:
        case 0x1E:
            return {'-', '^'};
        case 0x19:
        case 0x1F:
            return {'.', 'v'};
        case 0x1A:
        case 0x10:
            return {'+', '>'};
        case 0x1B:
        case 0x11:
            return {',', '<'};
        case 0x07:
        case 0xF9:
        case 0xFA:
            return {'~', '.'};
        case 0xF8:
            return {'f', 'o'};
        case 0xF1:
            return {'g', '+'};
        case 0xF3:
            return {'y', '<'};
        case 0xF2:
            return {'z', '>'};
        case 0xE3:
            return {'{', 'n'};
        case 0x9C:
            return {'}', 'L'};
        case 0xFF:
            return {0, ' '};
        // Accented letters, among others, end here when the locale cannot encode them.
        default:
            return {0, '?'};
    }
}

// The terminal's character for a VT100 line-drawing one; 0 when it has none.
char TerminalLineDrawing(std::string_view pairs, char vt100) {
    // The pairs are a VT100 letter followed by the terminal's own character: in "qaxb", 'x' gives
    // 'b'. The bound i + 1 leaves out an odd character at the end, which has no partner.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == vt100)
            return pairs[i + 1];
    }
    return 0;
}

std::string EncodeInLocale(char32_t cp) {
    char bytes[MB_LEN_MAX];
    // A fresh state for each character keeps one conversion from affecting the next.
    std::mbstate_t state{};
    const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(cp), &state);
    if (n == static_cast<size_t>(-1) || n == 0)
        return {};
    return std::string(bytes, n);
}

std::string NoneInLocale(char32_t) {
    return {};
}

// The locale the environment names for LC_CTYPE.
std::string_view LocaleName() {
    // The order is that of POSIX: LC_ALL overrides LC_CTYPE, which overrides LANG. A variable set
    // to nothing counts as unset.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

bool NamesUtf8(std::string_view locale) {
    const auto has = [locale](std::string_view part) {
        // Only the locale's side is put in lower case, so part must be given in lower case:
        // "UTF-8" in a name is found by "utf-8".
        return std::search(locale.begin(), locale.end(), part.begin(), part.end(),
                           [](char a, char b) {
                               // The cast keeps bytes above 0x7F from reaching tolower as negative
                               // numbers, for which it is undefined.
                               return std::tolower(static_cast<unsigned char>(a)) == b;
                           }) != locale.end();
    };
    return has("utf-8") || has("utf8");
}

}  // namespace

TCharset Utf8Charset() {
    TCharset charset;
    for (int code = 0; code < 256; ++code)
        AppendUtf8(charset.Glyphs[static_cast<size_t>(code)].Bytes,
                   Cp437ToUnicode(static_cast<uint8_t>(code)));
    return charset;
}

TCharset NarrowCharset(const std::function<std::string(char32_t)>& encode, std::string_view pairs,
                       std::string_view on, std::string_view off) {
    TCharset charset;
    charset.LineDrawingOn = on;
    charset.LineDrawingOff = off;
    for (int code = 0; code < 256; ++code) {
        TGlyph& glyph = charset.Glyphs[static_cast<size_t>(code)];
        const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(code));
        // ASCII skips encode, so letters and digits come through even with NoneInLocale.
        glyph.Bytes = cp < 0x80 ? std::string(1, static_cast<char>(cp)) : encode(cp);
        if (!glyph.Bytes.empty())
            continue;
        const TStandIn standIn = StandInFor(static_cast<uint8_t>(code));
        // Without a sequence to switch line drawing on, its letters would show as letters, so the
        // ASCII form is taken.
        const char drawn = standIn.lineDrawing && !on.empty()
                               ? TerminalLineDrawing(pairs, standIn.lineDrawing)
                               : 0;
        // The flag must go with the byte: AppendGlyph reads it to decide whether 'q' is to be a
        // line or a letter.
        glyph.LineDrawing = drawn != 0;
        glyph.Bytes.assign(1, drawn ? drawn : standIn.ascii);
    }
    return charset;
}

TCharset LocaleCharset(std::string_view pairs, std::string_view on, std::string_view off) {
    // Only this thread, only for the while: case rules of the program's text stay the C ones.
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))  // named but not installed: go by its name
        return NamesUtf8(LocaleName()) ? Utf8Charset()
                                       : NarrowCharset(NoneInLocale, pairs, on, off);
    // Must come before nl_langinfo and the table, as both the codeset and EncodeInLocale go by the
    // thread's current locale. The codeset's text belongs to that locale, so it is compared before
    // the locale is put back and freed.
    const locale_t previous = ::uselocale(user);
    const std::string_view codeset = ::nl_langinfo(CODESET);
    TCharset charset =
        codeset == "UTF-8" ? Utf8Charset() : NarrowCharset(EncodeInLocale, pairs, on, off);
    ::uselocale(previous);
    ::freelocale(user);
    return charset;
}

TLocaleFacts LocaleFacts() {
    TLocaleFacts facts;
    // Set before the locale is loaded, so the name is told even when the locale is not installed.
    facts.Name = LocaleName();
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return facts;
    const locale_t previous = ::uselocale(user);
    facts.Codeset = ::nl_langinfo(CODESET);
    ::uselocale(previous);
    ::freelocale(user);
    return facts;
}

// Decides by the same rules as LocaleCharset, including the fall back to the locale's name, so the
// two agree while the environment stays the same.
bool LocaleIsUtf8() {
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return NamesUtf8(LocaleName());
    const locale_t previous = ::uselocale(user);
    const bool utf8 = std::string_view(::nl_langinfo(CODESET)) == "UTF-8";
    ::uselocale(previous);
    ::freelocale(user);
    return utf8;
}

// lineDrawing is the terminal's present state, kept by the caller from one call to the next. A
// switch is written only on a change, so two line glyphs and a letter cost one on and one off.
// Nothing is switched off after the last glyph, so a caller must look at the flag before it adds
// other text.
void AppendGlyph(std::string& out, const TCharset& charset, uint8_t code, bool& lineDrawing) {
    const TGlyph& glyph = charset.Glyphs[code];
    if (glyph.LineDrawing != lineDrawing) {
        out += glyph.LineDrawing ? charset.LineDrawingOn : charset.LineDrawingOff;
        lineDrawing = glyph.LineDrawing;
    }
    out += glyph.Bytes;
}

// Gives the characters of bytes 0x80 to 0xFF in a single-byte locale, at byte - 0x80: in ISO
// 8859-1, byte 0xE9 puts U+00E9 at 0x69. An entry of 0 means that the byte has no usable
// character.
std::array<char32_t, 128> LocaleUpperHalf() {
    std::array<char32_t, 128> upper{};
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return upper;
    const locale_t previous = ::uselocale(user);
    // MB_CUR_MAX follows the current locale, so it is asked after the switch. In a multibyte
    // locale a lone upper byte need not be a character, and the array stays zero.
    if (MB_CUR_MAX == 1) {
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const char c = static_cast<char>(byte);
            wchar_t wide = 0;
            std::mbstate_t state{};
            // Bytes that are invalid in the locale do not give 1, and results below 0xA0 are left
            // out, which drops the control characters U+0080 to U+009F.
            if (std::mbrtowc(&wide, &c, 1, &state) == 1 && wide >= 0xA0)
                upper[static_cast<size_t>(byte - 0x80)] = static_cast<char32_t>(wide);
        }
    }
    ::uselocale(previous);
    ::freelocale(user);
    return upper;
}

}  // namespace term
