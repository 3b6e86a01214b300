#pragma once

#include "platform/tv/dialog.h"

// A dialog that Enter or a double click anywhere in it ends with cmYes; Esc and the close box
// end it with cmCancel.
class TEnterDialog : public TDialog {
  public:
    using TDialog::TDialog;
    void HandleEvent(TEvent& event) override;
};
