#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "properties/drawing_properties.h"
#include "properties/r2004_codec.h"
#include "support/temp_dir.h"
#include "text/utf8.h"

namespace properties {
// Properties as a test failure shows them.
inline void PrintTo(const DrawingProperties& p, std::ostream* os) {
    *os << "{" << p.Title << " | " << p.Subject << " | " << p.Author << " | " << p.Keywords << " | "
        << p.Comments << " | " << p.LastSavedBy << " |";
    for (const auto& [name, value] : p.Custom)
        *os << " " << name << "=" << value;
    *os << "}";
}
}  // namespace properties

// Drawings with properties, made as the CAD programs write them, for the property tests, the
// fuzz seeds and the benchmark.
namespace properties_test {

// Counts what the reader takes from a file.
class CountingSource : public dos::MemorySource {
  public:
    using MemorySource::MemorySource;
    std::optional<std::string> Read(uint64_t offset, size_t size) override {
        auto bytes = MemorySource::Read(offset, size);
        if (bytes)
            read += bytes->size();
        return bytes;
    }
    uint64_t read = 0;
};

inline properties::PropertiesResult ReadBytes(const std::string& bytes) {
    dos::MemorySource source(bytes);
    return properties::ReadDrawingProperties(source);
}

// A result as a failed test shows it.
inline std::string Describe(const properties::PropertiesResult& r) {
    return "status " + std::to_string(static_cast<int>(r.Status)) + " (" + r.Reason + ")";
}

inline std::string Le16(uint16_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
inline std::string Le32(uint32_t v) {
    return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16));
}
inline std::string Le64(uint64_t v) {
    return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32));
}
inline void Put32(std::string& bytes, size_t at, uint32_t v) {
    bytes.replace(at, 4, Le32(v));
}
inline uint32_t LittleEndian(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;)
        v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// UTF-8 as UTF-16LE.
inline std::string Utf16(std::string_view utf8) {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(utf8, at, cp);
        at += length == 0 ? 1 : length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += Le16(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            cp = 0xDC00 + (cp & 0x3FF);
        }
        out += Le16(static_cast<uint16_t>(cp));
    }
    return out;
}

// A stream of the 2004 compression: a greedy search for earlier runs of three bytes or more,
// each given in the shortest opcode that holds it. Streams of fewer than four bytes cannot be
// written (the first literal run holds four at least).
inline std::string CompressR2004(std::string_view in) {
    struct Token {
        bool match;
        size_t a, b;  // literal: start, length; match: length, distance
    };
    std::vector<Token> tokens;
    // Where each run of three bytes was seen, the latest last.
    std::unordered_map<uint32_t, std::vector<size_t>> seen;
    const auto key = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(in[at])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(in[at + 1])) << 8 |
               static_cast<uint8_t>(in[at + 2]);
    };
    size_t literalStart = 0;
    for (size_t pos = 0; pos < in.size();) {
        size_t bestLength = 0, bestDistance = 0;
        const bool keyed = pos + 3 <= in.size();
        if (pos >= 4 && keyed) {
            const auto& earlier = seen[key(pos)];
            size_t tried = 0;
            for (auto it = earlier.rbegin(); it != earlier.rend() && tried < 64; ++it, ++tried) {
                const size_t distance = pos - *it;
                if (distance > 0x7FFF)
                    break;
                size_t length = 0;
                while (pos + length < in.size() && length < 0x2000 &&
                       in[pos + length] == in[*it + length])
                    ++length;
                const bool far = distance > 0x4000;
                if (length > bestLength && length >= (far ? 4u : 3u)) {
                    bestLength = length;
                    bestDistance = distance;
                }
            }
        }
        const size_t step = bestLength == 0 ? 1 : bestLength;
        for (size_t at = pos; at < pos + step && at + 3 <= in.size(); ++at)
            seen[key(at)].push_back(at);
        if (bestLength == 0) {
            ++pos;
            continue;
        }
        if (pos > literalStart)
            tokens.push_back({false, literalStart, pos - literalStart});
        tokens.push_back({true, bestLength, bestDistance});
        pos += bestLength;
        literalStart = pos;
    }
    if (in.size() > literalStart)
        tokens.push_back({false, literalStart, in.size() - literalStart});

    std::string out;
    const auto longCount = [&](size_t v) {
        for (; v > 255; v -= 255)
            out += '\0';
        out += static_cast<char>(v);
    };
    const auto literalRun = [&](const Token& t) {
        if (t.b <= 18) {
            out += static_cast<char>(t.b - 3);
        } else {
            out += '\0';
            longCount(t.b - 18);
        }
        out.append(in.substr(t.a, t.b));
    };
    size_t next = 0;
    if (!tokens.empty() && !tokens[0].match)
        literalRun(tokens[next++]);
    for (; next < tokens.size(); ++next) {
        const Token& m = tokens[next];
        const Token* after =
            next + 1 < tokens.size() && !tokens[next + 1].match ? &tokens[next + 1] : nullptr;
        const size_t few = after && after->b <= 3 ? after->b : 0;
        const size_t offset = m.b - 1;
        const size_t length = m.a;
        const auto twoBytes = [&](size_t value) {
            out += static_cast<char>((value & 0x3F) << 2 | few);
            out += static_cast<char>(value >> 6);
        };
        if (offset <= 0x3FF && length <= 14) {
            out += static_cast<char>((length + 1) << 4 | (offset & 3) << 2 | few);
            out += static_cast<char>(offset >> 2);
        } else if (offset <= 0x3FFF) {
            if (length <= 33) {
                out += static_cast<char>(length + 0x1E);
            } else {
                out += '\x20';
                longCount(length - 0x21);
            }
            twoBytes(offset);
        } else {
            if (length <= 17) {
                out += static_cast<char>(0x10 | (length - 2));
            } else {
                out += '\x10';
                longCount(length - 9);
            }
            twoBytes(offset - 0x3FFF);
        }
        if (after) {
            ++next;
            if (few > 0)
                out.append(in.substr(after->a, after->b));
            else
                literalRun(*after);
        }
    }
    out += '\x11';
    return out;
}

