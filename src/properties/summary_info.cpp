#include "properties/summary_info.h"

#include "properties/byte_cursor.h"

namespace properties {
namespace {

// One text: its length in characters (the closing NUL counted), then the characters; what
// follows a NUL inside it is not part of it.
bool Text(ByteCursor& cursor, SummaryTexts texts, CodePageDecoder& decoder, std::string& out) {
    uint16_t length = 0;
    std::string_view run;
    const size_t unit = texts == SummaryTexts::Utf16 ? 2 : 1;
    if (!cursor.U16(length) || !cursor.Bytes(length * unit, run))
        return false;
    if (texts == SummaryTexts::Utf16) {
        out = Utf16ToUtf8(run);
    } else {
        out = decoder.ToUtf8(run.substr(0, run.find('\0')));
    }
    return true;
}

}  // namespace

Outcome<DrawingProperties> ParseSummaryInfo(std::string_view bytes, SummaryTexts texts,
                                            CodePageDecoder& decoder) {
    ByteCursor cursor(bytes);
    DrawingProperties found;
    std::string revision, hyperlinkBase;
    for (std::string* text : {&found.Title, &found.Subject, &found.Author, &found.Keywords,
                              &found.Comments, &found.LastSavedBy, &revision, &hyperlinkBase}) {
        if (!Text(cursor, texts, decoder, *text))
            return Damaged("the summary information is cut short in its texts");
    }
    // Editing time, created and updated: two 32-bit numbers each.
    uint16_t count = 0;
    if (!cursor.Skip(3 * 8) || !cursor.U16(count))
        return Damaged("the summary information is cut short before its custom properties");
    for (uint16_t i = 0; i < count; ++i) {
        std::string name, value;
        if (!Text(cursor, texts, decoder, name) || !Text(cursor, texts, decoder, value))
            return Damaged("the summary information is cut short in custom property " +
                           std::to_string(i + 1) + " of " + std::to_string(count));
        if (!name.empty())
            found.Custom.emplace_back(std::move(name), std::move(value));
    }
    return found;
}

}  // namespace properties
