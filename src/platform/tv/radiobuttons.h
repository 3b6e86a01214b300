#pragma once

#include <string>
#include <vector>

#include "platform/tv/view.h"

// A group of items in columns with one of them current (Sel); hot letters, arrows, space and
// the mouse work it. Its data is a 16-bit value.
class TCluster : public TView {
  public:
    TCluster(const TRect& bounds, std::vector<std::string> items);

    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(uint16_t state, bool enable) override;
    size_t DataSize() override { return 2; }
    void GetData(void* record) override;
    void SetData(const void* record) override;

    virtual bool Mark(int item) = 0;
    virtual void Press(int item) = 0;
    virtual void MovedTo(int) {}

    std::vector<std::string> Strings;
    uint16_t Value = 0;
    int Sel = 0;

  protected:
    void DrawMultiBox(const char* icon, const char* marker);

  private:
    int Column(int item) const;
    int Row(int item) const { return item % std::max(1, Size.y); }
    int FindSel(TPoint local) const;
    void MoveSel(int to);
    int Count() const { return static_cast<int>(Strings.size()); }
};

// Exactly one item on: arrows move and press at once.
class TRadioButtons : public TCluster {
  public:
    using TCluster::TCluster;
    void Draw() override;
    bool Mark(int item) override { return item == Value; }
    void Press(int item) override { Value = static_cast<uint16_t>(item); }
    void MovedTo(int item) override { Value = static_cast<uint16_t>(item); }
    void SetData(const void* record) override;
};
