#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "properties/dxf_groups.h"
#include "properties/format_readers.h"
#include "properties/outcome.h"
#include "properties/text_decoding.h"

namespace properties {
namespace {

using Pair = std::pair<std::string, std::string>;

// What the file says, as its bytes stand: decoded once the code page is known.
struct RawProperties {
    std::optional<std::string> Release;   // $ACADVER
    std::optional<std::string> CodePage;  // $DWGCODEPAGE
    // From the header: $LASTSAVEDBY, the custom pairs, and the summary texts some writers put
    // there ($TITLE, ...).
    std::optional<std::string> LastSavedBy, Title, Subject, Author, Keywords, Comments;
    std::vector<Pair> HeaderCustom;
    bool FoundRecord = false;                   // the DWGPROPS record
    std::optional<std::string> RecordTexts[7];  // groups 2, 3, 4, 6, 7, 8, 9 of it
    std::vector<Pair> RecordCustom;             // its groups 300 to 309, name=value
};

int ReleaseNumber(std::string_view release) {
    int number = 0;
    if (release.size() != 6 || !release.starts_with("AC"))
        return 0;
    for (const char c : release.substr(2)) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

Problem Broken(const DxfGroups& groups) {
    if (groups.CannotRead())
        return CannotRead();
    return Damaged(groups.Problem());
}

// The next group of a part of the file (its header, its objects); the problem when the file is
// broken there or ends before the part does.
std::optional<Problem> ReadGroupOf(std::string_view part, DxfGroups& groups, int& code,
                                   std::string_view& value) {
    const auto next = groups.Read(code, value);
    if (next == DxfGroups::Next::Broken)
        return Broken(groups);
    if (next == DxfGroups::Next::End)
        return Damaged("the file ends inside " + std::string(part));
    return std::nullopt;
}

// A header variable that is read: the group that holds its value, and where it goes (none for
// the custom pairs, which go together).
struct HeaderVariable {
    std::string_view Name;
    int Code;
    std::optional<std::string> RawProperties::*Field;
    bool Trimmed;
};

constexpr HeaderVariable kHeaderVariables[] = {
    {"$ACADVER", 1, &RawProperties::Release, true},
    {"$DWGCODEPAGE", 3, &RawProperties::CodePage, true},
    {"$LASTSAVEDBY", 1, &RawProperties::LastSavedBy, false},
    {"$TITLE", 1, &RawProperties::Title, false},
    {"$SUBJECT", 1, &RawProperties::Subject, false},
    {"$AUTHOR", 1, &RawProperties::Author, false},
    {"$KEYWORDS", 1, &RawProperties::Keywords, false},
    {"$COMMENTS", 1, &RawProperties::Comments, false},
    {"$CUSTOMPROPERTYTAG", 1, nullptr, false},
    {"$CUSTOMPROPERTY", 1, nullptr, false},
};

const HeaderVariable* Named(std::string_view name) {
    for (const HeaderVariable& variable : kHeaderVariables) {
        if (variable.Name == name)
            return &variable;
    }
    return nullptr;
}

// The header section's variables, up to its end.
std::optional<Problem> ReadHeader(DxfGroups& groups, RawProperties& raw) {
    const HeaderVariable* variable = nullptr;
    std::optional<std::string> tag;
    int code = 0;
    std::string_view value;
    while (true) {
        if (auto problem = ReadGroupOf("its header", groups, code, value))
            return problem;
        if (code == 0)
            return TrimBlanks(value) == "ENDSEC"
                       ? std::nullopt
                       : std::optional(Damaged("the header is not closed"));
        if (code == 9) {
            variable = Named(TrimBlanks(value));
            continue;
        }
        if (variable == nullptr || code != variable->Code)
            continue;
        if (variable->Field != nullptr) {
            raw.*(variable->Field) = variable->Trimmed ? TrimBlanks(value) : value;
        } else if (variable->Name == "$CUSTOMPROPERTYTAG") {
            tag = value;
        } else if (tag) {
            raw.HeaderCustom.emplace_back(std::move(*tag), value);
            tag.reset();
        }
    }
}

// The start of the line before the one at lineStart; npos when there is none or buf does not
// hold all of it (it may begin at buf's start only when buf begins the file).
size_t PreviousLineStart(std::string_view buf, size_t lineStart, bool bufBeginsFile) {
    constexpr size_t npos = std::string_view::npos;
    if (lineStart == 0 || lineStart == npos || buf[lineStart - 1] != '\n')
        return npos;
    const size_t before = lineStart >= 2 ? buf.rfind('\n', lineStart - 2) : npos;
    if (before == npos)
        return bufBeginsFile ? 0 : npos;
    return before + 1;
}

std::string_view LineAt(std::string_view buf, size_t start) {
    const size_t end = buf.find('\n', start);
    return TrimBlanks(buf.substr(start, end == std::string_view::npos ? end : end - start));
}

// Whether the line at nameLine is the "OBJECTS" of a section's start: "0", "SECTION", "2"
// before it; where that "0" begins.
size_t ObjectsSectionStart(std::string_view buf, size_t nameLine, bool bufBeginsFile) {
    constexpr size_t npos = std::string_view::npos;
    if (LineAt(buf, nameLine) != "OBJECTS")
        return npos;
    const size_t code = PreviousLineStart(buf, nameLine, bufBeginsFile);
    if (code == npos || LineAt(buf, code) != "2")
        return npos;
    const size_t section = PreviousLineStart(buf, code, bufBeginsFile);
    if (section == npos || LineAt(buf, section) != "SECTION")
        return npos;
    const size_t zero = PreviousLineStart(buf, section, bufBeginsFile);
    return zero != npos && LineAt(buf, zero) == "0" ? zero : npos;
}

// The place of the "0" line that opens the OBJECTS section, searched for from the end of the
// file back to from, a window at a time: it comes after the drawing's entities, which then
// need not be read.
Outcome<std::optional<uint64_t>> FindObjectsSection(dos::ByteSource& source, uint64_t from) {
    size_t window = 4 * 1024;  // grows to 64 KiB
    // How far before "OBJECTS" its section's first lines ("0", "SECTION", "2") may begin.
    constexpr size_t kReach = 256;
    constexpr std::string_view kName = "OBJECTS";
    const uint64_t end = source.Size();
    for (uint64_t hi = end; hi > from;) {
        const uint64_t lo = hi - std::min<uint64_t>(hi - from, window);
        window = std::min<size_t>(window * 2, 64 * 1024);
        const uint64_t readFrom = lo - std::min<uint64_t>(lo, kReach);
        const uint64_t readTo = std::min<uint64_t>(end, hi + kName.size() + kReach);
        const auto bytes = source.Read(readFrom, static_cast<size_t>(readTo - readFrom));
        if (!bytes)
            return CannotRead();
        const std::string_view buf(*bytes);
        // From the window's end back, by its rare letter J, as memrchr finds it quickly; the
        // first name that opens the section is the last in the file.
        const size_t first = static_cast<size_t>(lo - readFrom);
        size_t before = static_cast<size_t>(std::min<uint64_t>(buf.size(), hi - readFrom + 2));
        while (before > first + 2) {
            const void* hit = memrchr(buf.data() + first + 2, 'J', before - first - 2);
            if (hit == nullptr)
                break;
            before = static_cast<size_t>(static_cast<const char*>(hit) - buf.data());
            const size_t at = before - 2;
            if (buf.substr(at, kName.size()) != kName)
                continue;
            const size_t start = ObjectsSectionStart(buf, at, readFrom == 0);
            if (start != std::string_view::npos)
                return std::optional<uint64_t>(readFrom + start);
        }
        hi = lo;
    }
    return std::optional<uint64_t>();
}

constexpr int kRecordCodes[7] = {2, 3, 4, 6, 7, 8, 9};
constexpr std::string_view kCookie = "DWGPROPS COOKIE";

// One object's groups, up to the next code 0, whose value is left in nextType.
std::optional<Problem> ReadObject(DxfGroups& groups, std::vector<std::pair<int, std::string>>& out,
                                  std::string& nextType) {
    out.clear();
    int code = 0;
    std::string_view value;
    while (true) {
        if (auto problem = ReadGroupOf("its objects", groups, code, value))
            return problem;
        if (code == 0) {
            nextType = std::string(TrimBlanks(value));
            return std::nullopt;
        }
        out.emplace_back(code, value);
    }
}

void TakeRecord(const std::vector<std::pair<int, std::string>>& groups, RawProperties& raw) {
    const auto cookie =
        std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.first == 1; });
    if (cookie == groups.end() || TrimBlanks(cookie->second) != kCookie)
        return;  // not the record the CAD program writes: it reads none then either
    raw.FoundRecord = true;
    for (const auto& [code, value] : groups) {
        for (size_t i = 0; i < std::size(kRecordCodes); ++i) {
            if (code == kRecordCodes[i] && !raw.RecordTexts[i])
                raw.RecordTexts[i] = value;
        }
        if (code >= 300 && code <= 309) {
            const size_t equals = value.find('=');
            if (equals != std::string::npos && equals > 0)
                raw.RecordCustom.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        }
    }
}

// The objects section from its start: the named object dictionary comes first and names the
// DWGPROPS record; the objects are walked until that record.
std::optional<Problem> ReadObjects(DxfGroups& groups, RawProperties& raw) {
    int code = 0;
    std::string_view value;
    std::string type;
    for (const std::string_view expected : {"SECTION", "OBJECTS"}) {
        if (groups.Read(code, value) != DxfGroups::Next::Group || TrimBlanks(value) != expected)
            return Damaged("the objects section does not begin as it should");
    }
    std::vector<std::pair<int, std::string>> object;
    if (auto problem = ReadObject(groups, object, type))
        return problem;
    if (type != "DICTIONARY")
        return std::nullopt;  // no named object dictionary, so no record
    if (auto problem = ReadObject(groups, object, type))
        return problem;
    std::string handle;
    for (size_t i = 0; i + 1 < object.size(); ++i) {
        const bool owned = object[i + 1].first == 350 || object[i + 1].first == 360;
        if (object[i].first == 3 && TrimBlanks(object[i].second) == "DWGPROPS" && owned)
            handle = std::string(TrimBlanks(object[i + 1].second));
    }
    if (handle.empty())
        return std::nullopt;
    while (type != "ENDSEC" && type != "EOF") {
        const bool record = type == "XRECORD";
        if (auto problem = ReadObject(groups, object, type))
            return problem;
        if (!record)
            continue;
        const auto own =
            std::find_if(object.begin(), object.end(), [](const auto& g) { return g.first == 5; });
        if (own != object.end() && TrimBlanks(own->second) == handle) {
            TakeRecord(object, raw);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The texts in UTF-8: from R2007 on they are; before, they are in the file's code page.
class Decoder {
  public:
    explicit Decoder(const RawProperties& raw)
        : release_(ReleaseNumber(raw.Release.value_or(""))), codePage_(raw.CodePage.value_or("")) {}

    std::string operator()(const std::string& text) {
        const bool utf8 = release_ >= 1021 || (release_ == 0 && ValidUtf8(text) == text);
        return UnescapeDxfText(utf8 ? ValidUtf8(text) : codePage_.ToUtf8(text));
    }

  private:
    int release_;
    CodePageDecoder codePage_;
};

// The record's texts first, the header's where it has none; the header's custom properties
// first, then the record's of other names.
DrawingProperties Merged(const RawProperties& raw) {
    Decoder decode(raw);
    const auto pick = [&](const std::optional<std::string>& first,
                          const std::optional<std::string>& second) {
        if (first && !TrimBlanks(*first).empty())
            return decode(*first);
        return second ? decode(*second) : std::string();
    };
    DrawingProperties found;
    found.Title = pick(raw.RecordTexts[0], raw.Title);
    found.Subject = pick(raw.RecordTexts[1], raw.Subject);
    found.Author = pick(raw.RecordTexts[2], raw.Author);
    found.Comments = pick(raw.RecordTexts[3], raw.Comments);
    found.Keywords = pick(raw.RecordTexts[4], raw.Keywords);
    found.LastSavedBy = pick(raw.LastSavedBy, raw.RecordTexts[5]);
    for (const auto* list : {&raw.HeaderCustom, &raw.RecordCustom}) {
        for (const auto& [rawName, rawValue] : *list) {
            std::string name = decode(rawName);
            if (TrimBlanks(name).empty())
                continue;
            const bool known = std::any_of(found.Custom.begin(), found.Custom.end(),
                                           [&](const Pair& p) { return SameName(p.first, name); });
            if (!known)
                found.Custom.emplace_back(std::move(name), decode(rawValue));
        }
    }
    return found;
}

PropertiesResult Failed(Problem problem, const RawProperties& raw) {
    return {problem.Status, std::move(problem.Reason), raw.Release.value_or(""), {}};
}

}  // namespace

PropertiesResult ReadDxfProperties(dos::ByteSource& source) {
    RawProperties raw;
    const auto bom = source.ReadSome(0, 3);
    if (!bom)
        return Failed(CannotRead(), raw);
    DxfGroups groups(source, *bom == "\xEF\xBB\xBF" ? 3 : 0);
    int code = 0;
    std::string_view value;
    auto next = groups.Read(code, value);
    while (next == DxfGroups::Next::Group && code == 999)
        next = groups.Read(code, value);
    if (next == DxfGroups::Next::Broken)
        return Failed(Broken(groups), raw);
    if (next == DxfGroups::Next::End || code != 0 || TrimBlanks(value) != "SECTION")
        return Failed(Damaged("the file does not begin with a section"), raw);
    if (groups.Read(code, value) != DxfGroups::Next::Group || code != 2)
        return Failed(Damaged("the first section has no name"), raw);
    uint64_t headerEnd = 0;
    if (TrimBlanks(value) == "HEADER") {
        if (auto problem = ReadHeader(groups, raw))
            return Failed(std::move(*problem), raw);
        headerEnd = groups.Position();
    }
    // Release 12 and older have no objects section.
    const int release = ReleaseNumber(raw.Release.value_or(""));
    if (release == 0 || release > 1009) {
        auto objects = FindObjectsSection(source, headerEnd);
        if (!objects.Ok())
            return Failed(objects.Why(), raw);
        if (objects.Value) {
            DxfGroups objectGroups(source, *objects.Value);
            if (auto problem = ReadObjects(objectGroups, raw))
                return Failed(std::move(*problem), raw);
        }
    }
    const bool any = raw.FoundRecord || raw.LastSavedBy || raw.Title || raw.Subject || raw.Author ||
                     raw.Keywords || raw.Comments || !raw.HeaderCustom.empty();
    if (!any)
        return Failed({ReadStatus::NoProperties, "the drawing holds no properties"}, raw);
    return {ReadStatus::Read, "", raw.Release.value_or(""), Merged(raw)};
}

}  // namespace properties
