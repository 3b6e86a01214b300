#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One value for FormatStr: a number (held in 32 bits, as %d and %D take it) or a text.
class TFormatParam {
  public:
    template <std::integral N>
    TFormatParam(N number) : value_(static_cast<int32_t>(number)) {}
    TFormatParam(std::string_view text) : value_(std::string(text)) {}
    TFormatParam(const std::string& text) : value_(text) {}
    TFormatParam(const char* text) : value_(std::string(text != nullptr ? text : "")) {}

    const std::variant<int32_t, std::string>& Value() const noexcept { return value_; }

  private:
    std::variant<int32_t, std::string> value_;
};

// Replaces each directive of format by the next parameter: %d and %D a signed decimal number,
// %x a hexadecimal one, %c the character with that code, %s a text, %% a percent sign. Between
// the % and the letter: "-" to justify left, "0" to pad numbers with zeros, and a width (the
// least number of characters). A missing parameter gives nothing; a number where a text is
// asked for is shown in decimal, and a text where a number is asked for is shown as it is.
// Anything else after a % is kept as written.
std::string FormatStr(std::string_view format, std::initializer_list<TFormatParam> params = {});
