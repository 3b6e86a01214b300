/*
 * Turns a rule's text into a list of levels and back, and lays those levels over the directories
 * of a path to fill fields. Reading and writing share the table kLevelNames, so what PathRuleText
 * writes for a rule, ReadPathRule takes again. DirBelow gives the relative directory that
 * FillFromPath walks, one directory to a level. FieldIsEmpty decides for every field whether it
 * may be filled.
 */
#include "fill/path_rule.h"

#include <array>
#include <optional>

#include "platform/dos/names.h"

namespace {

struct TLevelName {
    std::string_view Text;
    TRuleLevel Level;
};

// LevelOf and TextOf both search this table; a level missing here could not be read and would be
// written as an empty text.
constexpr std::array<TLevelName, 5> kLevelNames = {{{"{client}", TRuleLevel::Client},
                                                    {"{product}", TRuleLevel::Product},
                                                    {"{salesman}", TRuleLevel::Salesman},
                                                    {"{comments}", TRuleLevel::Comments},
                                                    {"*", TRuleLevel::Skip}}};

constexpr std::string_view kBlanks = " \t";

std::optional<TRuleLevel> LevelOf(std::string_view text) {
    for (const TLevelName& name : kLevelNames) {
        if (dos::EqualIgnoringCase(text, name.Text))
            return name.Level;
    }
    return std::nullopt;
}

std::string_view TextOf(TRuleLevel level) {
    for (const TLevelName& name : kLevelNames) {
        if (name.Level == level)
            return name.Text;
    }
    return {};
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Takes at as an index from 0 and keeps it counted from 1. The levels read so far are dropped, so
// a refused reading carries an empty rule.
TPathRuleReading Refused(std::string problem, size_t at) {
    TPathRuleReading reading;
    reading.Problem = std::move(problem);
    reading.At = at + 1;
    return reading;
}

// Answers 1 when name was cut and 0 otherwise; a name of exactly N characters still fits. A field
// already given answers 0 too, however long the name.
template <size_t N>
int FillField(PString<N>& field, std::string_view name) {
    if (!FieldIsEmpty(field.Str()))
        return 0;
    field.Assign(name.substr(0, N));
    return name.size() > N ? 1 : 0;
}

}  // namespace

std::optional<std::string_view> DirBelow(std::string_view dir, std::string_view top) noexcept {
    if (dir.size() < top.size() || !dos::EqualIgnoringCase(dir.substr(0, top.size()), top))
        return std::nullopt;
    if (dir.size() == top.size())
        return std::string_view();
    // A match must end where a directory name ends: with top "C:\WORK", "C:\WORK\ACME" gives
    // "ACME", but "C:\WORKS" is not below it.
    if (dir[top.size()] != '\\')
        return std::nullopt;
    return dir.substr(top.size() + 1);
}

bool FieldIsEmpty(std::string_view text) noexcept {
    return text.empty() || text == NoneText;
}

TPathRuleReading ReadPathRule(std::string_view text) {
    TPathRuleReading reading;
    if (text.find_first_not_of(kBlanks) == std::string_view::npos)
        return reading;
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        const std::string_view part = text.substr(start, end - start);
        const size_t first = part.find_first_not_of(kBlanks);
        // This also refuses a separator at either end: "{client}\" leaves an empty part at index
        // 9, reported as character 10.
        if (first == std::string_view::npos)
            return Refused("a level of the rule is empty", start);
        const size_t last = part.find_last_not_of(kBlanks);
        const std::string_view level = part.substr(first, last - first + 1);
        const std::optional<TRuleLevel> known = LevelOf(level);
        if (!known) {
            return Refused("\"" + std::string(level) +
                               "\" is none of {client}, {product}, {salesman}, {comments} and *",
                           start + first);
        }
        for (TRuleLevel earlier : reading.Rule.Levels) {
            // Skip may come again and again, since it fills no field.
            if (*known != TRuleLevel::Skip && earlier == *known)
                return Refused(std::string(TextOf(*known)) + " is named twice", start + first);
        }
        reading.Rule.Levels.push_back(*known);
        if (end == text.size())
            return reading;
        start = end + 1;
    }
}

std::string PathRuleProblem(std::string_view text, const TPathRuleReading& reading) {
    return "Fields from the path \"" + std::string(text) + "\" cannot be used: at character " +
           std::to_string(reading.At) + ", " + reading.Problem + ".";
}

std::string PathRuleText(const TPathRule& rule) {
    std::string text;
    for (TRuleLevel level : rule.Levels) {
        if (!text.empty())
            text += '\\';
        text += TextOf(level);
    }
    return text;
}

// Each level uses up its directory even when its field is already given, so later levels keep
// their places. With {client}\{product} and "ACME\PUMPS\OLD", Client takes "ACME", Product
// "PUMPS", and "OLD" is left over.
int FillFromPath(const TPathRule& rule, std::string_view relativeDir, TDrawingData& data) {
    int cuts = 0;
    size_t start = 0;
    for (TRuleLevel level : rule.Levels) {
        // After the last directory start is one past the end: "ACME" leaves it at 5 with a size of
        // 4, and the remaining levels fill nothing.
        if (start > relativeDir.size())
            break;
        size_t end = relativeDir.find('\\', start);
        if (end == std::string_view::npos)
            end = relativeDir.size();
        const std::string_view name = relativeDir.substr(start, end - start);
        start = end + 1;
        // An empty relativeDir gets here on the first level, as start 0 is not past its size of 0.
        if (name.empty())
            break;
        switch (level) {
            case TRuleLevel::Client:
                cuts += FillField(data.Client, name);
                break;
            case TRuleLevel::Product:
                cuts += FillField(data.Product, name);
                break;
            case TRuleLevel::Salesman:
                cuts += FillField(data.Salesman, name);
                break;
            case TRuleLevel::Comments:
                cuts += FillField(data.Comments, name);
                break;
            case TRuleLevel::Skip:
                break;
        }
    }
    return cuts;
}
