#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TDrawing;
class TDrawingCollection;

// The texts a drawing is searched in, in their order in the index.
enum class TFindField : int { Path, Client, Product, Salesman, Comments };

// Where a text was found: the field, and the first character and length of the find in it.
struct TFindMatch {
    TFindField Field;
    size_t Offset;
    size_t Length;
};

// The catalogue's searchable texts (full path, client, product, salesman, comments), their
// letters folded to one case once, so that each keystroke's search is plain substring finds.
class TFindIndex {
  public:
    void Build(const TDrawingCollection& drawings);
    // Takes the drawing's texts anew after it was edited; index is its place in the catalogue.
    void Refresh(int index, const TDrawing& drawing);

    // The catalogue indices, in order, of every drawing with a text that holds text, letters
    // compared without regard to case (the PC code page's too); all of them for an empty text.
    void Search(std::string_view text, std::vector<int>& found) const;
    // The first find of text in the drawing at index, field by field; none for an empty text
    // or a drawing that does not hold it.
    std::optional<TFindMatch> FirstMatch(int index, std::string_view text) const;

    int Count() const noexcept { return static_cast<int>(texts_.size()); }

  private:
    // One drawing's texts, folded, each closed by a zero byte so no find runs from one text
    // into the next.
    std::vector<std::string> texts_;
};
