/*
 * Handles the path rule line that several dialogs share, from offering a directory to wording the
 * counts of a finished fill. The typed text goes through ReadPathRule to become a TPathRule, and
 * KeepRule turns such a rule back into text to store it with its directory. InsertRuleLine has to
 * run first, since ReadRuleLine works on the line it returns.
 */
#include "drawings/rule_line.h"

#include <memory>

#include "controls/message_box.h"
#include "platform/dos/file_system.h"
#include "platform/tv/dialog.h"
#include "platform/tv/formatstr.h"
#include "platform/tv/inputline.h"
#include "platform/tv/statictext.h"
#include "program/commands.h"

namespace {

constexpr int kMaxRule = 79;
constexpr int kLineX = 24;
constexpr int kLineEnd = 59;

}  // namespace

std::string RuleDirectory(const TRememberedRule& remembered) {
    // A directory remembered without a rule is passed over, as is a rule without a directory.
    if (!remembered.Rule.empty() && !remembered.Dir.empty())
        return remembered.Dir;
    return dos::FileSystem::Instance().CurrentDir();
}

TInputLine* InsertRuleLine(TDialog& dialog, int y, const std::string& text, std::string_view hint) {
    // The dialog owns the line; the raw pointer serves the label's link and the caller. Rows y and
    // y + 1 must both be free.
    auto* line =
        dialog.Insert(std::make_unique<TInputLine>(TRect(kLineX, y, kLineEnd, y + 1), kMaxRule));
    line->HelpCtx = hcPathRule;
    dialog.Insert(
        std::make_unique<TLabel>(TRect(2, y, kLineX - 1, y + 1), "Fields from the ~p~ath", line));
    dialog.Insert(
        std::make_unique<TStaticText>(TRect(kLineX, y + 1, kLineEnd, y + 2), std::string(hint)));
    line->SetText(text);
    return line;
}

std::optional<TPathRule> ReadRuleLine(TInputLine& line) {
    const std::string text = line.GetText();
    const TPathRuleReading reading = ReadPathRule(text);
    if (reading.Ok())
        return reading.Rule;
    MessageBox("%s", {PathRuleProblem(text, reading)}, mfError | mfOKButton);
    line.Select();
    return std::nullopt;
}

void KeepRule(const TPathRule& rule, const std::string& dir) {
    if (const std::string failure = RememberRule({PathRuleText(rule), dir}); !failure.empty())
        MessageBox("%s", {failure}, mfWarning | mfOKButton);
}

std::string FilledText(const TFillCounts& filled) {
    // The literal is split because 'F' is a hex digit: unsplit, "\x03F" would be read as one
    // longer escape. The 'C' of "Characters" below needs the same.
    std::string text = FormatStr(
        "\r\x03"
        "Fields filled: %d",
        {filled.Fields});
    if (filled.Cuts > 0)
        text += FormatStr("\r\x03Texts cut to their field's room: %d", {filled.Cuts});
    if (filled.Unknown > 0)
        text += FormatStr(
            "\r\x03"
            "Characters the PC code page lacks, now \"?\": %d",
            {filled.Unknown});
    return text;
}
