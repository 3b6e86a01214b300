#include "properties/r2004_codec.h"

#include <algorithm>

namespace properties {
namespace {

// Reads a compressed stream: opcodes, the lengths and offsets they carry, and literal runs.
class Decompressor {
  public:
    Decompressor(std::string_view in, size_t maxSize) : in_(in), maxSize_(maxSize) {}

    std::optional<std::string> Run() {
        uint8_t op = 0;
        if (!Byte(op))
            return std::nullopt;
        if (op < 0x10) {  // the stream opens with a literal run
            if (!LiteralRun(op) || !Byte(op))
                return std::nullopt;
        }
        while (op != 0x11) {
            size_t length = 0, offset = 0, literals = 0;
            if (!Match(op, length, offset, literals) || !Copy(length, offset))
                return std::nullopt;
            if (literals > 0 && !Literals(literals))
                return std::nullopt;
            if (!Byte(op))
                return std::nullopt;
            if (literals == 0 && op < 0x10 && (!LiteralRun(op) || !Byte(op)))
                return std::nullopt;
        }
        return std::move(out_);
    }

  private:
    bool Byte(uint8_t& value) {
        if (at_ >= in_.size())
            return false;
        value = static_cast<uint8_t>(in_[at_++]);
        return true;
    }
    // A run of zero bytes, each worth 255, ended by a byte that is not zero.
    bool LongCount(size_t& value) {
        value = 0;
        uint8_t b = 0;
        while (Byte(b) && b == 0) {
            value += 0xFF;
            if (value > maxSize_)
                return false;
        }
        if (b == 0)
            return false;
        value += b;
        return true;
    }
    // 1-15 give 4-18 literals; 0 a longer run, counted on.
    bool LiteralRun(uint8_t op) {
        size_t count = 0;
        if (op != 0) {
            count = op + 3u;
        } else {
            if (!LongCount(count))
                return false;
            count += 0x0F + 3;
        }
        return Literals(count);
    }
    bool Literals(size_t count) {
        if (count > in_.size() - at_ || count > maxSize_ - out_.size())
            return false;
        out_.append(in_, at_, count);
        at_ += count;
        return true;
    }
    // The offset in the next two bytes, and the literals after the match in its low two bits.
    bool TwoByteOffset(size_t& offset, size_t& literals) {
        uint8_t first = 0, second = 0;
        if (!Byte(first) || !Byte(second))
            return false;
        offset = static_cast<size_t>(first >> 2) | static_cast<size_t>(second) << 6;
        literals = first & 0x03;
        return true;
    }
    bool Match(uint8_t op, size_t& length, size_t& offset, size_t& literals) {
        if (op >= 0x40) {
            uint8_t next = 0;
            if (!Byte(next))
                return false;
            length = (op >> 4) - 1u;
            offset = static_cast<size_t>(next) << 2 | ((op & 0x0C) >> 2);
            literals = op & 0x03;
            return true;
        }
        if (op >= 0x21) {
            length = op - 0x1Eu;
            return TwoByteOffset(offset, literals);
        }
        if (op == 0x20) {
            if (!LongCount(length))
                return false;
            length += 0x21;
            return TwoByteOffset(offset, literals);
        }
        if (op >= 0x12) {
            length = (op & 0x0Fu) + 2;
        } else if (op == 0x10) {
            if (!LongCount(length))
                return false;
            length += 9;
        } else {
            return false;  // 0x00-0x0F open a literal run only where one may stand
        }
        if (!TwoByteOffset(offset, literals))
            return false;
        offset += 0x3FFF;
        return true;
    }
    // length bytes from offset + 1 back; they may overlap what they make.
    bool Copy(size_t length, size_t offset) {
        if (offset >= out_.size() || length > maxSize_ - out_.size())
            return false;
        const size_t from = out_.size() - offset - 1;
        for (size_t i = 0; i < length; ++i)
            out_ += out_[from + i];
        return true;
    }

    std::string_view in_;
    size_t maxSize_;
    size_t at_ = 0;
    std::string out_;
};

}  // namespace

std::string XorR2004Header(std::string_view bytes) {
    std::string out(bytes);
    uint32_t seed = 1;
    for (char& c : out) {
        seed = seed * 0x343FD + 0x269EC3;
        c = static_cast<char>(static_cast<uint8_t>(c) ^ static_cast<uint8_t>(seed >> 16));
    }
    return out;
}

uint32_t R2004Checksum(uint32_t seed, std::string_view bytes) noexcept {
    uint32_t sum1 = seed & 0xFFFF;
    uint32_t sum2 = seed >> 16;
    // 5552 bytes at most between reductions, so that neither sum overflows.
    constexpr size_t kRun = 0x15B0;
    for (size_t at = 0; at < bytes.size(); at += kRun) {
        const size_t end = std::min(bytes.size(), at + kRun);
        for (size_t i = at; i < end; ++i) {
            sum1 += static_cast<uint8_t>(bytes[i]);
            sum2 += sum1;
        }
        sum1 %= 0xFFF1;
        sum2 %= 0xFFF1;
    }
    return sum2 << 16 | (sum1 & 0xFFFF);
}

std::optional<std::string> DecompressR2004(std::string_view compressed, size_t maxSize) {
    return Decompressor(compressed, maxSize).Run();
}

}  // namespace properties
