#pragma once

#include <cstdint>
#include <string_view>

// How the slide display names a drawing's kind.
constexpr std::string_view KindText(uint16_t kind) noexcept {
    return kind == 0 ? "Drawing" : "Block";
}