// What a summary information section holds, its texts in UTF-8 (for release 2004 the bytes are
// written as they are, so a test gives them in the file's code page).
struct Summary {
    std::string Title, Subject, Author, Keywords, Comments, LastSavedBy, Revision, HyperlinkBase;
    std::vector<std::pair<std::string, std::string>> Custom;
};

inline std::string SummaryText(std::string_view text, bool wide) {
    if (!wide)
        return Le16(static_cast<uint16_t>(text.size() + 1)) + std::string(text) + '\0';
    const std::string units = Utf16(text);
    return Le16(static_cast<uint16_t>(units.size() / 2 + 1)) + units + std::string(2, '\0');
}

inline std::string SummaryBytes(const Summary& s, bool wide) {
    std::string bytes;
    for (const std::string* text : {&s.Title, &s.Subject, &s.Author, &s.Keywords, &s.Comments,
                                    &s.LastSavedBy, &s.Revision, &s.HyperlinkBase})
        bytes += SummaryText(*text, wide);
    bytes += Le32(0) + Le32(3600000) + Le32(2459632) + Le32(0) + Le32(2461012) + Le32(0);
    bytes += Le16(static_cast<uint16_t>(s.Custom.size()));
    for (const auto& [name, value] : s.Custom)
        bytes += SummaryText(name, wide) + SummaryText(value, wide);
    return bytes + Le32(0) + Le32(0);
}

// How a made .dwg is laid out, and where a damage test may reach in.
struct DwgOptions {
    std::string Version = "AC1018";
    uint16_t CodePage = 30;  // ANSI_1252
    uint32_t Security = 0;
    bool CompressSummary = false;
    uint32_t SummaryEncryption = 0;
    size_t SummaryPages = 1;  // the section split into this many pages
    // Edits made before checksums and compression, so that what they change checks out.
    std::function<void(std::string&)> EditSummary{};                    // the section's bytes
    std::function<void(std::string&)> EditFileHeader{};                 // the 0x6C decoded bytes
    std::function<void(std::string&)> EditPageMap{};                    // its entries
    std::function<void(std::string&)> EditSectionMap{};                 // its descriptions
    std::function<void(std::string&)> EditPageMapHead{};                // its 20-byte page header
    std::function<void(std::vector<std::string>&)> EditSummaryHeads{};  // each page's 32 bytes
};

struct DwgFile {
    std::string Bytes;
    size_t SummaryAt = 0;  // the first page of the summary, its header
    size_t SectionMapAt = 0;
    size_t PageMapAt = 0;
};

inline std::string SystemPage(uint32_t type, const std::string& data,
                              const std::function<void(std::string&)>& edit = {}) {
    const std::string compressed = CompressR2004(data);
    std::string head = Le32(type) + Le32(static_cast<uint32_t>(data.size())) +
                       Le32(static_cast<uint32_t>(compressed.size())) + Le32(2) + Le32(0);
    if (edit)
        edit(head);
    const uint32_t sum = properties::R2004Checksum(properties::R2004Checksum(0, head), compressed);
    Put32(head, 16, sum);
    return head + compressed;
}

inline std::string Padded(std::string bytes, size_t to) {
    bytes.resize((bytes.size() + to - 1) / to * to, '\0');
    return bytes;
}

