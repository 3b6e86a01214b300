#include "properties/dxf_groups.h"

#include <algorithm>

namespace properties {
namespace {

// No group of a drawing's text is this long; a longer line means damage.
constexpr size_t kLineLimit = 64 * 1024;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool DxfGroups::Refill() {
    auto more = source_.ReadSome(offset_, readSize_);
    readSize_ = std::min(readSize_ * 2, kLastRead);
    if (!more) {
        cannotRead_ = true;
        problem_ = "the file cannot be read";
        return false;
    }
    if (more->empty())
        return false;
    offset_ += more->size();
    chunk_ = std::move(*more);
    at_ = 0;
    return true;
}

// The next line without its line end, in the chunk or, where it runs on into the next one, in
// store; false at the end of the file or on a problem.
bool DxfGroups::Line(std::string_view& line, std::string& store) {
    lineAt_ = Position();
    const auto ended = [&](std::string_view text) {
        if (text.size() > kLineLimit) {
            problem_ = "the line at byte " + std::to_string(lineAt_) + " is too long";
            return false;
        }
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        line = text;
        return true;
    };
    const size_t newline = chunk_.find('\n', at_);
    if (newline != std::string::npos) {
        const std::string_view text = std::string_view(chunk_).substr(at_, newline - at_);
        at_ = newline + 1;
        return ended(text);
    }
    store.assign(chunk_, at_, std::string::npos);
    at_ = chunk_.size();
    while (true) {
        if (!Refill()) {
            // The last line may lack its line end.
            if (!store.empty() && store.back() == '\r')
                store.pop_back();
            return problem_.empty() && !store.empty() && ended(store);
        }
        const size_t end = chunk_.find('\n');
        store.append(chunk_, 0, end);
        if (store.size() > kLineLimit)
            return ended(store);
        if (end != std::string::npos) {
            at_ = end + 1;
            return ended(store);
        }
        at_ = chunk_.size();
    }
}

DxfGroups::Next DxfGroups::Read(int& code, std::string_view& value) {
    std::string_view codeLine;
    if (!Line(codeLine, codeStore_))
        return problem_.empty() ? Next::End : Next::Broken;
    const std::string_view digits = TrimBlanks(codeLine);
    const uint64_t codeAt = lineAt_;
    int number = 0;
    // Group codes run to four digits; five are let through for what may come.
    bool valid = !digits.empty() && digits.size() <= 5;
    for (size_t i = 0; valid && i < digits.size(); ++i) {
        valid = digits[i] >= '0' && digits[i] <= '9';
        number = number * 10 + (digits[i] - '0');
    }
    if (!valid) {
        problem_ = "the line at byte " + std::to_string(codeAt) + " is not a group code";
        return Next::Broken;
    }
    if (!Line(value, valueStore_)) {
        if (problem_.empty())
            problem_ = "the file ends after the group code at byte " + std::to_string(codeAt);
        return Next::Broken;
    }
    code = number;
    return Next::Group;
}

}  // namespace properties
