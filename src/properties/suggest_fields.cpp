#include "properties/suggest_fields.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "text/cp437.h"
#include "text/utf8.h"

namespace properties {
namespace {

bool NamedAs(std::string_view name, std::string_view field) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return std::equal(name.begin(), name.end(), field.begin(), field.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// The values of the custom properties of that name (lower case), in their order.
std::vector<std::string_view> Custom(const DrawingProperties& properties, std::string_view field) {
    std::vector<std::string_view> values;
    for (const auto& [name, value] : properties.Custom) {
        if (NamedAs(name, field))
            values.push_back(value);
    }
    return values;
}

bool IsControl(char32_t cp) {
    return cp < 0x20 || cp == 0x7F;
}

struct Character {
    char Code;
    bool Unknown;
};

// text in CP437 within room characters: the blanks around it dropped, each run of line ends,
// tabs and other control characters inside it one blank. A character CP437 lacks, or has only
// among its control codes (which would end a line of a report), becomes "?".
std::string Fitted(std::string_view text, size_t room, SuggestedFields& counts) {
    std::vector<Character> characters;
    bool inControls = false;
    for (size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, at, cp);
        at += std::max<size_t>(length, 1);
        if (length > 0 && IsControl(cp)) {
            if (!inControls)
                characters.push_back({' ', false});
            inControls = true;
            continue;
        }
        inControls = false;
        const auto code = length > 0 ? UnicodeToCp437(cp) : std::nullopt;
        if (code && *code >= 0x20 && *code != 0x7F)
            characters.push_back({static_cast<char>(*code), false});
        else
            characters.push_back({'?', true});
    }
    const auto blank = [](const Character& c) { return c.Code == ' '; };
    const auto trimEnd = [&] {
        while (!characters.empty() && blank(characters.back()))
            characters.pop_back();
    };
    trimEnd();
    const auto first = std::find_if_not(characters.begin(), characters.end(), blank);
    characters.erase(characters.begin(), first);
    if (characters.size() > room) {
        characters.resize(room);
        ++counts.Cuts;
        trimEnd();
    }
    std::string out;
    for (const Character& c : characters) {
        out += c.Code;
        counts.Unknown += c.Unknown ? 1 : 0;
    }
    return out;
}

// The first of the texts that leaves something once fitted, and what it counted.
std::string FirstFitted(const std::vector<std::string_view>& texts, size_t room,
                        SuggestedFields& counts) {
    for (const std::string_view text : texts) {
        SuggestedFields own;
        std::string fitted = Fitted(text, room, own);
        if (!fitted.empty()) {
            counts.Unknown += own.Unknown;
            counts.Cuts += own.Cuts;
            return fitted;
        }
    }
    return {};
}

}  // namespace

SuggestedFields SuggestFields(const DrawingProperties& properties, const FieldRooms& rooms) {
    SuggestedFields fields;
    std::vector<std::string_view> comments = Custom(properties, "comments");
    comments.insert(comments.end(), {properties.Title, properties.Subject, properties.Comments});
    fields.Client = FirstFitted(Custom(properties, "client"), rooms.Client, fields);
    fields.Product = FirstFitted(Custom(properties, "product"), rooms.Product, fields);
    fields.Salesman = FirstFitted(Custom(properties, "salesman"), rooms.Salesman, fields);
    fields.Comments = FirstFitted(comments, rooms.Comments, fields);
    return fields;
}

}  // namespace properties
