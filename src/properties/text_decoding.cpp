/*
 * Turns drawing texts of several encodings into UTF-8. A code page name, such as DwgCodePageName
 * gives for a header number, is mapped to iconv's name when a CodePageDecoder is built; its
 * converter is opened at the first text with a byte above 0x7F and kept until the decoder is
 * destroyed. UTF-16 and UTF-8 input is decoded by hand, and UnescapeDxfText expands the escapes of
 * a text that is already UTF-8. Input that cannot be decoded becomes U+FFFD instead of an error.
 */
#include "properties/text_decoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <optional>

#include "text/utf8.h"

namespace properties {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code pages of a .dwg's file header, by number, named as a .dxf names them.
constexpr std::array<std::string_view, 45> kDwgCodePages = {
    "",          "US_ASCII",  "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5",
    "ISO8859-6", "ISO8859-7", "ISO8859-8", "ISO8859-9", "DOS437",    "DOS850",    "DOS852",
    "DOS855",    "DOS857",    "DOS860",    "DOS861",    "DOS863",    "DOS864",    "DOS865",
    "DOS869",    "DOS932",    "MACINTOSH", "BIG5",      "KSC5601",   "JOHAB",     "DOS866",
    "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",    "ANSI_1253", "ANSI_1254", "ANSI_1255",
    "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "ANSI_936",  "ANSI_949",  "ANSI_950",
    "ANSI_1361", "ANSI_1200", "ANSI_1258",
};

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// iconv's name for a code page named as a .dxf names it; empty when it is not one of those.
std::string IconvName(std::string_view codePage) {
    // Case is folded first, so "ansi_1252" gives "CP1252" just as "ANSI_1252" does.
    const std::string name = Upper(codePage);
    // The rest of the name when it is one to four digits and nothing else, otherwise an empty
    // text. The rules below test the prefix first, because substr throws when from lies past the
    // end.
    const auto digits = [&](size_t from) {
        const std::string_view rest = std::string_view(name).substr(from);
        const bool all =
            !rest.empty() && rest.size() <= 4 &&
            std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
        return all ? std::string(rest) : std::string();
    };
    // Has to come before the general ANSI_ rule, which would make "CP1361" of ANSI_1361.
    if (name == "ANSI_1361" || name == "JOHAB")
        return "JOHAB";
    if (name == "ANSI_1200")
        return "";  // UTF-16 names no 8-bit code page
    if (name.starts_with("ANSI_") && !digits(5).empty())
        return "CP" + digits(5);
    if (name.starts_with("DOS") && !digits(3).empty())
        return "CP" + digits(3);
    if (name.starts_with("ISO8859-") && !digits(8).empty())
        return "ISO-8859-" + digits(8);
    if (name == "KSC5601")
        return "CP949";
    if (name == "BIG5" || name == "GB2312" || name == "MACINTOSH")
        return name;
    if (name == "US_ASCII")
        return "ASCII";
    return "";
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// bytes through an open converter; what it cannot take becomes U+FFFD, a byte at a time.
std::string Convert(iconv_t converter, std::string_view bytes) {
    std::string out;
    // iconv's signature wants a pointer to non-const characters, but it only reads the input.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    std::array<char, 256> buffer{};
    while (inLeft > 0) {
        // iconv moves in and to forward and lowers both counts, so output longer than the buffer
        // is gathered over several turns.
        char* to = buffer.data();
        size_t toLeft = buffer.size();
        const size_t done = iconv(converter, &in, &inLeft, &to, &toLeft);
        out.append(buffer.data(), static_cast<size_t>(to - buffer.data()));
        // E2BIG only means that the buffer is full, and the next turn goes on from in. Otherwise
        // the bytes at in are invalid or a character cut off by the end: dropping one byte keeps
        // the loop from standing still, and the call with null pointers puts the converter back in
        // its initial state.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            AppendUtf8(out, kReplacement);
            ++in, --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

// No value at the first character that is not a hex digit; "00E9" gives 14 * 16 + 9 = 233. The
// callers pass four digits, so the result stays within 0xFFFF.
std::optional<int> HexValue(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

CodePageDecoder::CodePageDecoder(std::string_view codePage) : name_(IconvName(codePage)) {
    if (name_.empty())
        name_ = "CP1252";
}

CodePageDecoder::~CodePageDecoder() {
    if (converter_ != nullptr)
        iconv_close(static_cast<iconv_t>(converter_));
}

std::string CodePageDecoder::ToUtf8(std::string_view bytes) {
    // A text of plain ASCII passes unchanged and needs no converter, whatever the code page.
    if (IsAscii(bytes))
        return std::string(bytes);
    if (!opened_) {
        const iconv_t converter = iconv_open("UTF-8", name_.c_str());
        // iconv_open reports failure as -1, not null; the rest of the class takes null for "no
        // converter".
        converter_ = converter == reinterpret_cast<iconv_t>(-1) ? nullptr : converter;
        // Set after a failure too, so that a missing code page is not looked for again at every
        // text.
        opened_ = true;
    }
    if (converter_ != nullptr)
        return Convert(static_cast<iconv_t>(converter_), bytes);
    // A host without that code page still gives the ASCII letters.
    std::string out;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80)
            out += c;
        else
            AppendUtf8(out, kReplacement);
    }
    return out;
}

std::string CodePageDecoder::MultiByteToUtf8(int codePageNumber, std::string_view bytes) {
    static constexpr std::array<std::string_view, 6> kPages = {"",         "ANSI_932",  "ANSI_950",
                                                               "ANSI_949", "ANSI_1361", "ANSI_936"};
    // The escape's number is the index into kPages, so the order of that table matters: 1 is
    // ANSI_932 and 5 is ANSI_936.
    if (codePageNumber < 1 || codePageNumber > 5) {
        std::string out;
        AppendUtf8(out, kReplacement);
        return out;
    }
    // Lives for this one call, so each call with a byte above 0x7F opens and closes a converter of
    // its own.
    CodePageDecoder decoder(kPages[static_cast<size_t>(codePageNumber)]);
    return decoder.ToUtf8(bytes);
}

// The number is the position in kDwgCodePages, so 30 gives ANSI_1252, and 45 or more gives an
// empty view. An entry moved in the table would change what drawings are decoded with.
std::string_view DwgCodePageName(uint16_t number) {
    return number < kDwgCodePages.size() ? kDwgCodePages[number] : std::string_view();
}

std::string Utf16ToUtf8(std::string_view bytes) {
    std::string out;
    // An odd byte left at the end makes no unit and is ignored.
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char32_t unit = static_cast<uint8_t>(bytes[at]) |
                              static_cast<char32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
            const char32_t low = static_cast<uint8_t>(bytes[at + 2]) |
                                 static_cast<char32_t>(static_cast<uint8_t>(bytes[at + 3])) << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                // A surrogate pair joined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The low half is skipped here and the high half by the loop's own step.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        // A high half without its partner, or a low half on its own, ends up here.
        AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
    }
    return out;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, at, cp);
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by the sequence's length: C0 AF would be 0x2F in two bytes, below the
        // least of 0x80, and so is refused. Only one byte is then skipped, so a good sequence
        // right after a bad byte is still found.
        if (length == 0 || cp < kLeast[length] || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) {
            AppendUtf8(out, kReplacement);
            ++at;
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    return out;
}

// One pass from left to right; what an escape yields is not scanned again, so "^ J" gives the two
// characters "^J" and no line feed. An escape that is incomplete or has wrong digits is copied as
// it stands, a character at a time.
std::string UnescapeDxfText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        if (rest.size() >= 7 && (rest.starts_with("\\U+") || rest.starts_with("\\u+"))) {
            if (const auto cp = HexValue(rest.substr(3, 4))) {
                const auto unit = static_cast<char32_t>(*cp);
                // Each escape is decoded by itself, so two that spell a surrogate pair give two
                // U+FFFD.
                AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
                at += 7;
                continue;
            }
        }
        if (rest.size() >= 8 && (rest.starts_with("\\M+") || rest.starts_with("\\m+"))) {
            const auto pair = HexValue(rest.substr(4, 4));
            if (rest[3] >= '1' && rest[3] <= '5' && pair) {
                // The four digits are two bytes, the high one first: \M+18140 is the bytes 81 40
                // in page 1, ANSI_932.
                const std::string bytes{static_cast<char>(*pair >> 8), static_cast<char>(*pair)};
                out += CodePageDecoder::MultiByteToUtf8(rest[3] - '0', bytes);
                at += 8;
                continue;
            }
        }
        // ^ and a character from @ to _ stand for the control character 64 below it; "^ " for ^.
        if (rest.size() >= 2 && rest[0] == '^') {
            if (rest[1] == ' ') {
                out += '^';
                at += 2;
                continue;
            }
            if (rest[1] >= '@' && rest[1] <= '_') {
                // "^J" gives 'J' - '@' = 10, a line feed.
                out += static_cast<char>(rest[1] - '@');
                at += 2;
                continue;
            }
        }
        out += rest[0];
        ++at;
    }
    return out;
}

}  // namespace properties
