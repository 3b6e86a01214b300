#pragma once

#include <string>

#include "platform/tv/statusline.h"

// The program's banner: its name and version, then the maker's notice.
inline constexpr const char* BannerText = "VESK V1.2 - CAD drawing catalogue";

// The status line with the hint of each help context at its right.
class THintStatusLine : public TStatusLine {
  public:
    using TStatusLine::TStatusLine;
    std::string Hint(uint16_t helpCtx) override;
};
