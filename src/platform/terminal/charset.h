#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace term {

// How one of the PC's characters is sent: its bytes, and whether they are meant for the
// terminal's line-drawing set.
struct TGlyph {
    std::string Bytes;
    bool LineDrawing = false;
};

// The bytes for all 256 characters, and the switches into the line-drawing set and out.
struct TCharset {
    std::array<TGlyph, 256> Glyphs;
    std::string LineDrawingOn;
    std::string LineDrawingOff;
};

// Every glyph as its Unicode character, in UTF-8.
TCharset Utf8Charset();

// For a locale that cannot show every glyph. encode gives a character's bytes in the locale,
// empty where it has none; a character it lacks is drawn from the line-drawing set when the
// terminal has it (pairs: terminfo's acsc, on and off: smacs and rmacs), otherwise with an
// ASCII stand-in.
TCharset NarrowCharset(const std::function<std::string(char32_t)>& encode, std::string_view pairs,
                       std::string_view on, std::string_view off);

// The charset for the locale the environment names for LC_CTYPE (the program's own locale is
// left alone) and the terminal's line-drawing set.
TCharset LocaleCharset(std::string_view pairs, std::string_view on, std::string_view off);

// The locale the environment names for LC_CTYPE, and its character set; Codeset is empty where
// that locale is not installed (the charset then goes by the name alone).
struct TLocaleFacts {
    std::string Name;
    std::string Codeset;
};
TLocaleFacts LocaleFacts();

// Whether the locale the environment names for LC_CTYPE is UTF-8, so that every Unicode
// character can be sent.
bool LocaleIsUtf8();

// Appends the bytes of the PC's character code, switching into or out of the line-drawing set
// as it needs. lineDrawing: whether the terminal is in that set, before and after.
void AppendGlyph(std::string& out, const TCharset& charset, uint8_t code, bool& lineDrawing);

// The characters of bytes 0x80..0xFF in the locale the environment names for LC_CTYPE, where
// it has one byte a character; all 0 for UTF-8 and for locales without such characters.
std::array<char32_t, 128> LocaleUpperHalf();

}  // namespace term