// A .dwg of release 2004 or later holding nothing but its summary information: the file
// header, the summary's pages, the section map and the page map, in that order.
inline DwgFile MakeDwg(const Summary& summary, const DwgOptions& options = {}) {
    const bool wide = options.Version != "AC1018";
    std::string section = SummaryBytes(summary, wide);
    if (options.EditSummary)
        options.EditSummary(section);
    constexpr uint32_t kSectionId = 9;
    // Every page but the last is full, as the CAD program writes them.
    const size_t pageCount = std::max<size_t>(options.SummaryPages, 1);
    const size_t perPage = (section.size() + pageCount * 0x20 - 1) / (pageCount * 0x20) * 0x20;
    const auto maxPage = static_cast<uint32_t>(perPage);

    DwgFile file;
    std::string pages;  // from 0x100
    std::string pageEntries, sectionPages;
    std::vector<std::string> heads, datas;
    uint32_t number = 1;
    for (size_t start = 0; start < section.size(); start += perPage, ++number) {
        const std::string part = section.substr(start, perPage);
        const std::string data =
            options.CompressSummary ? CompressR2004(Padded(part, 4)) : Padded(part, 0x20);
        std::string head = Le32(0x4163043B) + Le32(kSectionId) +
                           Le32(static_cast<uint32_t>(data.size())) + Le32(maxPage + 0x20) +
                           Le32(static_cast<uint32_t>(start)) + Le32(0) + Le32(0) + Le32(0);
        const uint32_t dataSum = properties::R2004Checksum(0, data);
        Put32(head, 28, dataSum);
        Put32(head, 24, properties::R2004Checksum(dataSum, head));
        heads.push_back(head);
        datas.push_back(data);
        sectionPages += Le32(number) + Le32(static_cast<uint32_t>(data.size())) + Le64(start);
    }
    if (options.EditSummaryHeads)
        options.EditSummaryHeads(heads);
    for (size_t i = 0; i < heads.size(); ++i) {
        const size_t at = 0x100 + pages.size();
        if (i == 0)
            file.SummaryAt = at;
        const uint32_t mask = 0x4164536B ^ static_cast<uint32_t>(at);
        std::string masked = heads[i];
        for (size_t b = 0; b < masked.size(); ++b)
            masked[b] = static_cast<char>(static_cast<uint8_t>(masked[b]) ^
                                          static_cast<uint8_t>(mask >> (8 * (b % 4))));
        const std::string page = Padded(masked + datas[i], 0x20);
        pageEntries +=
            Le32(static_cast<uint32_t>(i + 1)) + Le32(static_cast<uint32_t>(page.size()));
        pages += page;
    }

    std::string name = "AcDb:SummaryInfo";
    name.resize(64, '\0');
    std::string sectionMap = Le32(2) + Le32(2) + Le32(0x7400) + Le32(0) + Le32(2);
    sectionMap += Le64(0) + Le32(0) + Le32(0x7400) + Le32(1) + Le32(2) + Le32(0) + Le32(0) +
                  std::string(64, '\0');
    sectionMap += Le64(section.size()) + Le32(static_cast<uint32_t>(heads.size())) + Le32(maxPage) +
                  Le32(1) + Le32(options.CompressSummary ? 2 : 1) + Le32(kSectionId) +
                  Le32(options.SummaryEncryption) + name + sectionPages;
    if (options.EditSectionMap)
        options.EditSectionMap(sectionMap);
    const uint32_t sectionMapId = number++;
    const uint32_t pageMapId = number++;
    file.SectionMapAt = 0x100 + pages.size();
    const std::string mapPage = Padded(SystemPage(0x4163003B, sectionMap), 0x20);
    pages += mapPage;
    pageEntries += Le32(sectionMapId) + Le32(static_cast<uint32_t>(mapPage.size()));
    pageEntries += Le32(pageMapId) + Le32(0x400);
    if (options.EditPageMap)
        options.EditPageMap(pageEntries);
    file.PageMapAt = 0x100 + pages.size();
    pages += SystemPage(0x41630E3B, pageEntries, options.EditPageMapHead);

    std::string header = std::string("AcFssFcAJMB\0", 12) + Le32(0) + Le32(0x6C) + Le32(4) +
                         Le32(0) + Le32(0) + Le32(0) + Le32(1) + Le32(pageMapId) +
                         Le64(file.PageMapAt) + Le64(0) + Le32(0) + Le32(pageMapId) + Le32(0x20) +
                         Le32(0x80) + Le32(0x40) + Le32(pageMapId) + Le64(file.PageMapAt - 0x100) +
                         Le32(sectionMapId) + Le32(pageMapId) + Le32(0) + Le32(0);
    if (options.EditFileHeader)
        options.EditFileHeader(header);
    Put32(header, 0x68,
          static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(header.data()), 0x6C)));

    std::string head = options.Version;
    head.resize(0x80, '\0');
    head.replace(0x13, 2, Le16(options.CodePage));
    Put32(head, 0x18, options.Security);
    Put32(head, 0x20, static_cast<uint32_t>(file.SummaryAt + 0x20));
    Put32(head, 0x28, 0x80);
    head += properties::XorR2004Header(header);
    head.resize(0x100, '\0');
    file.Bytes = head + pages;
    return file;
}

