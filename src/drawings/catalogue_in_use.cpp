/*
 * Turns a catalogue held by another session into a question for the user, and the button pressed
 * into a TShareChoice. Both functions hand their text and buttons to AskInABox and read back a
 * command. A command they do not name counts as read only, so Esc and a missing desktop, which
 * come back as cmCancel, end in the choice that saves nothing.
 */
#include "drawings/catalogue_in_use.h"

#include "catalogue/catalogue_file.h"
#include "drawings/question_box.h"
#include "platform/tv/button.h"
#include "platform/tv/commands.h"

TShareChoice AskHowToShare(const std::string& who) {
    const uint16_t answer = AskInABox(
        TRect(8, 5, 72, 17), "Catalogue in use", TRect(2, 2, 62, 8),
        std::string(CatalogueFileName) + " is in use by " + who +
            ".\r\rRead only: look, but change and save nothing. Go on: work on it as well; each "
            "save puts both sessions' changes together.",
        {{TRect(12, 9, 28, 11), "~R~ead only", cmNo, bfDefault},
         {TRect(36, 9, 50, 11), "~G~o on", cmYes, bfNormal}});
    return answer == cmYes ? TShareChoice::GoOn : TShareChoice::ReadOnly;
}

TShareChoice AskAboutUnreadableLock() {
    const uint16_t answer = AskInABox(
        TRect(6, 5, 74, 17), "Catalogue in use?", TRect(2, 2, 66, 8),
        std::string(CatalogueLockName) + " beside " + CatalogueFileName +
            " cannot be read as a lock: it may be damaged, or made by another program.\r\r"
            "Take over: this session holds the catalogue, and the file becomes its lock. Read "
            "only: look, but change and save nothing. Go on: work on it as well.",
        {{TRect(6, 9, 22, 11), "~R~ead only", cmNo, bfDefault},
         {TRect(26, 9, 40, 11), "~G~o on", cmYes, bfNormal},
         {TRect(44, 9, 60, 11), "~T~ake over", cmOK, bfNormal}});
    // Take over has cmOK because cmNo and cmYes already stand for the other two answers, as in
    // AskHowToShare.
    switch (answer) {
        case cmOK:
            return TShareChoice::TakeOver;
        case cmYes:
            return TShareChoice::GoOn;
        default:
            return TShareChoice::ReadOnly;
    }
}
