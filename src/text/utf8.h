#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, the host's text.

// Appends the UTF-8 sequence of a Unicode character (one to four bytes).
void AppendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at pos into cp; returns its length, 0 when it is malformed or cut.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& cp) noexcept;
