#pragma once

#include <cstdint>

#include "platform/tv/inputline.h"

// An input line whose data is a 32-bit number, which refuses to let its dialog close while the
// text is not a number from Min to Max.
class TRangeInputLine : public TInputLine {
  public:
    TRangeInputLine(const TRect& bounds, int maxLen, int32_t min, int32_t max);

    size_t DataSize() override { return sizeof(int32_t); }
    // The text as a number; 0 when it is none.
    void GetData(void* record) override;
    void SetData(const void* record) override;
    bool Valid(uint16_t command) override;

    int32_t Min;
    int32_t Max;
};
