#include "fill/remembered_rule.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/dos/file.h"
#include "platform/dos/text_file.h"

namespace {

constexpr size_t kMaxText = 79;
// Two lines of 79 characters and their ends, with room to spare.
constexpr size_t kMaxRead = 512;

// The first kMaxRead bytes of the file; none when it cannot be read.
std::optional<std::string> FileStart() {
    dos::File file;
    if (file.Open(RuleFileName, dos::OpenMode::Read) != dos::Error::None)
        return std::nullopt;
    std::string bytes(kMaxRead, '\0');
    size_t filled = 0;
    while (filled < kMaxRead) {
        size_t got = 0;
        if (file.Read(bytes.data() + filled, kMaxRead - filled, got) != dos::Error::None)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    static_cast<void>(file.Close());  // only read: closing loses nothing
    bytes.resize(filled);
    return bytes;
}

// The next line of text from at on (its end dropped), cut to kMaxText.
std::string NextLine(std::string_view text, size_t& at) {
    if (at >= text.size())
        return {};
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(line.substr(0, kMaxText));
}

std::optional<TRememberedRule> ReadRuleFile() {
    const std::optional<std::string> text = FileStart();
    if (!text)
        return std::nullopt;
    size_t at = 0;
    TRememberedRule rule;
    rule.Rule = NextLine(*text, at);
    rule.Dir = NextLine(*text, at);
    return rule;
}

}  // namespace

TRememberedRule ReadRememberedRule() {
    return ReadRuleFile().value_or(TRememberedRule{});
}

std::string RememberRule(const TRememberedRule& rule) {
    const std::optional<TRememberedRule> kept = ReadRuleFile();
    if (kept ? *kept == rule : rule.Rule.empty())
        return {};
    dos::TextWriter out;
    static_cast<void>(out.Create(RuleFileName));
    static_cast<void>(out.WriteLine(rule.Rule));
    static_cast<void>(out.WriteLine(rule.Dir));
    if (out.Close() != dos::Error::None)
        return "The path rule could not be kept for next time: " + std::string(RuleFileName) +
               " could not be written (" + out.Reason() + ").";
    return {};
}
