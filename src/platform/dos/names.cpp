#include "platform/dos/names.h"

#include <array>
#include <cstdint>

#include "text/cp437.h"

namespace dos {
namespace {

constexpr std::array<uint8_t, 256> BuildUpperTable() {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        table[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'a' + 'A');
    // The CP437 letters that exist in both cases.
    constexpr std::pair<uint8_t, uint8_t> pairs[] = {
        {0x87, 0x80},  // ç Ç
        {0x81, 0x9A},  // ü Ü
        {0x82, 0x90},  // é É
        {0x84, 0x8E},  // ä Ä
        {0x86, 0x8F},  // å Å
        {0x91, 0x92},  // æ Æ
        {0x94, 0x99},  // ö Ö
        {0xA4, 0xA5},  // ñ Ñ
    };
    for (const auto& [lower, upper] : pairs)
        table[lower] = upper;
    return table;
}

constexpr std::array<uint8_t, 256> kUpper = BuildUpperTable();

bool MatchFrom(std::string_view mask, std::string_view name) noexcept {
    // Greedy matching with one backtrack point: the last star seen.
    size_t m = 0, n = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
            ++m, ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

}  // namespace

char FoldCase(char c) noexcept {
    return static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
}

std::string FoldCase(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = FoldCase(c);
    return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

bool MatchesMask(std::string_view mask, std::string_view name) noexcept {
    if (mask == "*.*")
        return true;
    return MatchFrom(mask, name);
}

std::optional<std::string> HostNameToDos(std::string_view hostName) {
    auto dosName = Utf8ToCp437(hostName);
    if (!dosName || dosName->find('\\') != std::string::npos)
        return std::nullopt;
    // Some characters reach CP437 only as a control code's glyph; they would come back as the
    // control code itself and name another file.
    if (Cp437ToUtf8(*dosName, false) != hostName)
        return std::nullopt;
    return dosName;
}

std::string DosNameToHost(std::string_view dosName) {
    return Cp437ToUtf8(dosName, false);
}

bool IsPrinterDevice(std::string_view dosPath) noexcept {
    if (!dosPath.empty() && dosPath.back() == ':')
        dosPath.remove_suffix(1);
    return EqualIgnoringCase(dosPath, "prn") || EqualIgnoringCase(dosPath, "lpt1");
}

}  // namespace dos
