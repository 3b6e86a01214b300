/*
 * Builds the drawing information dialog in two steps: NewInfoDialog places the labels and the
 * button, then FillInfoDialog lays the values beside them. The two share nothing but their
 * coordinates, so a label moved in one must be matched in the other.
 */
#include "drawings/info_dialog.h"

#include "catalogue/drawing.h"
#include "catalogue/drawing_kind.h"
#include "platform/tv/button.h"
#include "platform/tv/statictext.h"
#include "program/commands.h"

namespace {

void AddText(TDialog& dialog, TRect bounds, std::string text) {
    dialog.Insert(std::make_unique<TStaticText>(bounds, std::move(text)));
}

// A text whose view is as wide as the text and the given margin.
void AddFitted(TDialog& dialog, int left, int top, int margin, std::string text) {
    // The right edge counts from the dialog's left side, not from left: the number 123 with left
    // 14 and margin 16 ends at 19, a view 5 wide. It is worked out before the text is moved away.
    const int right = static_cast<int>(text.size()) + margin;
    AddText(dialog, TRect(left, top, right, top + 1), std::move(text));
}

}  // namespace

std::unique_ptr<TDialog> NewInfoDialog(std::string title) {
    auto dialog = std::make_unique<TDialog>(TRect(15, 3, 70, 20), std::move(title));
    dialog->HelpCtx = hcDrawingInfo;
    AddText(*dialog, TRect(3, 2, 10, 3), "Number:");
    AddText(*dialog, TRect(33, 2, 38, 3), "Size:");
    AddText(*dialog, TRect(3, 4, 12, 5), "Created:");
    AddText(*dialog, TRect(25, 4, 39, 5), "Last updated:");
    AddText(*dialog, TRect(3, 6, 13, 7), "Client:");
    AddText(*dialog, TRect(3, 8, 13, 9), "Product:");
    AddText(*dialog, TRect(3, 10, 13, 11), "Salesman:");
    dialog->Insert(std::make_unique<TButton>(TRect(25, 14, 35, 16), "~O~K", cmOK, bfDefault));
    return dialog;
}

// Each call inserts new views and replaces none, so a dialog is to be filled once.
void FillInfoDialog(TDialog& dialog, const TDrawing& d) {
    AddFitted(dialog, 14, 2, 16, std::to_string(d.Number));
    // The kind has no label; up to 10 characters fit before the "Size:" label at column 33.
    AddFitted(dialog, 22, 2, 23, std::string(KindText(d.Kind)));
    AddText(dialog, TRect(40, 2, 54, 3), std::to_string(d.Size) + " bytes");
    AddText(dialog, TRect(14, 4, 24, 5), std::string(d.Created.Str()));
    AddText(dialog, TRect(40, 4, 50, 5), std::string(d.Updated.Str()));
    AddText(dialog, TRect(14, 6, 42, 7), std::string(d.Client()));
    AddText(dialog, TRect(14, 8, 42, 9), std::string(d.Product()));
    AddText(dialog, TRect(14, 10, 42, 11), std::string(d.Salesman()));
    // The placeholder space still gets its (blank) text; only an empty text gets none.
    if (!d.Comments().empty())
        AddText(dialog, TRect(3, 12, 45, 13), std::string(d.Comments()));
}
