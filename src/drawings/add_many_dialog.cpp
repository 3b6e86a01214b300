#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "catalogue/add_many.h"
#include "catalogue/catalogue.h"
#include "controls/message_box.h"
#include "controls/pick_from_list.h"
#include "controls/progress_window.h"
#include "drawings/drawing_dialog.h"
#include "drawings/drawings_menu.h"
#include "platform/dos/file_system.h"
#include "platform/tv/button.h"
#include "platform/tv/dialog.h"
#include "platform/tv/formatstr.h"
#include "platform/tv/inputline.h"
#include "platform/tv/program.h"
#include "platform/tv/radiobuttons.h"
#include "platform/tv/statictext.h"
#include "program/commands.h"
#include "settings_store/settings_file.h"

namespace {

constexpr int kMaxPath = 79;
constexpr const char* kTitle = "Add many drawings";
constexpr uint8_t kRefusedWidth = 74;

struct TFolderChoice {
    std::string Dir;
    std::string Mask;
    bool Subdirs = false;
};

// The mask of the configured file pattern, without any directory in it.
std::string ConfiguredMask() {
    const std::string pattern = SettingText(FileTypeSetting);
    const size_t slash = pattern.find_last_of("\\:");
    return slash == std::string::npos ? pattern : pattern.substr(slash + 1);
}

TInputLine* InsertLine(TDialog& dialog, int y, int width, const char* label,
                       const std::string& text) {
    auto* line =
        dialog.Insert(std::make_unique<TInputLine>(TRect(14, y, 14 + width, y + 1), kMaxPath));
    dialog.Insert(std::make_unique<TLabel>(TRect(2, y, 13, y + 1), label, line));
    line->SetText(text);
    return line;
}

// Asks where to look; none when the user cancelled.
std::optional<TFolderChoice> AskFolder() {
    auto dialog = std::make_unique<TDialog>(TRect(9, 5, 71, 17), kTitle);
    TInputLine* dir =
        InsertLine(*dialog, 2, 45, "~D~irectory", dos::FileSystem::Instance().CurrentDir());
    TInputLine* mask = InsertLine(*dialog, 4, 16, "~F~iles", ConfiguredMask());
    auto* depth = dialog->Insert(std::make_unique<TRadioButtons>(
        TRect(14, 6, 48, 8),
        std::vector<std::string>{"~T~his directory only", "With its ~s~ubdirectories"}));
    dialog->Insert(std::make_unique<TButton>(TRect(14, 9, 24, 11), "~O~K", cmOK, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(28, 9, 38, 11), "Cancel", cmCancel, bfNormal));
    dir->Select();
    while (TProgram::DeskTop->ExecView(dialog.get()) == cmOK) {
        TFolderChoice choice{dir->GetText(), mask->GetText(), depth->Value == 1};
        if (choice.Dir.empty())
            choice.Dir = dos::FileSystem::Instance().CurrentDir();
        if (choice.Mask.empty() || choice.Mask.find_first_of("\\:") != std::string::npos) {
            MessageBox("Give the files as a pattern such as *.DWG, without a directory.",
                       mfError | mfOKButton);
            continue;
        }
        return choice;
    }
    return std::nullopt;
}

// What the progress window counts while a folder is added.
std::string CountsText(const TAddManyResult& sofar) {
    return FormatStr(
        "\x03"
        "Directories: %d  Files: %d\r\x03"
        "Added: %d",
        {sofar.Directories, sofar.LookedAt, sofar.Added});
}

std::string RefusedWhy(const std::vector<TRefusal>& refused) {
    static constexpr std::array<const char*, TRefusal::KindCount> kWhy = {
        "a name the catalogue holds from another directory", "a path longer than 79 characters",
        "directories too deep to look into", "the catalogue is full"};
    std::array<int, TRefusal::KindCount> counts{};
    for (const TRefusal& r : refused)
        ++counts[r.Kind];
    std::string why;
    for (int kind = 0; kind < TRefusal::KindCount; ++kind) {
        if (counts[kind] == 0)
            continue;
        why += FormatStr("\r\x03%d: %s", {counts[kind], kWhy[kind]});
    }
    return why;
}

std::string SummaryText(const TAddManyResult& result) {
    std::string text = result.Stopped ? "\x03Stopped: what was added stays.\r" : "";
    text += FormatStr(
        "\x03"
        "Added: %d\r\x03"
        "Already in the catalogue: %d\r\x03"
        "Refused: %d",
        {result.Added, result.AlreadyThere, static_cast<int>(result.Refused.size())});
    return text + RefusedWhy(result.Refused);
}

void ShowRefused(const std::vector<TRefusal>& refused) {
    TStringCollection lines(static_cast<int>(refused.size()), 16);
    for (const TRefusal& r : refused)
        lines.Insert(r.Path + ": " + r.Reason);
    int16_t index = 0;
    PickFromList(lines, kRefusedWidth, hcChooseList, "Refused", index);
}

// Tells what the pass did; the refused ones can be listed from it, as often as wanted.
void ShowSummary(const TAddManyResult& result) {
    const std::string text = SummaryText(result);
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\r'));
    const int height = lines + 6;
    auto dialog = std::make_unique<TDialog>(TRect(7, 3, 73, 3 + height), kTitle);
    dialog->Insert(std::make_unique<TStaticText>(TRect(2, 2, 64, 2 + lines), text));
    dialog->Insert(
        std::make_unique<TButton>(TRect(16, height - 4, 26, height - 2), "~O~K", cmOK, bfDefault));
    if (!result.Refused.empty())
        dialog->Insert(std::make_unique<TButton>(TRect(32, height - 4, 50, height - 2),
                                                 "~L~ist refused", cmYes, bfNormal));
    while (TProgram::DeskTop->ExecView(dialog.get()) == cmYes)
        ShowRefused(result.Refused);
}

}  // namespace

void AddManyDrawings() {
    TCatalogue& catalogue = TCatalogue::Instance();
    if (catalogue.Drawings() == nullptr || TProgram::DeskTop == nullptr)
        return;
    const std::optional<TFolderChoice> choice = AskFolder();
    if (!choice)
        return;
    TAddManyResult result;
    {
        TProgressWindow progress(TRect(22, 8, 58, 14), kTitle, CountsText({}),
                                 "\x03"
                                 "Esc stops");
        result = AddFolderDrawings(choice->Dir, choice->Mask, choice->Subdirs,
                                   [&](const TAddManyResult& sofar) {
                                       return progress.Step([&] { return CountsText(sofar); });
                                   });
    }
    if (!result.Failure.empty()) {
        MessageBox("%s", {result.Failure}, mfError | mfOKButton);
        return;
    }
    if (result.Added > 0) {
        catalogue.TellCountChanged();
        CountBatchTowardsAutoSave();
    }
    ShowSummary(result);
}
