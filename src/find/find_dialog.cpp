#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "controls/message_box.h"
#include "drawings/chooser.h"
#include "drawings/drawing_dialog.h"
#include "find/find_dialog.h"
#include "find/find_index.h"
#include "find/found_row.h"
#include "platform/tv/dialog.h"
#include "platform/tv/drawbuffer.h"
#include "platform/tv/formatstr.h"
#include "platform/tv/inputline.h"
#include "platform/tv/listviewer.h"
#include "platform/tv/program.h"
#include "platform/tv/scrollbar.h"
#include "platform/tv/statictext.h"
#include "program/commands.h"
#include "slides/display.h"

namespace {

constexpr int kTextLength = 40;

// The drawings found, as rows of number, path, client and product (or the text found there);
// the find is marked in each.
class TFoundList : public TListViewer {
  public:
    // found and index: owned by the dialog, which outlives the list.
    TFoundList(const TRect& bounds, TScrollBar* bar, const std::vector<int>& found,
               const TFindIndex& index)
        : TListViewer(bounds, 1, nullptr, bar), found_(found), index_(index) {}

    std::string GetText(int item, int maxLen) override {
        TMarked marked;
        return Row(item, marked).substr(0, static_cast<size_t>(std::max(maxLen, 0)));
    }

    // The rows, then the find in each drawn over them. The list is never the dialog's active
    // view (the line typed in is), so the colour of a focused entry is free to mark the find.
    void Draw() override {
        TListViewer::Draw();
        const uint8_t markColor = MapColor(3);
        for (int y = 0; y < Size.y && TopItem + y < Range; ++y) {
            TMarked marked;
            const std::string row = Row(TopItem + y, marked);
            const int x = 1 + static_cast<int>(marked.At);
            const int length = std::min(static_cast<int>(marked.Length), Size.x - x);
            if (length <= 0)
                continue;
            TDrawBuffer b(length);
            b.MoveStr(0, std::string_view(row).substr(marked.At, static_cast<size_t>(length)),
                      markColor);
            WriteLine(x, y, length, 1, b);
        }
    }

    void FocusItem(int item) override {
        TListViewer::FocusItem(item);
        ShowFocusedDrawingNote();
    }

    TDrawing* Drawing(int item) const {
        const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
        if (drawings == nullptr || item < 0 || item >= static_cast<int>(found_.size()))
            return nullptr;
        return drawings->At(found_[static_cast<size_t>(item)]);
    }

    std::string Searched;  // the text the rows were found by

  private:
    std::string Row(int item, TMarked& marked) const {
        const TDrawing* d = Drawing(item);
        if (d == nullptr)
            return {};
        return FoundRow(*d, index_.FirstMatch(found_[static_cast<size_t>(item)], Searched), marked);
    }

    const std::vector<int>& found_;  // lifetime: the dialog's, which outlives the list
    const TFindIndex& index_;        // lifetime: the dialog's, which outlives the list
};

// What the user asked for when the dialog's run ended.
enum FindAnswer : uint16_t { FindDisplay = cmOK, FindEdit = cmFindEdit, FindClose = cmCancel };

class TFindDialog : public TDialog {
  public:
    TFindDialog() : TDialog(TRect(0, 0, 80, 23), "Find drawings") {
        HelpCtx = hcFindDrawings;
        Text =
            Insert(std::make_unique<TInputLine>(TRect(8, 2, 8 + kTextLength + 2, 3), kTextLength));
        Insert(std::make_unique<TLabel>(TRect(2, 2, 7, 3), "~F~ind", Text));
        Insert(std::make_unique<TStaticText>(
            TRect(2, 4, 78, 5),
            FormatStr("%-6s%-35s%-18s%s", {"No.", "Path", "Client", "Product / found"})));
        auto* bar = Insert(std::make_unique<TScrollBar>(TRect(78, 5, 79, 22)));
        List = Insert(std::make_unique<TFoundList>(TRect(1, 5, 78, 22), bar, found_, index_));
        Count = Insert(std::make_unique<TStaticText>(TRect(52, 2, 78, 3), ""));
        index_.Build(*TCatalogue::Instance().Drawings());
        Text->Select();
        Narrow();
    }

