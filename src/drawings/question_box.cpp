/*
 * Builds a dialog from the caller's rectangles, text and answers, runs it modally and returns the
 * command that ended it.
 */
#include "drawings/question_box.h"

#include <memory>

#include "platform/tv/button.h"
#include "platform/tv/commands.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"

uint16_t AskInABox(const TRect& bounds, std::string_view title, const TRect& textBounds,
                   const std::string& text, std::initializer_list<TAnswer> answers) {
    // The same command as Esc, so callers handle a missing desktop and a dismissed question in one
    // branch.
    if (TProgram::DeskTop == nullptr)
        return cmCancel;
    auto box = std::make_unique<TDialog>(bounds, std::string(title));
    box->Insert(std::make_unique<TStaticText>(textBounds, text));
    for (const TAnswer& answer : answers)
        box->Insert(std::make_unique<TButton>(answer.Bounds, std::string(answer.Title),
                                              answer.Command, answer.Flags));
    return TProgram::DeskTop->ExecView(box.get());
}
