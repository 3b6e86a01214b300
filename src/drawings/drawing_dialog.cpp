#include "drawings/drawing_dialog.h"

#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/file_facts_lookup.h"
#include "controls/message_box.h"
#include "controls/pick_input_line.h"
#include "platform/tv/button.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/radiobuttons.h"
#include "platform/tv/statictext.h"
#include "program/commands.h"
#include "settings_store/settings_file.h"

namespace {

constexpr size_t kMaxTitle = 79;
constexpr int kNameLength = 25;
constexpr int kCommentsLength = 40;

// A pick line for one of the name lists, with its label; the line and its pop-up share a help
// context, so the status line tells the user what the list holds.
TPickInputLine* InsertPickLine(TDialog& dialog, int y, const char* label, TStringCollection* names,
                               uint16_t helpCtx) {
    auto* line = dialog.Insert(std::make_unique<TPickInputLine>(TRect(15, y, 42, y + 1),
                                                                kNameLength, kbF2, names, helpCtx));
    line->HelpCtx = helpCtx;
    dialog.Insert(std::make_unique<TLabel>(TRect(2, y, 13, y + 1), label, line));
    return line;
}

// Makes the record for a newly catalogued file and puts it into the catalogue. Its number is
// drawn and its texts join the name lists even when the catalogue refuses it; the user then
// learns why it was not taken in.
void AddNewDrawing(TCatalogue& catalogue, std::string_view path, const TDrawingData& data) {
    auto drawing = std::make_unique<TDrawing>(data, path);
    catalogue.AddNames(*drawing);
    const std::string name(drawing->Name());
    TDrawingCollection& drawings = *catalogue.Drawings();
    const TDrawing* holder = NameHolder(drawings, path);
    const std::string holderDir = holder != nullptr ? std::string(holder->Dir()) : "";
    const CollectionResult result =
        holder != nullptr ? CollectionResult::Duplicate : drawings.Insert(std::move(drawing));
    switch (result) {
        case CollectionResult::Ok:
            break;
        case CollectionResult::Duplicate:
            MessageBox(
                "%s is not added: the catalogue already holds a drawing of that name, "
                "from %s.",
                {name, holderDir}, mfError | mfOKButton);
            break;
        default:
            MessageBox("%s is not added: the catalogue is full.", {name}, mfError | mfOKButton);
            break;
    }
}

void AutoSaveNow() {
    TCatalogue& catalogue = TCatalogue::Instance();
    const std::string failure = catalogue.Save();
    if (const std::string notice = catalogue.TakeSaveNotice(); !notice.empty())
        MessageBox("%s", {notice}, mfInformation | mfOKButton);
    if (!failure.empty())
        MessageBox("%s", {failure}, mfError | mfOKButton);
}

}  // namespace

void CountTowardsAutoSave() {
    if (TCatalogue::Instance().CountTowardsAutoSave(AutoSaveEvery))
        AutoSaveNow();
}

void CountBatchTowardsAutoSave() {
    if (TCatalogue::Instance().CountTowardsAutoSave(AutoSaveEvery, true))
        AutoSaveNow();
}

std::unique_ptr<TDialog> MakeDrawingDialog(std::string_view title, const TDrawingData& data) {
    auto dialog =
        std::make_unique<TDialog>(TRect(10, 4, 70, 17), std::string(title.substr(0, kMaxTitle)));
    dialog->HelpCtx = hcDialogFields;
    const TCatalogue& catalogue = TCatalogue::Instance();
    auto* client = InsertPickLine(*dialog, 2, "~C~lient", catalogue.Clients(), hcClientList);
    InsertPickLine(*dialog, 4, "~P~roduct", catalogue.Products(), hcProductList);
    InsertPickLine(*dialog, 6, "~S~alesman", catalogue.Salesmen(), hcSalesmanList);
    auto* comments =
        dialog->Insert(std::make_unique<TInputLine>(TRect(15, 8, 57, 9), kCommentsLength));
    dialog->Insert(std::make_unique<TLabel>(TRect(2, 8, 13, 9), "Co~m~ments", comments));
    dialog->Insert(std::make_unique<TRadioButtons>(
        TRect(2, 10, 20, 12), std::vector<std::string>{"~D~rawing", "~B~lock"}));
    // Neither button is the default: Enter in a field must not end the dialog.
    dialog->Insert(std::make_unique<TButton>(TRect(26, 10, 36, 12), "~O~K", cmOK, bfNormal));
    dialog->Insert(std::make_unique<TButton>(TRect(48, 10, 58, 12), "Cancel", cmCancel, bfNormal));
    client->Select();
    dialog->SetData(&data);
    return dialog;
}

void RunDrawingDialog(std::string_view path, TDrawingData& data, TDrawing* drawing) {
    TCatalogue& catalogue = TCatalogue::Instance();
    if (TProgram::DeskTop == nullptr || catalogue.Drawings() == nullptr)
        return;
    auto dialog = MakeDrawingDialog(path, data);
    if (TProgram::DeskTop->ExecView(dialog.get()) == cmCancel)
        return;
    dialog->GetData(&data);
    // Its pick lines show the name lists, which a save that merges makes anew.
    dialog.reset();
    if (drawing != nullptr) {
        drawing->ApplyData(data);
        catalogue.TellChanged();
    } else {
        AddNewDrawing(catalogue, path, data);
    }
    catalogue.TellCountChanged();
    // After the change is applied, so that an automatic save holds it.
    CountTowardsAutoSave();
}
