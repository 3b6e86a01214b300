/*
 * Runs a modal list over Drawings and answers the row left focused. The rows fetch their text from
 * Drawings when asked, so a row's number is its catalogue index and needs no translation.
 */
#include "catalog/chooser.h"

#include <algorithm>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "controls/enter_dialog.h"
#include "controls/type_ahead.h"
#include "platform/tv/listviewer.h"
#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"
#include "program/commands.h"

namespace {

// The catalogue's file names, without their directories; the catalogue is only shown.
class TDrawingListBox : public TTypeAheadListBox {
  public:
    using TTypeAheadListBox::TTypeAheadListBox;

    std::string GetText(int item, int maxLen) override {
        const TDrawing* drawing = Drawings ? Drawings->At(item) : nullptr;
        if (drawing == nullptr)
            return {};
        // Clamped at zero because a negative length would become a huge size_t and cut nothing.
        return std::string(drawing->Name().substr(0, static_cast<size_t>(std::max(maxLen, 0))));
    }
};

}  // namespace

int16_t ChooseDrawing(int16_t initial) {
    if (!Drawings || Drawings->Count() == 0 || TProgram::DeskTop == nullptr)
        return -1;
    auto dialog = std::make_unique<TEnterDialog>(TRect(4, 2, 22, 20), "Choose");
    dialog->HelpCtx = hcChooseList;
    auto scrollBar = std::make_unique<TScrollBar>(TRect(16, 1, 17, 17));
    // The list takes its pointer before the scroll bar is moved into the dialog, since the move
    // leaves scrollBar null.
    auto* list =
        dialog->Insert(std::make_unique<TDrawingListBox>(TRect(1, 1, 16, 17), 1, scrollBar.get()));
    dialog->Insert(std::move(scrollBar));
    list->NewList(Drawings.get());
    // Scrolls when the entry lies below the rows shown, so the user sees where they start.
    list->FocusItemNum(initial);

    const uint16_t result = TProgram::DeskTop->ExecView(dialog.get());
    // Every closing command but cmCancel counts as a choice.
    if (result == cmCancel)
        return -1;
    return static_cast<int16_t>(list->Focused);
}
