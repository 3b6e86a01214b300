#pragma once

#include <optional>
#include <string>
#include <string_view>

// Names as the program sees them (CP437) and as the host spells them (UTF-8), compared and
// matched the way DOS users expect: without regard to letter case.

namespace dos {

// The upper-case form of a CP437 character: ASCII letters and the accented letters that CP437
// holds in both cases (ä/Ä, é/É, ñ/Ñ, ...). Accents are kept: "à" is not "A".
char FoldCase(char c) noexcept;
std::string FoldCase(std::string_view name);
bool EqualIgnoringCase(std::string_view a, std::string_view b) noexcept;

// Whether a CP437 name matches a mask of "*" (any run) and "?" (one character) over the whole
// name, without regard to case; "*.*" matches every name.
bool MatchesMask(std::string_view mask, std::string_view name) noexcept;

// A host name in CP437, or none when CP437 cannot hold it without loss or when DOS could not
// address it (a backslash in it). Such names are left out of listings.
std::optional<std::string> HostNameToDos(std::string_view hostName);
// A CP437 name as the host spells it.
std::string DosNameToHost(std::string_view dosName);

// "prn", "lpt1", "PRN:" ...: the printer device.
bool IsPrinterDevice(std::string_view dosPath) noexcept;

}  // namespace dos