// A .dxf in text, its lines joined with CR LF as the CAD program writes them.
inline std::string DxfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A .dxf with a header and an objects section whose DWGPROPS record holds the texts given (in
// the file's encoding): title, subject, author, comments, keywords, last saved by, then each
// custom "name=value" in the groups from 300.
struct DxfDrawing {
    std::string Release = "AC1015";
    std::string CodePage = "ANSI_1252";
    std::vector<std::pair<std::string, std::string>> HeaderVariables;  // "$LASTSAVEDBY", value
    bool Record = true;
    std::string NamedHandle = "1F2";  // the record's handle as the dictionary names it
    std::string Cookie = "DWGPROPS COOKIE";
    std::string Title, Subject, Author, Comments, Keywords, LastSavedBy;
    std::vector<std::string> RecordCustom;
    std::vector<std::string> Entities = {"  0", "LINE", "  8", "0",   " 10", "0.0",
                                         " 20", "0.0",  " 11", "1.0", " 21", "1.0"};
};

inline std::string MakeDxf(const DxfDrawing& d) {
    std::vector<std::string> lines = {"999",    "made by hand", "  0",      "SECTION", "  2",
                                      "HEADER", "  9",          "$ACADVER", "  1",     d.Release,
                                      "  9",    "$DWGCODEPAGE", "  3",      d.CodePage};
    for (const auto& [name, value] : d.HeaderVariables)
        lines.insert(lines.end(), {"  9", name, "  1", value});
    lines.insert(lines.end(), {"  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"});
    lines.insert(lines.end(), d.Entities.begin(), d.Entities.end());
    lines.insert(lines.end(),
                 {"  0", "ENDSEC", "  0", "SECTION", "  2", "OBJECTS", "  0", "DICTIONARY", "  5",
                  "C", "330", "0", "100", "AcDbDictionary", "  3", "ACAD_GROUP", "350", "D"});
    if (d.Record)
        lines.insert(lines.end(), {"  3", "DWGPROPS", "350", d.NamedHandle});
    lines.insert(lines.end(),
                 {"  0", "DICTIONARY", "  5", "D", "330", "C", "100", "AcDbDictionary"});
    if (d.Record) {
        lines.insert(
            lines.end(),
            {"  0", "XRECORD",  "  5", "1F2",      "102", "{ACAD_REACTORS", "330", "C",
             "102", "}",        "330", "C",        "100", "AcDbXrecord",    "280", "     1",
             "  1", d.Cookie,   "  2", d.Title,    "  3", d.Subject,        "  4", d.Author,
             "  6", d.Comments, "  7", d.Keywords, "  8", d.LastSavedBy,    "  9", ""});
        // The first ten in 300 to 309 ("=" for none), the times, the hyperlink base, the
        // count, and any more each a 300.
        for (size_t i = 0; i < 10; ++i) {
            lines.push_back(std::to_string(300 + i));
            lines.push_back(i < d.RecordCustom.size() ? d.RecordCustom[i] : "=");
        }
        lines.insert(lines.end(), {" 40", "0.0", " 41", "2451544.9", " 42", "2451544.9", "  1", "",
                                   " 90", std::to_string(d.RecordCustom.size())});
        for (size_t i = 10; i < d.RecordCustom.size(); ++i)
            lines.insert(lines.end(), {"300", d.RecordCustom[i]});
    }
    lines.insert(lines.end(), {"  0", "ENDSEC", "  0", "EOF"});
    return DxfLines(lines);
}

// A real sample made whole again: the repository keeps its head (up to its previews and summary
// information) and its tail (its section and page maps); what lies between is zeros.
inline std::string WholeSample(const std::string& dataDir, const std::string& name, size_t size) {
    std::string bytes = FileText(dataDir + "/" + name + ".dwg");
    const std::string tail = FileText(dataDir + "/" + name + ".tail");
    if (bytes.size() + tail.size() > size)
        return {};
    bytes.resize(size - tail.size(), '\0');
    return bytes + tail;
}

}  // namespace properties_test
