#include "controls/pick_from_list.h"

#include <algorithm>
#include <memory>

#include "controls/enter_dialog.h"
#include "controls/type_ahead.h"
#include "platform/tv/collection.h"
#include "platform/tv/listviewer.h"
#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"

namespace {

constexpr int kLeft = 2;
constexpr int kTop = 1;
constexpr int kMaxHeight = 20;  // the list's rows plus one
constexpr int kFrame = 5;       // the dialog's columns beside the width asked for

// Where the dialog goes: from column 2 and row 1 as long as it fits the desktop, moved left
// and up and then made smaller where it does not.
TRect DialogBounds(int width, int height) {
    const TPoint desk = TProgram::DeskTop->Size;
    width = std::min(width, std::max(desk.x, kFrame + 1));
    height = std::min(height, std::max(desk.y, 3));
    const int left = std::clamp(desk.x - width, 0, kLeft);
    const int top = std::clamp(desk.y - height, 0, kTop);
    return {left, top, left + width, top + height};
}

}  // namespace

std::string PickFromList(TStringCollection& list, uint8_t width, uint16_t helpCtx,
                         std::string_view title, int16_t& index) {
    if (TProgram::DeskTop == nullptr || list.Count() == 0)
        return {};
    const int rowsWanted = std::min(list.Count() + 1, kMaxHeight);
    const TRect bounds = DialogBounds(width + kFrame, rowsWanted + 1);
    const int w = bounds.b.x - bounds.a.x - kFrame;
    const int h = bounds.b.y - bounds.a.y - 1;

    auto dialog = std::make_unique<TEnterDialog>(bounds, std::string(title));
    dialog->HelpCtx = helpCtx;
    auto scrollBar = std::make_unique<TScrollBar>(TRect(w + 3, 1, w + 4, h));
    auto* box = dialog->Insert(
        std::make_unique<TTypeAheadListBox>(TRect(1, 1, w + 3, h), 1, scrollBar.get()));
    dialog->Insert(std::move(scrollBar));
    box->NewList(&list);
    // An index past the end (a name that sorts after every entry) focuses the last entry.
    box->FocusItemNum(index);

    if (TProgram::DeskTop->ExecView(dialog.get()) == cmCancel)
        return {};
    index = static_cast<int16_t>(box->Focused);
    return box->GetText(box->Focused, 255);
}
