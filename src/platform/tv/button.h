#pragma once

#include <string>

#include "platform/tv/view.h"

// Button flags.
inline constexpr uint8_t bfNormal = 0x00;
inline constexpr uint8_t bfDefault = 0x01;
inline constexpr uint8_t bfBroadcast = 0x04;

// A push button with a shadow. Pressing it posts its command. The default button answers
// Enter (the cmDefault broadcast); a normal button takes that role while it has the focus.
class TButton : public TView {
  public:
    TButton(const TRect& bounds, std::string title, uint16_t command, uint8_t flags);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(uint16_t state, bool enable) override;
    virtual void Press();

    bool IsDefault() const { return amDefault_; }

    std::string Title;
    uint16_t Command;
    uint8_t Flags;

  private:
    void DrawState(bool down);
    void MakeDefault(bool enable);
    bool amDefault_;
};
