/*
 * Builds one row of Find's list as fixed-width text and tells where in it the find shows. FoundRow
 * picks the last column from the match, then sends each field's text through FoundColumn, which
 * cuts or pads it and gives a mark relative to the column. FoundRow shifts that mark by the
 * column's start in the row.
 */
#include "find/found_row.h"

#include <algorithm>
#include <array>

#include "catalogue/drawing.h"
#include "platform/tv/formatstr.h"
#include "platform/tv/listviewer.h"

namespace {

constexpr size_t kPathWidth = 34;
constexpr size_t kNameWidth = 17;

std::optional<TMarked> FindIn(std::optional<TFindMatch> match, TFindField field) {
    if (match && match->Field == field)
        return TMarked{match->Offset, match->Length};
    return std::nullopt;
}

// The field the last column shows.
TFindField LastColumnField(std::optional<TFindMatch> match) {
    if (match && (match->Field == TFindField::Salesman || match->Field == TFindField::Comments))
        return match->Field;
    return TFindField::Product;
}

std::string FieldText(const TDrawing& d, TFindField field) {
    switch (field) {
        case TFindField::Path:
            return d.FullPath();
        case TFindField::Client:
            return std::string(d.Client());
        case TFindField::Product:
            return std::string(d.Product());
        case TFindField::Salesman:
            return std::string(d.Salesman());
        case TFindField::Comments:
            return std::string(d.Comments());
    }
    return {};
}

}  // namespace

std::string FoundColumn(std::string_view text, size_t width, std::optional<TMarked> find,
                        TMarked& mark) {
    size_t begin = 0;
    // Two columns are kept for the cut marks. At width 17, a find at 20 of length 4 in a text of
    // 30 gives begin = min(20, 24 - 15) = 9 and shows in columns 12 to 15, just before the end
    // mark. A find longer than width - 2 begins the view at its own first character.
    if (find && text.size() > width && find->At + find->Length > width - 1)
        begin = std::min(find->At, find->At + find->Length - (width - 2));
    const size_t lead = begin > 0 ? 1 : 0;
    std::string cut(lead, CutStartMark);
    cut += text.substr(std::min(begin, text.size()), width - lead);
    const bool cutEnd = begin + width - lead < text.size();
    if (cutEnd)
        cut.back() = TListViewer::CutMark;
    cut.resize(width, ' ');
    if (find && find->At >= begin) {
        // The end mark has replaced a character of the text, so the highlight stops before it.
        const size_t end = cutEnd ? width - 1 : width;
        const size_t from = find->At - begin + lead;
        const size_t to = std::min(find->At + find->Length - begin + lead, end);
        if (from < to)
            mark = {from, to - from};
    }
    return cut;
}

std::string FoundRow(const TDrawing& d, std::optional<TFindMatch> match, TMarked& marked) {
    const TFindField last = LastColumnField(match);
    const std::array<std::pair<TFindField, size_t>, 3> columns = {
        {{TFindField::Path, kPathWidth}, {TFindField::Client, kNameWidth}, {last, kNameWidth}}};
    std::string row = FormatStr("%5d", {static_cast<int>(d.Number)});
    for (const auto& [field, width] : columns) {
        row += ' ';
        TMarked mark;
        // Measured, not computed, because %5d grows for numbers above 99999.
        const size_t at = row.size();
        row += FoundColumn(FieldText(d, field), width, FindIn(match, field), mark);
        if (mark.Length > 0)
            marked = {at + mark.At, mark.Length};
    }
    return row;
}
