#include "drawings/unheld_question.h"

#include <memory>

#include "catalogue/catalogue_file.h"
#include "platform/tv/button.h"
#include "platform/tv/commands.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"

namespace {

std::unique_ptr<TDialog> MakeUnheldDialog(const std::string& told) {
    auto dialog = std::make_unique<TDialog>(TRect(7, 3, 73, 19), "Catalogue too large");
    dialog->Insert(std::make_unique<TStaticText>(
        TRect(2, 2, 64, 12),
        told +
            "\r\rRead only: look and report, change nothing; the file stays whole. Go on: work "
            "on the drawings read; a save writes only those, the whole file being kept "
            "aside first as " +
            std::string(CatalogueFileName) + ".damaged."));
    dialog->Insert(
        std::make_unique<TButton>(TRect(13, 13, 29, 15), "~R~ead only", cmNo, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(37, 13, 51, 15), "~G~o on", cmYes, bfNormal));
    return dialog;
}

}  // namespace

TUnheldChoice AskAboutUnheld(const std::string& told) {
    if (TProgram::DeskTop == nullptr)
        return TUnheldChoice::ReadOnly;
    auto dialog = MakeUnheldDialog(told);
    return TProgram::DeskTop->ExecView(dialog.get()) == cmYes ? TUnheldChoice::GoOn
                                                              : TUnheldChoice::ReadOnly;
}
