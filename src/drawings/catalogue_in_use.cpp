#include "drawings/catalogue_in_use.h"

#include <memory>

#include "catalogue/catalogue_file.h"
#include "platform/tv/button.h"
#include "platform/tv/commands.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"

namespace {

std::unique_ptr<TDialog> MakeShareDialog(const std::string& who) {
    auto dialog = std::make_unique<TDialog>(TRect(8, 5, 72, 17), "Catalogue in use");
    dialog->Insert(std::make_unique<TStaticText>(
        TRect(2, 2, 62, 8), std::string(CatalogueFileName) + " is in use by " + who +
                                ".\r\rRead only: look, but change and save nothing. Go on: "
                                "work on it as well; each save puts both sessions' changes "
                                "together."));
    dialog->Insert(std::make_unique<TButton>(TRect(12, 9, 28, 11), "~R~ead only", cmNo, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(36, 9, 50, 11), "~G~o on", cmYes, bfNormal));
    return dialog;
}

std::unique_ptr<TDialog> MakeUnreadableLockDialog() {
    auto dialog = std::make_unique<TDialog>(TRect(6, 5, 74, 17), "Catalogue in use?");
    dialog->Insert(std::make_unique<TStaticText>(
        TRect(2, 2, 66, 8),
        std::string(CatalogueLockName) + " beside " + CatalogueFileName +
            " cannot be read as a lock: it may be damaged, or made by another program.\r\r"
            "Take over: this session holds the catalogue, and the file becomes its lock. Read "
            "only: look, but change and save nothing. Go on: work on it as well."));
    dialog->Insert(std::make_unique<TButton>(TRect(6, 9, 22, 11), "~R~ead only", cmNo, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(26, 9, 40, 11), "~G~o on", cmYes, bfNormal));
    dialog->Insert(std::make_unique<TButton>(TRect(44, 9, 60, 11), "~T~ake over", cmOK, bfNormal));
    return dialog;
}

}  // namespace

TShareChoice AskHowToShare(const std::string& who) {
    if (TProgram::DeskTop == nullptr)
        return TShareChoice::ReadOnly;
    auto dialog = MakeShareDialog(who);
    return TProgram::DeskTop->ExecView(dialog.get()) == cmYes ? TShareChoice::GoOn
                                                              : TShareChoice::ReadOnly;
}

TShareChoice AskAboutUnreadableLock() {
    if (TProgram::DeskTop == nullptr)
        return TShareChoice::ReadOnly;
    auto dialog = MakeUnreadableLockDialog();
    switch (TProgram::DeskTop->ExecView(dialog.get())) {
        case cmOK:
            return TShareChoice::TakeOver;
        case cmYes:
            return TShareChoice::GoOn;
        default:
            return TShareChoice::ReadOnly;
    }
}
