/*
 * Lets the user edit the four settings in one dialog and puts the answer into effect.
 * ConfigureSettings completes the global list, copies it into a record, runs the dialog on that
 * record and passes a confirmed one to ApplyConfiguration. That replaces the list, refreshes the
 * values derived from it and saves. Data travels by position, so the record's fields, the dialog's
 * lines and the setting indexes must stay in the same order.
 */
#include "settings/config_dialog.h"

#include "catalogue/catalogue_file.h"
#include "controls/hotkey_input_line.h"
#include "controls/message_box.h"
#include "platform/tv/button.h"
#include "platform/tv/inputline.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"
#include "printers/printer_store.h"
#include "program/commands.h"
#include "settings_store/settings_file.h"

namespace {

constexpr int Width(size_t length) {
    return static_cast<int>(length);
}

// Only the letters a to z change; the code page's other letters are left as typed.
std::string ToCapitals(std::string text) {
    for (char& c : text) {
        // For example, "*.dwg" becomes "*.DWG": 'd' is 100, and 100 - 97 + 65 gives 68, 'D'.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The line, now owned by the dialog.
template <typename Line>
Line* InsertLabelled(TDialog& dialog, std::unique_ptr<Line> line, const TRect& labelBounds,
                     const char* label) {
    // The line goes in before its label, which needs a pointer to it; after the move only this
    // returned pointer still reaches the line.
    Line* inserted = dialog.Insert(std::move(line));
    dialog.Insert(std::make_unique<TLabel>(labelBounds, label, inserted));
    return inserted;
}

}  // namespace

// The four input lines must be inserted in the order of TConfigData's fields, since SetData and
// GetData match them by position. Labels and buttons carry no data and may stand between them.
std::unique_ptr<TDialog> NewConfigDialog() {
    auto dialog = std::make_unique<TDialog>(TRect(10, 4, 70, 17), "Set configuration");
    dialog->HelpCtx = hcDialogFields;
    // Owned by the dialog.
    auto* fileType = InsertLabelled(
        *dialog, std::make_unique<TInputLine>(TRect(15, 2, 57, 3), Width(FileTypeLength)),
        TRect(2, 2, 13, 3), "~F~ile type");
    InsertLabelled(*dialog, std::make_unique<TInputLine>(TRect(15, 4, 57, 5), Width(ProgramLength)),
                   TRect(2, 4, 13, 5), "~P~rogram");
    InsertLabelled(
        *dialog,
        std::make_unique<THotKeyInputLine>(TRect(20, 6, 45, 7), Width(PrinterNameLength), kbF1,
                                           cmChoosePrinter, cmPrinterChosen, hcPrinterField),
        TRect(2, 6, 18, 7), "~S~elect Printer");
    InsertLabelled(*dialog,
                   std::make_unique<TInputLine>(TRect(30, 8, 38, 9), Width(AutoSaveLength)),
                   TRect(2, 8, 28, 9), "~A~utoSave (changes)");
    dialog->Insert(std::make_unique<TButton>(TRect(10, 10, 20, 12), "~O~K", cmOK, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(40, 10, 50, 12), "Cancel", cmCancel, bfNormal));
    fileType->Select();
    return dialog;
}

void CompleteSettingsList() {
    if (Settings && Settings->Count() == SettingCount)
        return;
    // The new list is filled aside because SettingText still reads the old one. With two stored
    // entries, indexes 0 and 1 are kept and 2 and 3 take their defaults.
    auto complete = std::make_unique<TSettingsList>();
    for (int i = 0; i < SettingCount; ++i)
        complete->Insert(SettingText(i));
    Settings = std::move(complete);
}

TConfigData ConfigDataFromSettings() {
    TConfigData data;
    data.FileType = SettingText(FileTypeSetting);
    data.Program = SettingText(ProgramSetting);
    data.Printer = SettingText(PrinterSetting);
    data.AutoSave = SettingText(AutoSaveSetting);
    return data;
}

std::string ApplyConfiguration(const TConfigData& data) {
    // A fresh list always has room for the four, whatever limit a stored list came with.
    auto settings = std::make_unique<TSettingsList>();
    // An entry's place in the list is its setting index, so these four insertions must keep their
    // order.
    settings->Insert(ToCapitals(data.FileType.Str()));
    settings->Insert(data.Program.Str());
    settings->Insert(data.Printer.Str());
    settings->Insert(data.AutoSave.Str());
    Settings = std::move(settings);

    // AutoSaveEvery is a number kept beside the text, so it has to be worked out again here: "5"
    // gives 5, while a text that is no number gives 0.
    AutoSaveEvery = AutoSaveThreshold(data.AutoSave.Str());
    TPrinterData printer;
    GetCurrentPrinter(printer);
    ReportPageLength = static_cast<int16_t>(printer.LinesPerPage.Get());
    // Saving comes last, so when the write fails the new settings are still in effect for this
    // run.
    return SaveSettings();
}

void ConfigureSettings() {
    CompleteSettingsList();
    auto dialog = NewConfigDialog();
    TConfigData data = ConfigDataFromSettings();
    dialog->SetData(&data);
    if (TProgram::DeskTop->ExecView(dialog.get()) == cmCancel)
        return;
    dialog->GetData(&data);
    // The answers are already in data, so the dialog can go before a message box may appear.
    dialog.reset();
    // Cancelling writes nothing: the file comes into being only when the dialog is confirmed.
    const std::string failure = ApplyConfiguration(data);
    if (!failure.empty())
        MessageBox("%s", {failure}, mfError | mfOKButton);
}
