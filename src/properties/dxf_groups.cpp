#include "properties/dxf_groups.h"

#include <algorithm>

namespace properties {
namespace {

// Reads start small and grow, so that a short header costs a short read and a long walk few.
constexpr size_t kFirstChunk = 4 * 1024;
constexpr size_t kLastChunk = 64 * 1024;
// No group of a drawing's text is this long; a longer line means damage.
constexpr size_t kLineLimit = 64 * 1024;

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool DxfGroups::Refill() {
    auto more = source_.ReadSome(offset_, chunkSize_);
    chunkSize_ = std::min(chunkSize_ * 2, kLastChunk);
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

// The next line without its line end; false at the end of the file or on a problem.
bool DxfGroups::Line(std::string& line) {
    line.clear();
    lineAt_ = Position();
    while (true) {
        if (at_ == chunk_.size() && !Refill()) {
            // The last line may lack its line end.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return !line.empty() && problem_.empty();
        }
        const size_t newline = chunk_.find('\n', at_);
        const size_t stop = newline == std::string::npos ? chunk_.size() : newline;
        line.append(chunk_, at_, stop - at_);
        at_ = newline == std::string::npos ? stop : stop + 1;
        if (line.size() > kLineLimit) {
            problem_ = "the line at byte " + std::to_string(lineAt_) + " is too long";
            return false;
        }
        if (newline != std::string::npos) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
    }
}

DxfGroups::Next DxfGroups::Read(int& code, std::string& value) {
    std::string codeLine;
    if (!Line(codeLine))
        return problem_.empty() ? Next::End : Next::Broken;
    const std::string_view digits = TrimBlanks(codeLine);
    const uint64_t codeAt = lineAt_;
    int number = 0;
    bool valid = !digits.empty() && digits.size() <= 5;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            valid = false;
            break;
        }
        number = number * 10 + (c - '0');
    }
    if (!valid) {
        problem_ = "the line at byte " + std::to_string(codeAt) + " is not a group code";
        return Next::Broken;
    }
    if (!Line(value)) {
        if (problem_.empty())
            problem_ = "the file ends after the group code at byte " + std::to_string(codeAt);
        return Next::Broken;
    }
    code = number;
    return Next::Group;
}

}  // namespace properties
