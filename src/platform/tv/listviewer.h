#pragma once

#include <string>
#include <string_view>

#include "platform/tv/collection_base.h"
#include "platform/tv/view.h"

class TScrollBar;

// A scrolling list of Range items in columns, one focused. A double click, Enter or space on
// an item broadcasts cmListItemSelected to the owner, InfoPtr the list.
class TListViewer : public TView {
  public:
    // The scroll bars are siblings in the same group (or null); the group outlives the list's
    // use of them.
    TListViewer(const TRect& bounds, int numCols, TScrollBar* hScrollBar, TScrollBar* vScrollBar);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(uint16_t state, bool enable) override;

    // The text of item, at most maxLen characters.
    virtual std::string GetText(int item, int maxLen);
    // What of text is shown from indent on in room columns: a text cut short ends in CutMark
    // in its last column, unless what was cut off is only blanks.
    static std::string Fitted(std::string_view text, int indent, int room);
    // "»" in the PC code page: shows that a name was cut to fit its column, where "~" would be
    // read as part of a short DOS name.
    static constexpr char CutMark = '\xAF';
    virtual bool IsSelected(int item) { return item == Focused; }
    virtual void SelectItem(int item);
    virtual void FocusItem(int item);
    // Focuses item, kept within the range.
    void FocusItemNum(int item);
    void SetRange(int range);

    TScrollBar* HScrollBar;  // a sibling or null, owned by the same group
    TScrollBar* VScrollBar;  // a sibling or null, owned by the same group
    int NumCols;
    int TopItem = 0;
    int Focused = 0;
    int Range = 0;

  private:
    int ItemAt(TPoint local) const;
    int PageSize() const { return Size.y * NumCols; }
};

// A list viewer showing the texts of a collection it does not own.
class TListBox : public TListViewer {
  public:
    TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar);

    std::string GetText(int item, int maxLen) override;
    // Shows list (not owned; it must outlive its use here): the range becomes its count and
    // item 0 is focused.
    virtual void NewList(TCollectionBase* list);
    // List boxes take no part in data records.
    size_t DataSize() override { return 0; }

    TCollectionBase* List = nullptr;  // shown, not owned; must outlive the list box's use
};
