#include "reports/report_writer.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "app/commands.h"
#include "catalog/catalog.h"

int16_t ReportPageLength = 64;

namespace {

constexpr int kLinesPerEntry = 11;  // counted so, though an entry writes 10
constexpr std::string_view kFormFeed = "\f";
constexpr std::string_view kLineEnd = "\r\n";

void AppendNumberLine(std::string& out, const TDrawing& d) {
    char text[96];
    const int length = std::snprintf(
        text, sizeof text, "Number:  %5u%10s Size: %d bytes", unsigned{d.Number},
        d.Kind == TDrawing::KindDrawing ? "Drawing" : "Block  ", static_cast<int>(d.Size));
    out.append(text, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

// A label and a text, and the line's end.
void AppendLine(std::string& out, std::string_view label, std::string_view text = {}) {
    out += label;
    out += text;
    out += kLineEnd;
}

// The first drawing of each number, so a long report looks each one up at once.
std::unordered_map<int32_t, const TDrawing*> IndexByNumber(const TDrawingCollection& drawings) {
    std::unordered_map<int32_t, const TDrawing*> index;
    index.reserve(static_cast<size_t>(drawings.Count()));
    drawings.ForEach([&](const TDrawing& d) { index.emplace(d.Number, &d); });
    return index;
}

}  // namespace

const TDrawing* FindDrawingByNumber(const TDrawingCollection& drawings, int32_t number) {
    return drawings.FirstThat([&](const TDrawing& d) { return d.Number == number; });
}

dos::Error WriteDrawingEntry(dos::TextWriter& file, const TDrawing& d) {
    // The whole entry goes out in one write: a long report writes thousands of them.
    std::string entry;
    entry.reserve(512);
    AppendLine(entry, "---------- " + d.FullPath(), " ----------");
    AppendLine(entry, "");
    AppendNumberLine(entry, d);
    entry += kLineEnd;
    entry += "Created:  ";
    entry += d.Created.Str();
    AppendLine(entry, "   Last updated: ", d.Updated.Str());
    AppendLine(entry, "Client:   ", d.Client());
    AppendLine(entry, "Product:  ", d.Product());
    AppendLine(entry, "Salesman: ", d.Salesman());
    AppendLine(entry, d.Comments());
    AppendLine(entry, "");
    AppendLine(entry, "");
    return file.Write(entry);
}

std::string WriteReportEntries(std::string_view fileName, const TReportCollection& lines,
                               const TDrawingCollection& drawings, int pageLength) {
    dos::TextWriter file;
    dos::Error error = file.Create(fileName);
    const auto byNumber = IndexByNumber(drawings);
    int lineCount = 0;
    for (int i = 0; i < lines.Count() && error == dos::Error::None; ++i) {
        const auto number = ReportLineNumber(lines.At(i));
        const auto found = number ? byNumber.find(*number) : byNumber.end();
        if (found == byNumber.end())
            continue;
        const TDrawing* drawing = found->second;
        error = WriteDrawingEntry(file, *drawing);
        NotifyApplication(cmIdleRefresh);
        lineCount += kLinesPerEntry;
        if (error == dos::Error::None && lineCount >= pageLength) {
            error = file.WriteLine(kFormFeed);
            lineCount = 0;
        }
    }
    if (error == dos::Error::None && lineCount != 0)
        error = file.WriteLine(kFormFeed);
    const std::string reason = file.Reason();
    const dos::Error closed = file.Close();
    if (error == dos::Error::None)
        error = closed;
    if (error == dos::Error::None)
        return {};
    const std::string why = !file.Reason().empty() ? file.Reason()
                            : !reason.empty()      ? reason
                                                   : std::string(dos::ErrorText(error));
    return "The report could not be written to " + std::string(fileName) + " (" + why + ").";
}
