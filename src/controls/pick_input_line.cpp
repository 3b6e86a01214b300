#include "controls/pick_input_line.h"

#include <memory>
#include <string>

#include "controls/enter_dialog.h"
#include "controls/type_ahead.h"
#include "platform/tv/collection.h"
#include "platform/tv/listviewer.h"
#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"

namespace {

constexpr int kPopUpLeft = 40;
constexpr int kPopUpTop = 10;
constexpr int kPopUpRows = 9;

}  // namespace

TPickInputLine::TPickInputLine(const TRect& bounds, int maxLen, uint16_t pickKey,
                               TStringCollection* pickList, uint16_t pickHelpCtx)
    : TInputLine(bounds, maxLen), PickKey(pickKey), PickList(pickList), PickHelpCtx(pickHelpCtx) {}

bool TPickInputLine::OpensList(const TEvent& event) const {
    const bool pickKey = event.What == evKeyDown && event.KeyDown.KeyCode == PickKey;
    // Compared as a whole, not as a bit, so a press with another button held down does not count.
    const bool rightPress = event.What == evMouseDown && event.Mouse.Buttons == mbRightButton;
    return (pickKey || rightPress) && PickList != nullptr && PickList->Count() > 0;
}

void TPickInputLine::HandleEvent(TEvent& event) {
    if (!OpensList(event)) {
        TInputLine::HandleEvent(event);
        return;
    }
    // Taken before the plain line sees it, so a right click leaves the focus where it was.
    ClearEvent(event);
    PickText();
}

void TPickInputLine::PickText() {
    if (TProgram::DeskTop == nullptr)
        return;
    const int width = MaxLen + 5;
    auto dialog = std::make_unique<TEnterDialog>(
        TRect(kPopUpLeft, kPopUpTop, kPopUpLeft + width, kPopUpTop + kPopUpRows + 2), "");
    dialog->HelpCtx = PickHelpCtx;
    auto scrollBar = std::make_unique<TScrollBar>(TRect(MaxLen + 3, 1, MaxLen + 4, kPopUpRows + 1));
    auto* list = dialog->Insert(std::make_unique<TTypeAheadListBox>(
        TRect(1, 1, MaxLen + 3, kPopUpRows + 1), 1, scrollBar.get()));
    dialog->Insert(std::move(scrollBar));
    // Read now, so texts added since the line was built are offered.
    list->NewList(PickList);
    // Opens on the line's text, or where it would stand: the last entry for one after them all.
    int current = 0;
    if (!GetText().empty())
        PickList->Search(GetText(), current);
    list->FocusItemNum(current);

    if (TProgram::DeskTop->ExecView(dialog.get()) == cmCancel)
        return;
    SetText(list->GetText(list->Focused, MaxLen));
    DrawView();
}
