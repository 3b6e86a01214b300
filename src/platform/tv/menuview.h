#pragma once

#include <optional>
#include <vector>

#include "platform/tv/menu.h"
#include "platform/tv/view.h"

// What ended a run of a menu box.
struct TMenuOutcome {
    enum Kind { Chosen, Escape, Left, Right, Leave, OpenBarItem } What = Leave;
    uint16_t Command = 0;
    int BarItem = -1;      // for OpenBarItem
    bool ByMouse = false;  // for OpenBarItem: the mouse goes on choosing
};

class TMenuBar;

// The look shared by the menu bar and its boxes.
class TMenuView : public TView {
  public:
    TMenuView(const TRect& bounds, const std::vector<TMenuItem>* items);
    TPalette GetPalette() const override;

    const std::vector<TMenuItem>* Items;  // owned by the menu bar, which outlives its boxes
    int Current = -1;

  protected:
    uint16_t ItemColor(const TMenuItem& item, bool selected) const;
    // The entry whose hot letter is c (upper case), -1 when none.
    int FindHot(char c) const;
    bool Enabled(int index) const;
};

// A dropped-down list of entries, run modally by the menu bar.
class TMenuBox : public TMenuView {
  public:
    TMenuBox(const TRect& bounds, const std::vector<TMenuItem>* items, TMenuBar* bar);
    void Draw() override;

    // The bounds a box for items needs with its top left corner at `at`, kept inside limits.
    static TRect BoundsFor(const std::vector<TMenuItem>& items, TPoint at, const TRect& limits);
    // Runs the box until an entry is chosen or the box is left; event is the one that opened
    // it (a mouse press keeps following the mouse).
    TMenuOutcome Run(bool byMouse);

  private:
    int ItemAt(TPoint global) const;
    void MoveBy(int step);
    // Chooses entry i, or runs its submenu; none when the box goes on.
    std::optional<TMenuOutcome> OpenOrChoose(int i);
    std::optional<TMenuOutcome> OnKey(const TEvent& event);
    std::optional<TMenuOutcome> OnMouse(const TEvent& event, bool& dragged);
    TMenuBar* bar_;  // the bar that opened this box; it outlives the box
};

// The top line of menus. F10 (cmMenu), Alt with a hot letter or a click open it.
class TMenuBar : public TMenuView {
  public:
    TMenuBar(const TRect& bounds, TMenu menu);
    void Draw() override;
    void HandleEvent(TEvent& event) override;

    // Runs the menu from entry start, opened or not; answers the command chosen (0: none)
    // and posts it.
    uint16_t ExecuteMenu(int start, bool open, bool byMouse);

    // The entry of the bar under a global point, -1 when none.
    int ItemAt(TPoint global) const;
    // Where entry i of the bar starts, in the bar's coordinates.
    int ItemX(int index) const;

    TMenu Menu;

  private:
    uint16_t FindShortcut(const std::vector<TMenuItem>& items, uint16_t keyCode) const;
};
