#include "export/catalogue_export.h"

#include <array>
#include <charconv>
#include <string_view>

#include "catalog/drawing.h"
#include "platform/tv/cp437.h"

namespace {

constexpr std::array<std::string_view, 12> kCsvHeader = {
    "Number",  "File name", "Directory", "Full path", "Kind",     "Size",
    "Created", "Updated",   "Client",    "Product",   "Salesman", "Comments"};
constexpr std::array<std::string_view, 12> kJsonKeys = {
    "number",  "file_name", "directory", "full_path", "kind",     "size",
    "created", "updated",   "client",    "product",   "salesman", "comments"};

enum Field : size_t { NumberField = 0, SizeField = 5 };

// One drawing's fields in export order, still in CP437; numbers as decimal text.
struct TFields {
    explicit TFields(const TDrawing& d) {
        path.reserve(64);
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

    std::string path;
    std::string_view number, size;
    std::array<char, 12> numberText{}, sizeText{};
};

void AppendCsvField(std::string& out, std::string_view text) {
    const std::string utf8 = Cp437ToUtf8(text, false);
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvRow(std::string& out, const std::array<std::string_view, 12>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendCsvField(out, values[i]);
    }
    out += "\r\n";
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : Cp437ToUtf8(text, false)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

std::string CatalogueCsv(const TDrawingCollection& drawings) {
    std::string out;
    out.reserve(static_cast<size_t>(drawings.Count()) * 128 + 128);
    AppendCsvRow(out, kCsvHeader);
    drawings.ForEach([&](const TDrawing& d) { AppendCsvRow(out, TFields(d).values); });
    return out;
}

std::string CatalogueJson(const TDrawingCollection& drawings) {
    std::string out;
    out.reserve(static_cast<size_t>(drawings.Count()) * 256 + 8);
    out += '[';
    bool first = true;
    drawings.ForEach([&](const TDrawing& d) {
        out += first ? "\n  {" : ",\n  {";
        first = false;
        const TFields fields(d);
        for (size_t i = 0; i < kJsonKeys.size(); ++i) {
            out += i == 0 ? "\"" : ", \"";
            out += kJsonKeys[i];
            out += "\": ";
            if (i == NumberField || i == SizeField)
                out += fields.values[i];
            else
                AppendJsonString(out, fields.values[i]);
        }
        out += '}';
    });
    out += first ? "]\n" : "\n]\n";
    return out;
}
