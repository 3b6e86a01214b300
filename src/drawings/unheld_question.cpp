/*
 * Puts the choice between reading only and going on to the user when the catalogue is too large,
 * and turns the button's command into a TUnheldChoice.
 */
#include "drawings/unheld_question.h"

#include "catalogue/catalogue_file.h"
#include "drawings/question_box.h"
#include "platform/tv/button.h"
#include "platform/tv/commands.h"

TUnheldChoice AskAboutUnheld(const std::string& told) {
    const uint16_t answer = AskInABox(
        TRect(7, 3, 73, 19), "Catalogue too large", TRect(2, 2, 64, 12),
        told +
            "\r\rRead only: look and report, change nothing; the file stays whole. Go on: work "
            "on the drawings read; a save writes only those, the whole file being kept aside "
            "first as " +
            std::string(CatalogueFileName) + ".damaged.",
        {{TRect(13, 13, 29, 15), "~R~ead only", cmNo, bfDefault},
         {TRect(37, 13, 51, 15), "~G~o on", cmYes, bfNormal}});
    // Only cmYes goes on; whatever else the box answers falls to the choice that changes nothing.
    return answer == cmYes ? TUnheldChoice::GoOn : TUnheldChoice::ReadOnly;
}
