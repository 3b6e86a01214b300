#include "export/catalogue_export.h"

#include <array>
#include <charconv>
#include <string_view>

#include "catalogue/drawing.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

constexpr std::array<std::string_view, 12> kCsvHeader = {
    "Number",  "File name", "Directory", "Full path", "Kind",     "Size",
    "Created", "Updated",   "Client",    "Product",   "Salesman", "Comments"};
constexpr std::array<std::string_view, 12> kJsonKeys = {
    "number",  "file_name", "directory", "full_path", "kind",     "size",
    "created", "updated",   "client",    "product",   "salesman", "comments"};

enum Field : size_t { NumberField = 0, SizeField = 5 };

constexpr std::array<std::string_view, 5> kPropertyHeader = {"Title", "Subject", "Author",
                                                             "Keywords", "Last saved by"};
constexpr std::array<std::string_view, 5> kPropertyKeys = {"title", "subject", "author", "keywords",
                                                           "last_saved_by"};

// A UTF-8 text of a drawing's properties as the export shows texts: control codes as the PC's
// glyphs for them, as for the catalogue's own texts, and the C1 control codes, which have none
// and which some terminals obey, as the replacement character.
std::string Harmless(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(utf8, at, cp);
        if (length == 0) {
            AppendUtf8(out, 0xFFFD);
            ++at;
            continue;
        }
        if (cp < 0x20 || cp == 0x7F)
            AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(cp)));
        else if (cp >= 0x80 && cp < 0xA0)
            AppendUtf8(out, 0xFFFD);
        else
            out.append(utf8.substr(at, length));
        at += length;
    }
    return out;
}

// The five property columns of one drawing, made harmless.
std::array<std::string, 5> PropertyTexts(const properties::DrawingProperties& p) {
    return {Harmless(p.Title), Harmless(p.Subject), Harmless(p.Author), Harmless(p.Keywords),
            Harmless(p.LastSavedBy)};
}

// One drawing's fields in export order, still in CP437; numbers as decimal text. The full path
// is put together in path, which the caller keeps from row to row.
struct TFields {
    TFields(const TDrawing& d, std::string& path) {
        path.clear();
        d.AppendFullPath(path);
        number = Decimal(d.Number, numberText);
        size = Decimal(d.Size, sizeText);
        values = {number,
                  d.Name(),
                  d.Dir(),
                  path,
                  d.Kind == TDrawing::KindBlock ? "Block" : "Drawing",
                  size,
                  d.Created.Str(),
                  d.Updated.Str(),
                  Text(d.Client()),
                  Text(d.Product()),
                  Text(d.Salesman()),
                  Text(d.Comments())};
    }

    std::array<std::string_view, 12> values;

  private:
    template <typename N>
    static std::string_view Decimal(N value, std::array<char, 12>& room) {
        const auto end = std::to_chars(room.data(), room.data() + room.size(), value).ptr;
        return {room.data(), static_cast<size_t>(end - room.data())};
    }
    static std::string_view Text(std::string_view text) { return text == NoneText ? "" : text; }

    std::string_view number, size;
    std::array<char, 12> numberText{}, sizeText{};
};

// The UTF-8 of each CP437 code, worked out once: a catalogue's export converts millions of
// characters, and a text made for each field would cost more than the writing. Control codes
// become the glyphs the screen shows for them: raw, they would act in the terminal that shows
// the export (ESC) or break its rows.
class TUtf8Table {
  public:
    TUtf8Table() {
        for (int code = 0; code < 256; ++code)
            utf8_[static_cast<size_t>(code)] =
                Cp437ToUtf8(std::string(1, static_cast<char>(code)), true);
    }
    void Append(std::string& out, char c) const { out += utf8_[static_cast<uint8_t>(c)]; }

  private:
    std::array<std::string, 256> utf8_;
};

const TUtf8Table& Utf8() {
    static const TUtf8Table table;
    return table;
}

// Whether a byte goes out as it is: printable ASCII but the comma and the quote. The signs are
// ASCII, the same in CP437 and UTF-8.
bool IsPlain(char c) {
    return c >= 0x20 && c < 0x7F && c != ',' && c != '"';
}

