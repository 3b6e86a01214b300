#pragma once

// The program's banner: its name and version, then the maker's notice.
inline constexpr const char* BannerText = "VESK V1.2 - CAD drawing catalogue";
