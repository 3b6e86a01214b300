/*
 * Builds the text lines of a report and keeps them in order. CollectReportLines tests each
 * drawing's field against the range, formats the matching ones with ReportLine and sorts them by
 * the collection's own Compare before inserting them. The line is the only record of its drawing:
 * ReportLineNumber reads the number back from the first columns, so the column widths bind the
 * writing and the reading side together.
 */
#include "reports/report_lines.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "text/number_text.h"

namespace {

constexpr size_t kNumberWidth = 5;
constexpr size_t kFieldWidth = 42;
constexpr size_t kNameWidth = 26;
// Equals kNumberWidth + 1 and has to change with it, or OrderText would start at the wrong column.
constexpr size_t kFieldStart = 6;  // after the number and its space

std::string Padded(std::string_view text, size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// The width is a minimum: 12 gives "   12" in 5 columns, and a longer number is not cut.
std::string RightAligned(int32_t value, size_t width) {
    char text[16];
    std::snprintf(text, sizeof text, "%*d", static_cast<int>(width), static_cast<int>(value));
    return text;
}

// The part of a line that orders it: from its 7th character to before its last.
std::string_view OrderText(std::string_view line) {
    // Guards the subtraction below from wrapping around, and substr from throwing on a line
    // shorter than its start. A full line of 74 characters gives 74 - 6 - 1 = 67.
    if (line.size() <= kFieldStart)
        return {};
    return line.substr(kFieldStart, line.size() - kFieldStart - 1);
}

}  // namespace

std::string_view ReportField(const TDrawing& drawing, ReportKind kind) {
    switch (kind) {
        case ReportKind::Client:
            return drawing.Client();
        case ReportKind::Product:
            return drawing.Product();
        case ReportKind::Salesman:
            return drawing.Salesman();
        case ReportKind::Directory:
            return drawing.Dir();
    }
    // Reached only by a value outside the enumeration, such as one cast from an int.
    return {};
}

std::string ReportLine(const TDrawing& drawing, ReportKind kind) {
    std::string line = RightAligned(drawing.Number, kNumberWidth) + ' ';
    if (kind == ReportKind::Directory)
        return line + drawing.FullPath();
    // Cut to 25 characters for the line only; the range is tested against the whole field.
    line += Padded(ReportField(drawing, kind).substr(0, 25), kFieldWidth);
    line += Padded(drawing.Name(), kNameWidth);
    return line;
}

std::optional<int32_t> ReportLineNumber(std::string_view line) {
    return ReadNumber(line.substr(0, kNumberWidth));
}

bool InRange(std::string_view field, std::string_view from, std::string_view to) {
    // With an upper end of 25 characters, a field of 30 that begins with it is compared by its
    // first 25 and is in. With the shorter end "ABC", the field "ABCD" is out.
    const std::string_view upper = to.size() >= RangeLength ? field.substr(0, to.size()) : field;
    return CompareBytes(from, field) <= 0 && CompareBytes(upper, to) <= 0;
}

int TReportCollection::Compare(const std::string& a, const std::string& b) const {
    const int order = CompareBytes(OrderText(a), OrderText(b));
    if (order != 0)
        return order;
    // A line without a readable number counts as number 0.
    const int32_t numberA = ReportLineNumber(a).value_or(0);
    const int32_t numberB = ReportLineNumber(b).value_or(0);
    return numberA < numberB ? -1 : (numberA > numberB ? 1 : 0);
}

std::unique_ptr<TStringCollection> BuildDirectoryList(const TDrawingCollection& drawings) {
    auto list = std::make_unique<TStringCollection>(20, 20);
    // Every drawing offers its directory, and repeats are left to the collection's Insert to turn
    // away.
    drawings.ForEach([&](const TDrawing& d) {
        if (!d.Dir().empty())
            list->Insert(std::string(d.Dir()));
    });
    return list;
}

void CollectReportLines(const TDrawingCollection& drawings, ReportKind kind, std::string_view from,
                        std::string_view to, TReportCollection& lines) {
    // Sorted first and then put in order, each line at the end: inserting each at its place
    // would move half the lines every time.
    std::vector<std::string> found;
    drawings.ForEach([&](const TDrawing& d) {
        if (!InRange(ReportField(d, kind), from, to))
            return;
        found.push_back(ReportLine(d, kind));
    });
    // Uses the collection's own order, so each line then belongs after the one inserted before it.
    std::stable_sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        return lines.Compare(a, b) < 0;
    });
    // Makes room once for all the new lines, on top of those already there.
    lines.SetLimit(lines.Count() + static_cast<int>(found.size()));
    for (auto& line : found)
        lines.Insert(std::move(line));
}
