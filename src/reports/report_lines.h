#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/drawing.h"
#include "platform/tv/collection.h"

// What a report groups the drawings by.
enum class ReportKind : int { Client = 1, Product = 2, Salesman = 3, Directory = 4 };

// The field of a drawing that a report of the kind lists and tests against its range.
std::string_view ReportField(const TDrawing& drawing, ReportKind kind);

// One report line: the number in 5 columns, a space, then for kinds 1 to 3 the field in 42
// columns and the file name in 26 (74 in all), for kind 4 the full path.
std::string ReportLine(const TDrawing& drawing, ReportKind kind);

// The drawing number a report line begins with; none when its first 5 characters are no number.
std::optional<int32_t> ReportLineNumber(std::string_view line);

// How many characters each end of a range holds.
inline constexpr size_t RangeLength = 25;

// Whether from <= field <= to, by character codes. An upper end of RangeLength characters may
// be a longer name cut to fit: it takes in every field that begins with it.
bool InRange(std::string_view field, std::string_view from, std::string_view to);

// Report lines in the order of their text after the number (the last character left out).
// Lines whose texts are equal (one file name in two directories) are ordered by their drawing
// number, so that no drawing is ever left out of a report.
class TReportCollection : public TStringCollection {
  public:
    TReportCollection() : TStringCollection(100, 100) {}
    int Compare(const std::string& a, const std::string& b) const override;
};

// The distinct directories of the catalogue, in character order, each once.
std::unique_ptr<TStringCollection> BuildDirectoryList(const TDrawingCollection& drawings);

// Adds the line of every drawing whose field lies in the range.
void CollectReportLines(const TDrawingCollection& drawings, ReportKind kind, std::string_view from,
                        std::string_view to, TReportCollection& lines);
