#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/byte_source.h"

namespace properties {

// text without the blanks, tabs and carriage returns around it.
std::string_view TrimBlanks(std::string_view text);

// The group code and value pairs of a .dxf in text, read chunk by chunk from an offset, so that
// only one chunk is held and only what is walked is read.
class DxfGroups {
  public:
    DxfGroups(dos::ByteSource& source, uint64_t from) : source_(source), offset_(from) {}

    enum class Next { Group, End, Broken };
    // The next pair: the code, and the value without its line end, valid until the next Read.
    // Broken (see Problem) when a code is not a number, a line is too long or the file cannot be
    // read.
    Next Read(int& code, std::string_view& value);
    const std::string& Problem() const noexcept { return problem_; }
    // Whether reading the file failed (rather than its text being damaged).
    bool CannotRead() const noexcept { return cannotRead_; }
    // The place in the file after the last pair read.
    uint64_t Position() const noexcept { return offset_ - (chunk_.size() - at_); }

  private:
    bool Line(std::string_view& line, std::string& store);
    bool Refill();

    // Reads start small and grow, so that a short header costs a short read and a long walk few.
    static constexpr size_t kFirstRead = 4 * 1024;
    static constexpr size_t kLastRead = 64 * 1024;

    dos::ByteSource& source_;
    uint64_t offset_;      // of the chunk's end in the file
    uint64_t lineAt_ = 0;  // of the last line read, for the problem's text
    std::string chunk_;
    size_t readSize_ = kFirstRead;
    size_t at_ = 0;
    // Lines that run from one chunk into the next are put together here.
    std::string codeStore_, valueStore_;
    std::string problem_;
    bool cannotRead_ = false;
};

}  // namespace properties
