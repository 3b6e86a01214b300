#pragma once

#include <string>

#include "platform/tv/view.h"

// Text wrapped at word boundaries inside the view. Character 13 ends a line; character 3 at
// the start of a line centres the lines up to the next 13.
class TStaticText : public TView {
  public:
    TStaticText(const TRect& bounds, std::string text);
    void Draw() override;
    TPalette GetPalette() const override;

    std::string Text;
};

// A static text naming another view: its hot letter and a click focus that view, and it is
// lit while that view has the focus.
class TLabel : public TStaticText {
  public:
    // link: a sibling in the same group, which outlives the label's use of it.
    TLabel(const TRect& bounds, std::string text, TView* link);
    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;

    TView* Link;  // a sibling; the group that owns both outlives this use
    bool Light = false;

  private:
    void FocusLink(TEvent& event);
};
