/*
 * Lets the user pick a drawing from a modal list of the catalogue, and holds the event handling
 * and note text that other lists of drawings share. The list keeps no pointer to a drawing: it
 * looks each one up by row in the catalogue now in place, so a merge cannot leave it with a stale
 * one. When the focus moves, the status line is redrawn; it asks for its note by a broadcast,
 * which the list answers through AnswerForFocusedDrawing.
 */
#include "drawings/chooser.h"

#include <algorithm>
#include <memory>
#include <string>

#include "catalogue/catalogue.h"
#include "controls/enter_dialog.h"
#include "controls/type_ahead.h"
#include "platform/tv/listviewer.h"
#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"
#include "platform/tv/statusline.h"
#include "program/commands.h"

namespace {

// The catalogue's file names, without their directories; the catalogue is only shown.
class TDrawingListBox : public TTypeAheadListBox {
  public:
    using TTypeAheadListBox::TTypeAheadListBox;

    std::string GetText(int item, int maxLen) override {
        const TDrawing* drawing = Drawing(item);
        if (drawing == nullptr)
            return {};
        // The clamp matters: a negative maxLen cast to size_t would become huge, and the whole
        // name would be returned.
        return std::string(drawing->Name().substr(0, static_cast<size_t>(std::max(maxLen, 0))));
    }

    void HandleEvent(TEvent& event) override {
        // Neither broadcast is cleared, so the other views get it too. Changed entries need only a
        // redraw, while a replaced catalogue needs the new collection and a new focus.
        if (event.What == evBroadcast && event.Message.Command == cmCatalogueReplaced)
            ShowReplaced();
        else if (event.What == evBroadcast && event.Message.Command == cmCatalogueChanged)
            DrawView();
        if (!AnswerForFocusedDrawing(*this, event, Drawing(Focused)))
            TTypeAheadListBox::HandleEvent(event);
    }

    void FocusItem(int item) override {
        TTypeAheadListBox::FocusItem(item);
        const TDrawing* drawing = Drawing(item);
        // Copied while the drawing is still there; once ShowReplaced runs, the old entry can no
        // longer be asked for its name.
        focusedName_ = drawing != nullptr ? std::string(drawing->Name()) : std::string();
        ShowFocusedDrawingNote();
    }

    // A merge put another catalogue in place: the list shows it, its bar on the same drawing
    // while the catalogue holds it.
    void ShowReplaced() {
        TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
        // A copy, since a focus move during NewList would pass through FocusItem and overwrite
        // focusedName_ before the search.
        const std::string name = focusedName_;
        NewList(drawings);
        int index = 0;
        // When the name is missing, index is the place it would have, which may be one past the
        // end: with 5 entries and a name sorting after them all, index 5 becomes row 4.
        if (drawings != nullptr && drawings->Search(name, index))
            FocusItemNum(index);
        else
            FocusItemNum(std::min(index, Range - 1));
        DrawView();
    }

  private:
    static const TDrawing* Drawing(int item) {
        const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
        return drawings != nullptr ? drawings->At(item) : nullptr;
    }

    std::string focusedName_;  // kept to find the drawing again in a merged catalogue
};

}  // namespace

std::string DrawingNote(const TDrawing& drawing) {
    std::string note = drawing.FullPath();
    // A client that is empty or NoneText adds nothing, not even the two spaces. With client North
    // the note reads "C:\DWG\PLAN.DWG  North".
    if (drawing.Client() != NoneText && !drawing.Client().empty()) {
        note += "  ";
        note += drawing.Client();
    }
    return note;
}

bool AnswerForFocusedDrawing(TView& list, TEvent& event, const TDrawing* focused) {
    if (event.What == evBroadcast && event.Message.Command == cmDrawingNote) {
        // InfoPtr points to the asker's own string, filled in place; without a focused drawing it
        // stays as it was, yet the event still counts as answered.
        if (focused != nullptr && event.Message.InfoPtr != nullptr)
            *static_cast<std::string*>(event.Message.InfoPtr) = DrawingNote(*focused);
        list.ClearEvent(event);
        return true;
    }
    if (event.What == evCommand && event.Message.Command == cmOpenFocused) {
        list.ClearEvent(event);
        // The catalogue's drawing, which the application only reads.
        if (focused != nullptr && TProgram::Application != nullptr)
            Message(TProgram::Application, evCommand, cmOpenFile, const_cast<TDrawing*>(focused));
        return true;
    }
    return false;
}

void ShowFocusedDrawingNote() {
    if (TProgram::StatusLine != nullptr)
        TProgram::StatusLine->DrawView();
}

int16_t ChooseDrawing(int16_t initial) {
    TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
    if (drawings == nullptr || drawings->Count() == 0 || TProgram::DeskTop == nullptr)
        return -1;
    auto dialog = std::make_unique<TEnterDialog>(TRect(4, 2, 22, 20), "Choose");
    dialog->HelpCtx = hcDrawingList;
    auto scrollBar = std::make_unique<TScrollBar>(TRect(16, 1, 17, 17));
    auto* list =
        dialog->Insert(std::make_unique<TDrawingListBox>(TRect(1, 1, 16, 17), 1, scrollBar.get()));
    // The list was given the bar's address above; the move changes only the owner, so that pointer
    // stays good while the dialog lives.
    dialog->Insert(std::move(scrollBar));
    list->NewList(drawings);
    // Scrolls when the entry lies below the rows shown, so the user sees where they start.
    list->FocusItemNum(initial);

    const uint16_t result = TProgram::DeskTop->ExecView(dialog.get());
    if (result == cmCancel)
        return -1;
    // Rows and catalogue indexes are the same numbers. The row is read while the dialog, which
    // owns the list, still exists.
    return static_cast<int16_t>(list->Focused);
}