    void HandleEvent(TEvent& event) override {
        if (AnswerForFocusedDrawing(*this, event, Chosen()))
            return;
        if (event.What == evKeyDown && MovesTheList(event.KeyDown.KeyCode)) {
            List->HandleEvent(event);
            return;
        }
        if (event.What == evKeyDown && event.KeyDown.KeyCode == kbEnter) {
            End(FindDisplay, event);
            return;
        }
        if (event.What == evCommand && event.Message.Command == cmFindEdit) {
            End(FindEdit, event);
            return;
        }
        if (event.What == evBroadcast && event.Message.Command == cmListItemSelected) {
            End(FindDisplay, event);
            return;
        }
        if (event.What == evBroadcast && event.Message.Command == cmCatalogueReplaced)
            Rebuild();
        TDialog::HandleEvent(event);
        if (Text->GetText() != searched_)
            Narrow();
    }

    // The drawing the list's bar is on; null when nothing is found.
    TDrawing* Chosen() const { return List->Drawing(List->Focused); }

    // The chosen drawing, named edited, was edited: the search takes its texts anew, and the
    // bar stays on it while it is found (on its row when it is not).
    void Refresh(std::string_view edited) {
        if (TDrawing* d = Chosen(); d != nullptr && d->Name() == edited)
            index_.Refresh(found_[static_cast<size_t>(List->Focused)], *d);
        const int focused = List->Focused;
        Narrow();
        for (int row = 0; row < List->Range; ++row) {
            if (const TDrawing* d = List->Drawing(row); d != nullptr && d->Name() == edited) {
                List->FocusItemNum(row);
                return;
            }
        }
        List->FocusItemNum(std::min(focused, List->Range - 1));
    }

    // A merge put another catalogue in place: the index and the rows are made anew from it.
    void Rebuild() {
        index_.Build(*TCatalogue::Instance().Drawings());
        Narrow();
    }

    TInputLine* Text;    // owned by the dialog
    TFoundList* List;    // owned by the dialog
    TStaticText* Count;  // owned by the dialog

  private:
    static bool MovesTheList(uint16_t key) {
        return key == kbUp || key == kbDown || key == kbPgUp || key == kbPgDn;
    }

    // The event is used up even when nothing is found, but then the dialog stays open: Enter on an
    // empty list does nothing.
    void End(FindAnswer answer, TEvent& event) {
        ClearEvent(event);
        if (answer == FindClose || Chosen() != nullptr)
            EndModal(answer);
    }

    void Narrow() {
        searched_ = Text->GetText();
        index_.Search(searched_, found_);
        List->Searched = searched_;
        List->SetRange(static_cast<int>(found_.size()));
        List->FocusItemNum(0);
        List->DrawView();
        Count->Text = FormatStr("%d of %d", {static_cast<int>(found_.size()), index_.Count()});
        Count->DrawView();
    }

    TFindIndex index_;
    std::vector<int> found_;
    std::string searched_;
};

void EditFound(TDrawing& drawing) {
    if (const TCatalogue& catalogue = TCatalogue::Instance(); catalogue.ReadOnly()) {
        MessageBox("%s", {catalogue.ReadOnlyRefusal()}, mfInformation | mfOKButton);
        return;
    }
    TDrawingData data;
    drawing.FillData(data);
    RunDrawingDialog(drawing.FullPath(), data, &drawing);
}

}  // namespace

void FindDrawings() {
    if (TCatalogue::Instance().Drawings() == nullptr || TProgram::DeskTop == nullptr)
        return;
    // On the desktop throughout, so that it hears of a merge that an edit's save brings.
    TFindDialog* dialog = TProgram::DeskTop->Insert(std::make_unique<TFindDialog>());
    for (;;) {
        const uint16_t answer = TProgram::DeskTop->ExecView(dialog);
        TDrawing* drawing = dialog->Chosen();
        if (answer == FindClose || drawing == nullptr)
            break;
        if (answer == FindDisplay) {
            ShowDrawing(*drawing);
        } else {
            // The drawing may be gone after the edit, merged into another catalogue.
            const std::string edited(drawing->Name());
            EditFound(*drawing);
            dialog->Refresh(edited);
        }
        // Back to the text, selected whole: typing starts a new search, Backspace clears it.
        dialog->Text->SelectAll(true);
    }
    TProgram::DeskTop->Delete(dialog);
}
