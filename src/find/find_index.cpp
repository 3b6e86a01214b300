/*
 * Keeps one case-folded string per drawing, its five fields each closed by a zero character, so
 * that a search is a plain substring test. The strings stand in the collection's order, and the
 * indexes Search gives are positions in that collection. Build must therefore run again when
 * drawings are added, removed or moved, while Refresh serves when only one drawing's texts change.
 */
#include "find/find_index.h"

#include <algorithm>

#include "catalogue/drawing.h"
#include "platform/dos/names.h"

namespace {

// A field left empty holds NoneText, which no one searches for.
void AppendField(std::string& out, std::string_view text) {
    if (text != NoneText)
        out += dos::FoldCase(text);
    // Written for an empty field too, because FirstMatch tells the field by counting these.
    out += '\0';
}

std::string SearchTexts(const TDrawing& drawing) {
    std::string texts;
    std::string path;
    drawing.AppendFullPath(path);
    AppendField(texts, path);
    AppendField(texts, drawing.Client());
    AppendField(texts, drawing.Product());
    AppendField(texts, drawing.Salesman());
    AppendField(texts, drawing.Comments());
    return texts;
}

}  // namespace

void TFindIndex::Build(const TDrawingCollection& drawings) {
    texts_.clear();
    texts_.reserve(static_cast<size_t>(drawings.Count()));
    drawings.ForEach([&](const TDrawing& d) { texts_.push_back(SearchTexts(d)); });
}

void TFindIndex::Refresh(int index, const TDrawing& drawing) {
    if (index >= 0 && index < Count())
        texts_[static_cast<size_t>(index)] = SearchTexts(drawing);
}

void TFindIndex::Search(std::string_view text, std::vector<int>& found) const {
    found.clear();
    const std::string needle = dos::FoldCase(text);
    for (size_t i = 0; i < texts_.size(); ++i) {
        // An empty needle is found in every string, so an empty search lists all drawings.
        if (texts_[i].find(needle) != std::string::npos)
            found.push_back(static_cast<int>(i));
    }
}

// The earliest field wins when several match. With path "C:\A.DWG" and client "ACME", "cm" is
// found at 10, after the zero at 8: the field starts at 9, one zero lies before it, and the answer
// is field 1, place 1, length 2.
std::optional<TFindMatch> TFindIndex::FirstMatch(int index, std::string_view text) const {
    if (text.empty() || index < 0 || index >= Count())
        return std::nullopt;
    const std::string& texts = texts_[static_cast<size_t>(index)];
    const size_t at = texts.find(dos::FoldCase(text));
    if (at == std::string::npos)
        return std::nullopt;
    // Folding keeps every character in its place, so the find's place is the field's own.
    const size_t closed = at == 0 ? std::string::npos : texts.rfind('\0', at - 1);
    const size_t fieldStart = closed == std::string::npos ? 0 : closed + 1;
    const auto field =
        std::count(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(at), '\0');
    return TFindMatch{static_cast<TFindField>(field), at - fieldStart, text.size()};
}
