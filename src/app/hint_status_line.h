#pragma once

#include <string>

#include "platform/tv/statusline.h"
#include "program/banner.h"

// The status line with the hint of each help context at its right.
class THintStatusLine : public TStatusLine {
  public:
    using TStatusLine::TStatusLine;
    std::string Hint(uint16_t helpCtx) override;
};
