/*
 * Adds the drawings of a directory to the catalogue in one pass. AddManyDrawings gets the
 * directory, mask, depth and rule from AskFolder, then runs AddFolderDrawings under a progress
 * window with two callbacks: one shows the counts and hands back whether to go on, the other fills
 * a new entry by the rule and adds up what was filled. A failure ends in a message alone;
 * otherwise the rule is kept and a summary is shown.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "catalogue/add_many.h"
#include "catalogue/catalogue.h"
#include "controls/message_box.h"
#include "controls/progress_window.h"
#include "drawings/drawing_dialog.h"
#include "drawings/drawings_menu.h"
#include "drawings/rule_line.h"
#include "drawings/summary_box.h"
#include "fill/drawing_files.h"
#include "fill/entry_fill.h"
#include "fill/path_rule.h"
#include "fill/remembered_rule.h"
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

struct TFolderChoice {
    std::string Dir;
    std::string Mask;
    bool Subdirs = false;
    TPathRule Rule;
};

// The mask of the configured file pattern, without any directory in it.
std::string ConfiguredMask() {
    const std::string pattern = SettingText(FileTypeSetting);
    // A colon ends the directory part too, so "C:*.DWG" gives "*.DWG" just as "C:\PLANS\*.DWG"
    // does.
    const size_t slash = pattern.find_last_of("\\:");
    return slash == std::string::npos ? pattern : pattern.substr(slash + 1);
}

TInputLine* InsertLine(TDialog& dialog, int y, int width, const char* label,
                       const std::string& text) {
    auto* line =
        dialog.Insert(std::make_unique<TInputLine>(TRect(14, y, 14 + width, y + 1), kMaxPath));
    // The label is made after the line because it needs the line it belongs to.
    dialog.Insert(std::make_unique<TLabel>(TRect(2, y, 13, y + 1), label, line));
    line->SetText(text);
    return line;
}

// Asks where to look and by which rule to fill the fields; none when the user cancelled.
std::optional<TFolderChoice> AskFolder() {
    const TRememberedRule remembered = ReadRememberedRule();
    auto dialog = std::make_unique<TDialog>(TRect(9, 5, 71, 20), kTitle);
    TInputLine* dir = InsertLine(*dialog, 2, 45, "~D~irectory", RuleDirectory(remembered));
    TInputLine* mask = InsertLine(*dialog, 4, 16, "~F~iles", ConfiguredMask());
    TInputLine* rule = InsertRuleLine(*dialog, 6, remembered.Rule, "e.g. {client}\\{product}");
    auto* depth = dialog->Insert(std::make_unique<TRadioButtons>(
        TRect(14, 9, 48, 11),
        std::vector<std::string>{"~T~his directory only", "With its ~s~ubdirectories"}));
    dialog->Insert(std::make_unique<TButton>(TRect(14, 12, 24, 14), "~O~K", cmOK, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(28, 12, 38, 14), "Cancel", cmCancel, bfNormal));
    dir->Select();
    // A refused answer runs the same dialog again, so what was typed is still in its lines.
    while (TProgram::DeskTop->ExecView(dialog.get()) == cmOK) {
        // The radio buttons count from 0, so 1 is the choice with subdirectories.
        TFolderChoice choice{dir->GetText(), mask->GetText(), depth->Value == 1, {}};
        // A directory left empty means the current one; the name is put in here so that the pass
        // and the kept rule both get it.
        if (choice.Dir.empty())
            choice.Dir = dos::FileSystem::Instance().CurrentDir();
        if (choice.Mask.empty() || choice.Mask.find_first_of("\\:") != std::string::npos) {
            MessageBox("Give the files as a pattern such as *.DWG, without a directory.",
                       mfError | mfOKButton);
            continue;
        }
        const std::optional<TPathRule> read = ReadRuleLine(*rule);
        if (!read)
            continue;
        choice.Rule = *read;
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
    // Indexed by TRefusal's Kind, so the texts must stay in the order of the kinds; a kind added
    // without a text would leave a null pointer here.
    static constexpr std::array<const char*, TRefusal::KindCount> kWhy = {
        "a name the catalogue holds from another directory", "a path longer than 79 characters",
        "directories too deep to look into", "the catalogue is full"};
    std::array<int, TRefusal::KindCount> counts{};
    for (const TRefusal& r : refused)
        ++counts[r.Kind];
    std::string why;
    for (int kind = 0; kind < TRefusal::KindCount; ++kind) {
        // Kinds that did not occur get no line. Three refusals of kind 1 add the single line "3: a
        // path longer than 79 characters".
        if (counts[kind] == 0)
            continue;
        why += FormatStr("\r\x03%d: %s", {counts[kind], kWhy[kind]});
    }
    return why;
}

std::string SummaryText(const TAddManyResult& result, const TFillCounts& filled) {
    std::string text = result.Stopped ? "\x03Stopped: what was added stays.\r" : "";
    text += FormatStr(
        "\x03"
        "Added: %d\r\x03"
        "Already in the catalogue: %d\r\x03"
        "Refused: %d",
        {result.Added, result.AlreadyThere, static_cast<int>(result.Refused.size())});
    return text + RefusedWhy(result.Refused) + FilledText(filled);
}

// Tells what the pass did; the refused ones can be listed from it, as often as wanted.
void ShowSummary(const TAddManyResult& result, const TFillCounts& filled) {
    std::vector<std::string> refused;
    for (const TRefusal& r : result.Refused)
        refused.push_back(r.Path + ": " + r.Reason);
    ShowWorkSummary(kTitle, SummaryText(result, filled), refused, "~L~ist refused", "Refused");
}

}  // namespace

void AddManyDrawings() {
    TCatalogue& catalogue = TCatalogue::Instance();
    // AskFolder uses the desktop without a check of its own, so this test has to come first.
    if (catalogue.Drawings() == nullptr || TProgram::DeskTop == nullptr)
        return;
    const std::optional<TFolderChoice> choice = AskFolder();
    if (!choice)
        return;
    TAddManyResult result;
    TFillCounts filled;
    // Declared outside the callback so that one object serves all the entries of the pass.
    TDrawingFiles files;
    {
        // The block ends the window's life before the failure message or the summary comes up.
        TProgressWindow progress(TRect(22, 8, 58, 14), kTitle, CountsText({}),
                                 "\x03"
                                 "Esc stops");
        result = AddFolderDrawings(
            choice->Dir, choice->Mask, choice->Subdirs,
            [&](const TAddManyResult& sofar) {
                // The counts are formatted only when Step finds a look due, not for each call.
                return progress.Step([&] { return CountsText(sofar); });
            },
            [&](TDrawing& entry, std::string_view below) {
                filled += FillNewEntry(entry, choice->Rule, below, files);
            });
    }
    if (!result.Failure.empty()) {
        // Passed as a parameter, so a percent sign in the text is not taken for a format.
        MessageBox("%s", {result.Failure}, mfError | mfOKButton);
        return;
    }
    // Holds for a stopped pass as well, since its entries stay; the whole pass is told and counted
    // once, not entry by entry.
    if (result.Added > 0) {
        catalogue.TellCountChanged();
        CountBatchTowardsAutoSave();
    }
    // Kept even when nothing was added, so the next dialog can offer this rule and directory
    // again.
    KeepRule(choice->Rule, choice->Dir);
    ShowSummary(result, filled);
}
