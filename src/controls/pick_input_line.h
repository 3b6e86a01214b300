#pragma once

#include <cstdint>

#include "platform/tv/inputline.h"

class TStringCollection;

// An input line that, on its pick key or a press of the right mouse button alone, pops up the
// texts of a list, opened on the line's text (or where it would stand), and takes the one
// chosen. An empty list leaves both to the plain line.
class TPickInputLine : public TInputLine {
  public:
    // pickList: shown, never owned; it must outlive the line. pickHelpCtx is the pop-up's help
    // context; the line's own is for its owner to set.
    TPickInputLine(const TRect& bounds, int maxLen, uint16_t pickKey, TStringCollection* pickList,
                   uint16_t pickHelpCtx);

    void HandleEvent(TEvent& event) override;

    uint16_t PickKey;
    TStringCollection* PickList;  // shown, not owned; outlives the line
    uint16_t PickHelpCtx;

  private:
    bool OpensList(const TEvent& event) const;
    void PickText();
};
