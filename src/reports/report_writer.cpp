/*
 * Writes the full entries of a report's drawings to a file or the printer. WriteReportEntries
 * reads the drawing number from each report line, finds the drawing through an index by number,
 * and sends one formatted entry after another with form feeds between pages. The first error stops
 * the writing and goes through FinishWrite into the message returned; an empty message means
 * success.
 */
#include "reports/report_writer.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/dos/names.h"
#include "platform/dos/print_pipe.h"
#include "storage/finish_write.h"
#include "text/cp437.h"

namespace {

constexpr int kLinesPerEntry = 11;  // counted so, though an entry writes 10
constexpr std::string_view kFormFeed = "\f";
constexpr std::string_view kLineEnd = "\r\n";

void AppendNumberLine(std::string& out, const TDrawing& d) {
    char line[64];
    // Both kind texts are exactly 10 characters, so the size starts in the same column for either.
    const int length = std::snprintf(
        line, sizeof line, "Number:  %5u%10s Size: %ld bytes", unsigned{d.Number},
        d.Kind == TDrawing::KindDrawing ? "   Drawing" : "   Block  ", static_cast<long>(d.Size));
    // snprintf returns a negative value on failure and the untruncated length when the text does
    // not fit; the clamp to 0..63 keeps append inside the buffer.
    out.append(line, static_cast<size_t>(std::clamp(length, 0, int{sizeof line} - 1)));
}

// A label and a text, and the line's end.
void AppendLine(std::string& out, std::string_view label, std::string_view text = {}) {
    out += label;
    out += text;
    out += kLineEnd;
}

// The first drawing of each number, so a long report finds each one at once.
class TNumberIndex {
  public:
    // Lifetime: the drawings belong to the catalogue, which outlives the report.
    explicit TNumberIndex(const TDrawingCollection& drawings) : byNumber_(UINT16_MAX + 1, nullptr) {
        // One slot for each 16-bit number, 65536 in all. The first drawing met keeps its slot, in
        // line with FindDrawingByNumber, which also takes the first match.
        drawings.ForEach([&](const TDrawing& d) {
            if (byNumber_[d.Number] == nullptr)
                byNumber_[d.Number] = &d;
        });
    }
    const TDrawing* Find(std::optional<int32_t> number) const noexcept {
        // Five columns can spell numbers up to 99999, so a value such as 70000 has to be turned
        // away before it is used as an index.
        if (!number || *number < 0 || *number > UINT16_MAX)
            return nullptr;
        return byNumber_[static_cast<size_t>(*number)];
    }

  private:
    std::vector<const TDrawing*> byNumber_;
};

// The drawing of each line that names one, in the lines' order.
std::vector<const TDrawing*> EntriesOf(const TReportCollection& lines,
                                       const TDrawingCollection& drawings) {
    const TNumberIndex byNumber(drawings);
    std::vector<const TDrawing*> entries;
    entries.reserve(static_cast<size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) {
        // A line without a number, or whose number no drawing has, is left out, so there may be
        // fewer entries than lines.
        if (const TDrawing* drawing = byNumber.Find(ReportLineNumber(lines.At(i))))
            entries.push_back(drawing);
    }
    return entries;
}

// The entry's ten lines.
void AppendDrawingEntry(std::string& entry, const TDrawing& d) {
    entry += "---------- ";
    d.AppendFullPath(entry);
    entry += " ----------";
    entry += kLineEnd;
    AppendLine(entry, "");
    AppendNumberLine(entry, d);
    entry += kLineEnd;
    entry += "Created:  ";
    entry += d.Created.Str();
    AppendLine(entry, "   Last updated: ", d.Updated.Str());
    AppendLine(entry, "Client:   ", d.Client());
    AppendLine(entry, "Product:  ", d.Product());
    AppendLine(entry, "Salesman: ", d.Salesman());
    // The comments stand alone on their line, passed in the label's place.
    AppendLine(entry, d.Comments());
    AppendLine(entry, "");
    AppendLine(entry, "");
}

// What to do about a print that failed: the command is the user's to choose.
std::string PrintCommandAdvice() {
    std::string advice = " The print command is set by VESK_PRINT_COMMAND (now \"";
    // The command is UTF-8 while the message is in the PC code page; "?" stands in when it cannot
    // be converted.
    advice += Utf8ToCp437(dos::PrintCommand()).value_or("?");
    advice += "\"); set it to one that prints here, e.g. VESK_PRINT_COMMAND='lpr -P office'.";
    return advice;
}

}  // namespace

const TDrawing* FindDrawingByNumber(const TDrawingCollection& drawings, int32_t number) {
    return drawings.FirstThat([&](const TDrawing& d) { return d.Number == number; });
}

// The same entry as in a report, but without page counting or a form feed.
dos::Error WriteDrawingEntry(dos::TextWriter& file, const TDrawing& d) {
    std::string entry;
    AppendDrawingEntry(entry, d);
    return file.Write(entry);
}

std::string WriteReportEntries(std::string_view fileName, const TReportCollection& lines,
                               const TDrawingCollection& drawings, int pageLength,
                               int* entriesWritten) {
    dos::TextWriter file;
    // A failed Create is not returned at once: the loop and the form feeds are skipped, and
    // FinishWrite below still gets the error.
    dos::Error error = file.Create(fileName);
    const std::vector<const TDrawing*> entries = EntriesOf(lines, drawings);
    int lineCount = 0;
    // Each entry goes out in one write, through one buffer: a long report writes thousands.
    std::string entry;
    for (size_t i = 0; i < entries.size() && error == dos::Error::None; ++i) {
        entry.clear();
        AppendDrawingEntry(entry, *entries[i]);
        error = file.Write(entry);
        lineCount += kLinesPerEntry;
        // Pages break only between entries. With a page length of 55, the count reaches 5 * 11 =
        // 55 after the fifth entry, and a form feed follows.
        if (error == dos::Error::None && lineCount >= pageLength) {
            error = file.WriteLine(kFormFeed);
            lineCount = 0;
        }
    }
    // Ends a page that is only partly filled. When the last entry filled its page, or there were
    // no entries, the count is 0 and no further form feed is sent.
    if (error == dos::Error::None && lineCount != 0)
        error = file.WriteLine(kFormFeed);
    const std::string why = FinishWrite(file, error);
    if (why.empty()) {
        // Set on success only; after a failure the caller's value stays as it was.
        if (entriesWritten != nullptr)
            *entriesWritten = static_cast<int>(entries.size());
        return {};
    }
    std::string message =
        "The report could not be written to " + std::string(fileName) + " (" + why + ").";
    if (dos::IsPrinterDevice(fileName))
        message += PrintCommandAdvice();
    return message;
}
