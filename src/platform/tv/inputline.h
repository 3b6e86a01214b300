#pragma once

#include <string>
#include <string_view>

#include "platform/tv/view.h"

// A one-line text field of at most MaxLen characters. Its data is a length byte and MaxLen
// bytes. It selects its whole text, caret at the start, when it is selected and when its data
// is set, so typing replaces the text.
class TInputLine : public TView {
  public:
    TInputLine(const TRect& bounds, int maxLen);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(uint16_t state, bool enable) override;
    size_t DataSize() override;
    void GetData(void* record) override;
    void SetData(const void* record) override;

    // Selects the whole text (or nothing) with the caret at the start.
    void SelectAll(bool enable);
    const std::string& GetText() const { return Data; }
    // Takes text, cut at MaxLen, and redraws; the caret and selection stay within it.
    void SetText(std::string_view text);

    std::string Data;
    int MaxLen;
    int CurPos = 0;
    int FirstPos = 0;
    int SelStart = 0;
    int SelEnd = 0;

  private:
    bool CanScroll(int delta) const;
    int MousePos(const TEvent& event);
    void DeleteSelection();
    void MoveCaret(int to, bool extend);
    void Adjust();
    int Length() const { return static_cast<int>(Data.size()); }
};
