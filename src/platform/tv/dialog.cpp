/*
 * Turns keys into commands, and the standard answers into the end of a modal run. Esc is queued as
 * cmCancel, which ends the run when it comes back through HandleEvent; Enter goes out as a
 * cmDefault broadcast.
 */
#include "platform/tv/dialog.h"

#include "platform/tv/palettes.h"

TDialog::TDialog(const TRect& bounds, std::string title)
    : TWindow(bounds, std::move(title), wnNoNumber) {
    GrowMode = 0;
    Flags = wfMove | wfClose;
}

TPalette TDialog::GetPalette() const {
    return cpGrayDialog;
}

bool TDialog::Valid(uint16_t command) {
    // Cancelling never asks TGroup, so a refusal there cannot hold the dialog open.
    return command == cmCancel || TGroup::Valid(command);
}

void TDialog::HandleEvent(TEvent& event) {
    // The window goes first: a key cleared there no longer matches below.
    TWindow::HandleEvent(event);
    if (event.What == evKeyDown) {
        if (event.KeyDown.KeyCode == kbEsc) {
            PutEvent(CommandEvent(cmCancel));
            ClearEvent(event);
        } else if (event.KeyDown.KeyCode == kbEnter) {
            TEvent enter;
            enter.What = evBroadcast;
            enter.Message.Command = cmDefault;
            PutEvent(enter);
            ClearEvent(event);
        }
    } else if (event.What == evCommand) {
        switch (event.Message.Command) {
            case cmOK:
            case cmCancel:
            case cmYes:
            case cmNo:
                if (State & sfModal) {
                    EndModal(event.Message.Command);
                    ClearEvent(event);
                }
                break;
            default:
                break;
        }
    }
}
