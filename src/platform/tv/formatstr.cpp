/*
 * Expands a format in one pass from left to right. FormatStr copies plain characters and, at a
 * '%', has ParseDirective read the flags, width and letter, Convert make the text and Pad widen
 * it. Parameters are taken strictly in order, one for each complete directive.
 */
#include "platform/tv/formatstr.h"

#include <algorithm>

namespace {

// Widths beyond this are taken as this; a field wider than a screen line helps nobody.
constexpr size_t kMaxWidth = 255;

struct Directive {
    bool leftJustify = false;
    bool zeroPad = false;
    size_t width = 0;
    char kind = 0;
};

// Reads flags, width and kind after a '%' at pos; false when no kind letter follows them.
bool ParseDirective(std::string_view format, size_t& pos, Directive& d) {
    // Works on a copy of pos, which moves only on success. After a failure the caller writes the
    // '%' and goes on right behind it, so "%5q" comes out unchanged.
    size_t at = pos;
    for (; at < format.size() && (format[at] == '-' || format[at] == '0'); ++at) {
        if (format[at] == '-')
            d.leftJustify = true;
        else
            d.zeroPad = true;
    }
    // Leading zeros were already taken as flags, so "%05d" has width 5. Capping at every digit
    // also keeps a long run of digits from overflowing.
    for (; at < format.size() && format[at] >= '0' && format[at] <= '9'; ++at)
        d.width = std::min(kMaxWidth, d.width * 10 + static_cast<size_t>(format[at] - '0'));
    if (at >= format.size())
        return false;
    char kind = format[at];
    if (kind != 'd' && kind != 'D' && kind != 'x' && kind != 'X' && kind != 'c' && kind != 's')
        return false;
    d.kind = kind;
    pos = at + 1;
    return true;
}

std::string Decimal(int32_t number) {
    return std::to_string(number);
}

std::string Hexadecimal(int32_t number, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Unsigned, so that the shift brings in zeros and the loop ends: -1 gives eight f digits. The
    // test at the bottom lets 0 yield "0".
    auto value = static_cast<uint32_t>(number);
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

std::string Convert(const Directive& d, const TFormatParam& param) {
    // The parameter's own type decides before the letter does, so the std::get below cannot meet a
    // text.
    if (const auto* text = std::get_if<std::string>(&param.Value()))
        return *text;
    int32_t number = std::get<int32_t>(param.Value());
    switch (d.kind) {
        case 'x':
        case 'X':
            return Hexadecimal(number, d.kind == 'X');
        case 'c':
            return std::string(1, static_cast<char>(number));
        default:
            return Decimal(number);
    }
}

void Pad(const Directive& d, bool numeric, std::string& text) {
    if (text.size() >= d.width)
        return;
    size_t fill = d.width - text.size();
    if (d.leftJustify) {
        text.append(fill, ' ');
    } else if (d.zeroPad && numeric) {
        // Zeros go behind a minus sign: -42 in width 6 becomes "-00042". Left justification is
        // tested first and so overrides zero padding.
        size_t signLength = !text.empty() && text[0] == '-' ? 1 : 0;
        text.insert(signLength, fill, '0');
    } else {
        text.insert(0, fill, ' ');
    }
}

}  // namespace

std::string FormatStr(std::string_view format, std::initializer_list<TFormatParam> params) {
    std::string result;
    const TFormatParam* next = params.begin();
    size_t pos = 0;
    while (pos < format.size()) {
        char c = format[pos++];
        if (c != '%') {
            result += c;
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            result += '%';
            ++pos;
            continue;
        }
        Directive d;
        if (!ParseDirective(format, pos, d)) {
            result += '%';
            continue;
        }
        // The directive is dropped whole, without even the spaces of its width.
        if (next == params.end())
            continue;
        const TFormatParam& param = *next++;
        // Numbers shown by %c or %s are padded with spaces even when the 0 flag is given.
        bool numeric =
            std::holds_alternative<int32_t>(param.Value()) && d.kind != 'c' && d.kind != 's';
        std::string field = Convert(d, param);
        Pad(d, numeric, field);
        result += field;
    }
    return result;
}
