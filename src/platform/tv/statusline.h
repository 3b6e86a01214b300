#pragma once

#include <string>
#include <vector>

#include "platform/tv/view.h"

// One entry of the status line: its text (with ~hot~ parts), the key that gives its command.
// An entry with neither key nor command is a label only.
struct TStatusItem {
    TStatusItem(std::string text, uint16_t keyCode, uint16_t command)
        : Text(std::move(text)), KeyCode(keyCode), Command(command) {}
    std::string Text;
    uint16_t KeyCode;
    uint16_t Command;
};

// The entries shown while the help context lies in Min..Max.
struct TStatusDef {
    TStatusDef(uint16_t min, uint16_t max, std::vector<TStatusItem> items)
        : Min(min), Max(max), Items(std::move(items)) {}
    uint16_t Min;
    uint16_t Max;
    std::vector<TStatusItem> Items;
};

// The bottom line: the entries of the definition that holds the current help context, and the
// Hint for that context at the right. Its keys work only while their definition is shown.
class TStatusLine : public TView {
  public:
    TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    virtual std::string Hint(uint16_t helpCtx);
    // Follows the help context of the current modal view; redraws when it changed.
    void Update();

    std::vector<TStatusDef> Defs;
    uint16_t CurrentHelpCtx() const { return helpCtx_; }
    // The definition in use, null when none holds the context.
    const TStatusDef* CurrentDef() const;

  private:
    void DrawSelect(const TStatusItem* selected);
    const TStatusItem* ItemAt(TPoint local) const;
    uint16_t helpCtx_ = 0;
    bool shown_ = false;
};
