#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace properties {

// Little-endian numbers and byte runs taken in turn from a buffer; each answers false, and takes
// nothing, when the buffer holds too little.
class ByteCursor {
  public:
    explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

    [[nodiscard]] bool U16(uint16_t& value) { return Take(value); }
    [[nodiscard]] bool U32(uint32_t& value) { return Take(value); }
    [[nodiscard]] bool U64(uint64_t& value) { return Take(value); }
    [[nodiscard]] bool Bytes(size_t count, std::string_view& run) {
        if (count > Left())
            return false;
        run = bytes_.substr(at_, count);
        at_ += count;
        return true;
    }
    [[nodiscard]] bool Skip(size_t count) {
        std::string_view ignored;
        return Bytes(count, ignored);
    }
    size_t Left() const noexcept { return bytes_.size() - at_; }
    size_t At() const noexcept { return at_; }

  private:
    template <typename T>
    bool Take(T& value) {
        if (sizeof(T) > Left())
            return false;
        T v = 0;
        for (size_t i = sizeof(T); i-- > 0;)
            v = static_cast<T>(v << 8 | static_cast<uint8_t>(bytes_[at_ + i]));
        value = v;
        at_ += sizeof(T);
        return true;
    }

    std::string_view bytes_;
    size_t at_ = 0;
};

// The little-endian number at the start of bytes, which must hold it.
inline uint32_t LittleU32(std::string_view bytes) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;)
        v = v << 8 | static_cast<uint8_t>(bytes[i]);
    return v;
}

}  // namespace properties
