/*
 * Turns Enter and double clicks into cmYes before TDialog sees them, so no control inside handles
 * them first.
 */
#include "controls/enter_dialog.h"

void TEnterDialog::HandleEvent(TEvent& event) {
    const bool enter = event.What == evKeyDown && event.KeyDown.KeyCode == kbEnter;
    const bool doubleClick = event.What == evMouseDown && event.Mouse.DoubleClick;
    if (enter || doubleClick) {
        event = CommandEvent(cmYes);
    }
    TDialog::HandleEvent(event);
}
