/*
 * Fills empty fields of the catalogue's entries from the drawings' properties and an optional path
 * rule. AskRule repeats its dialog until the input is usable or the user cancels; the resulting
 * TFillChoice goes to FillFromDrawings, which reports its progress through a callback to the
 * window. One TFillResult supplies the running counts, the decision whether to announce and save,
 * and the closing summary. The rule is remembered after the pass, so cancelling the dialog leaves
 * the remembered one alone.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/add_many.h"
#include "catalogue/catalogue.h"
#include "controls/message_box.h"
#include "controls/progress_window.h"
#include "drawings/drawing_dialog.h"
#include "drawings/drawings_menu.h"
#include "drawings/rule_line.h"
#include "drawings/summary_box.h"
#include "fill/fill_pass.h"
#include "platform/tv/button.h"
#include "platform/tv/dialog.h"
#include "platform/tv/formatstr.h"
#include "platform/tv/inputline.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"

namespace {

constexpr int kMaxPath = 79;
constexpr const char* kTitle = "Fill from the drawings";

struct TFillChoice {
    std::string Dir;  // as typed
    std::string Top;  // as the file system spells it; empty without a rule
    TPathRule Rule;
};

// The directory a rule starts from, as the catalogue's entries spell it; none, the user told
// why, when it cannot be entered.
std::optional<std::string> RuleTop(const std::string& dir) {
    std::string top;
    if (const dos::Error error = CanonicalDirectory(dir, top); error != dos::Error::None) {
        MessageBox("The directory %s cannot be entered (%s).",
                   {dir, std::string(dos::ErrorText(error))}, mfError | mfOKButton);
        return std::nullopt;
    }
    return top;
}

// Asks for the rule and the directory it starts from; none when the user cancelled.
std::optional<TFillChoice> AskRule() {
    const TRememberedRule remembered = ReadRememberedRule();
    auto dialog = std::make_unique<TDialog>(TRect(9, 5, 71, 17), kTitle);
    auto* dir = dialog->Insert(std::make_unique<TInputLine>(TRect(14, 2, 59, 3), kMaxPath));
    dialog->Insert(std::make_unique<TLabel>(TRect(2, 2, 13, 3), "~D~irectory", dir));
    dir->SetText(RuleDirectory(remembered));
    TInputLine* rule = InsertRuleLine(*dialog, 4, remembered.Rule, "empty: the properties alone");
    dialog->Insert(std::make_unique<TStaticText>(
        TRect(2, 7, 60, 8), "Only empty fields are filled; what they hold stays."));
    dialog->Insert(std::make_unique<TButton>(TRect(14, 9, 24, 11), "~O~K", cmOK, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(28, 9, 38, 11), "Cancel", cmCancel, bfNormal));
    rule->Select();
    // The same dialog is run again after a refused entry, so what the user typed is still in its
    // fields. Any command but cmOK ends the loop without a choice.
    while (TProgram::DeskTop->ExecView(dialog.get()) == cmOK) {
        TFillChoice choice{dir->GetText(), {}, {}};
        // An empty line means the current directory, and that path, not the empty text, is what
        // KeepRule later receives.
        if (choice.Dir.empty())
            choice.Dir = dos::FileSystem::Instance().CurrentDir();
        const std::optional<TPathRule> read = ReadRuleLine(*rule);
        if (!read)
            continue;
        choice.Rule = *read;
        // The directory matters only to a rule. Without one it is not checked, Top stays empty,
        // and a directory that cannot be entered does not hold up the fill.
        if (!choice.Rule.Empty()) {
            const std::optional<std::string> top = RuleTop(choice.Dir);
            if (!top) {
                dir->Select();
                continue;
            }
            choice.Top = *top;
        }
        return choice;
    }
    return std::nullopt;
}

// Also called with an empty result, for the window's first text before the pass has begun. The
// \x03 centres a line and \r starts the next, so each line needs its own \x03.
std::string CountsText(const TFillResult& sofar) {
    return FormatStr(
        "\x03Looked at: %d of %d\r\x03"
        "Fields filled: %d",
        {sofar.LookedAt, sofar.Total, sofar.Counts.Fields});
}

std::string SummaryText(const TFillResult& result) {
    std::string text = result.Stopped ? "\x03Stopped: what was filled stays.\r" : "";
    text += FormatStr(
        "\x03"
        "Drawings looked at: %d\r\x03"
        "Drawings that took a text: %d",
        {result.LookedAt, result.Changed});
    text += FilledText(result.Counts);
    text += FormatStr(
        "\r\x03"
        "Files that could not be read: %d",
        {static_cast<int>(result.Unread.size())});
    // Left out when zero, unlike the count of unread files, which is shown even then.
    if (result.WithoutProperties > 0)
        text += FormatStr(
            "\r\x03"
            "Drawings without properties: %d",
            {result.WithoutProperties});
    return text;
}

void ShowSummary(const TFillResult& result) {
    std::vector<std::string> unread;
    // Each row joins path and reason, as in "C:\DWG\PLAN.DWG: reason", because the list box takes
    // plain strings.
    for (const TUnreadDrawing& u : result.Unread)
        unread.push_back(u.Path + ": " + u.Reason);
    ShowWorkSummary(kTitle, SummaryText(result), unread, "~L~ist unread", "Not read");
}

}  // namespace

void FillFromTheDrawings() {
    TCatalogue& catalogue = TCatalogue::Instance();
    if (catalogue.Drawings() == nullptr || TProgram::DeskTop == nullptr)
        return;
    const std::optional<TFillChoice> choice = AskRule();
    if (!choice)
        return;
    // Declared outside the block because it outlives the progress window, which must be gone
    // before an autosave message or the summary appears.
    TFillResult result;
    {
        TProgressWindow progress(TRect(22, 8, 58, 14), kTitle, CountsText({}),
                                 "\x03"
                                 "Esc stops");
        result = FillFromDrawings(choice->Rule, choice->Top, [&](const TFillResult& sofar) {
            // Step's answer is passed on to the pass: false means the user pressed Esc.
            return progress.Step([&] { return CountsText(sofar); });
        });
    }
    // A stopped pass comes here too, since what it filled stays. The whole fill counts as one
    // batch towards the autosave, however many drawings changed.
    if (result.Changed > 0) {
        catalogue.TellChanged();
        CountBatchTowardsAutoSave();
    }
    // Keeps the directory as typed, not the spelling in Top, so the next dialog offers the user's
    // own text. This happens even when nothing was filled.
    KeepRule(choice->Rule, choice->Dir);
    ShowSummary(result);
}