// A spreadsheet takes a cell beginning with one of these for a formula, and runs it.
bool StartsLikeAFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// One pass over the text: runs of plain ASCII go out whole, quotes are doubled, the rest
// converted; the opening quote is put in afterwards when the field turned out to need it. A text
// that a spreadsheet would run gets an apostrophe first, inside quotes, so it shows as text.
// formula: the text, as it was given, starts like one. A UTF-8 text (utf8Text) goes out as it
// is but for its quotes; it holds no control codes.
void AppendCsvField(std::string& out, std::string_view text, bool formula, bool utf8Text) {
    const TUtf8Table& utf8 = Utf8();
    const size_t start = out.size();
    if (formula)
        out += '\'';
    bool quoted = formula;
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsPlain(c))
            continue;
        quoted |= c == ',' || c == '"';
        if (c == ',' || (utf8Text && c != '"'))
            continue;
        out.append(text.data() + run, i - run);
        if (c == '"')
            out += "\"\"";
        else
            utf8.Append(out, c);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    if (quoted) {
        out.insert(start, 1, '"');
        out += '"';
    }
}

void AppendCsvRow(std::string& out, const std::array<std::string_view, 12>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        const bool number = i == NumberField || i == SizeField;
        AppendCsvField(out, values[i], !number && StartsLikeAFormula(values[i]), false);
    }
}

// The property columns, after the catalogue's own. Whether a text would run as a formula is
// judged by the property as the drawing holds it (a tab or a CR first), as for the others.
void AppendCsvProperties(std::string& out, const properties::DrawingProperties& p) {
    const std::array<std::string_view, 5> given = {p.Title, p.Subject, p.Author, p.Keywords,
                                                   p.LastSavedBy};
    const std::array<std::string, 5> texts = PropertyTexts(p);
    for (size_t i = 0; i < texts.size(); ++i) {
        out += ',';
        AppendCsvField(out, texts[i], StartsLikeAFormula(given[i]), true);
    }
}

// Control codes go out as their glyphs (see TUtf8Table), so no JSON escape but the two signs.
// A UTF-8 text (utf8Text) goes out as it is but for those; it holds no control codes.
void AppendJsonString(std::string& out, std::string_view text, bool utf8Text = false) {
    const TUtf8Table& utf8 = Utf8();
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (utf8Text) {
            out += c;
        } else {
            utf8.Append(out, c);
        }
    }
    out += '"';
}

}  // namespace

std::string CatalogueCsv(const TDrawingCollection& drawings, const TPropertiesOf& propertiesOf) {
    std::string out;
    // Room for rows of texts at their longest, so the text is never moved while it grows.
    out.reserve(static_cast<size_t>(drawings.Count()) * 320 + 128);
    AppendCsvRow(out, kCsvHeader);
    if (propertiesOf) {
        for (const std::string_view name : kPropertyHeader)
            (out += ',') += name;
    }
    out += "\r\n";
    std::string path;
    drawings.ForEach([&](const TDrawing& d) {
        AppendCsvRow(out, TFields(d, path).values);
        if (propertiesOf)
            AppendCsvProperties(out, propertiesOf(d));
        out += "\r\n";
    });
    return out;
}

std::string CatalogueJson(const TDrawingCollection& drawings, const TPropertiesOf& propertiesOf) {
    std::string out;
    out.reserve(static_cast<size_t>(drawings.Count()) * 480 + 8);
    out += '[';
    bool first = true;
    std::string path;
    drawings.ForEach([&](const TDrawing& d) {
        out += first ? "\n  {" : ",\n  {";
        first = false;
        const TFields fields(d, path);
        for (size_t i = 0; i < kJsonKeys.size(); ++i) {
            out += i == 0 ? "\"" : ", \"";
            out += kJsonKeys[i];
            out += "\": ";
            if (i == NumberField || i == SizeField)
                out += fields.values[i];
            else
                AppendJsonString(out, fields.values[i]);
        }
        if (propertiesOf) {
            const std::array<std::string, 5> texts = PropertyTexts(propertiesOf(d));
            for (size_t i = 0; i < texts.size(); ++i) {
                out += ", \"";
                out += kPropertyKeys[i];
                out += "\": ";
                AppendJsonString(out, texts[i], true);
            }
        }
        out += '}';
    });
    out += first ? "]\n" : "\n]\n";
    return out;
}
