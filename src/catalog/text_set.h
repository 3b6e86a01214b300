#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// A set of texts, for telling which of tens of thousands of names are new: open addressing
// over a sparse table, so an insert costs a hash and, mostly, one compare. The set keeps its own
// copy of each text side by side, where the compares find them in a near cache rather than
// scattered over the records they came from.
class TTextSet {
  public:
    // True when the text was not in the set.
    bool Insert(std::string_view text) {
        if ((count_ + 1) * 4 > slots_.size())
            Grow();
        const uint32_t hash = Hash(text);
        for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
            TSlot& slot = slots_[at];
            if (slot.Size == kEmpty) {
                slot = {static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size()),
                        hash};
                texts_.insert(texts_.end(), text.begin(), text.end());
                ++count_;
                return true;
            }
            if (slot.Hash == hash && slot.Size == text.size() &&
                Same(texts_.data() + slot.Offset, text))
                return false;
        }
    }
    size_t Count() const noexcept { return count_; }

  private:
    // Names are short, and their lengths vary at random: from 4 to 32 characters a text is read
    // as four overlapping words at offsets worked out without branches.
    static uint32_t Hash(std::string_view text) noexcept {
        const char* p = text.data();
        const size_t n = text.size();
        uint64_t h = 0;
        if (n >= 4 && n <= 32) {
            const TWords w = Words(p, n);
            h = Fold(w.Word[0] ^ 0xC2B2AE3D27D4EB4Fu ^ n, w.Word[1] ^ 0x165667B19E3779F9u) ^
                Fold(w.Word[2] ^ 0x27D4EB2F165667C5u, w.Word[3] ^ 0xBF58476D1CE4E5B9u);
        } else if (n > 32) {
            for (size_t i = 0; i + 8 < n; i += 8)
                h = Mix(h ^ Load64(p + i));
            h = Mix(h ^ Load64(p + n - 8)) + n;
        } else if (n > 0) {
            h = Mix(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[n / 2]) << 8 |
                    static_cast<uint8_t>(p[n - 1]) << 16 | n << 24);
        }
        h ^= h >> 29;
        return static_cast<uint32_t>(h);
    }

    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct TSlot {
        uint32_t Offset = 0;  // in texts_
        uint32_t Size = kEmpty;
        uint32_t Hash = 0;
    };

    // The four words that cover a text of 4 to 32 characters. Below 8 characters the text is
    // the first word, made of two 4-character pieces, and the other words are read from zeros:
    // the two kinds take the same path.
    struct TWords {
        uint64_t Word[4];
    };
    static TWords Words(const char* p, size_t n) noexcept {
        static constexpr char kZeros[16] = {};
        const bool wide = n >= 8;
        const char* at = wide ? p : kZeros;
        const size_t tail = wide ? n - 8 : 0;
        const size_t inner = tail < 8 ? tail : 8;
        const uint64_t narrow = wide ? 0 : (uint64_t{Load32(p)} << 32 | Load32(p + n - 4));
        return {{Load64(at) | narrow, Load64(at + tail), Load64(at + inner),
                 Load64(at + tail - inner)}};
    }
    // Texts of equal length.
    static bool Same(const char* stored, std::string_view text) noexcept {
        const size_t n = text.size();
        if (n < 4 || n > 32)
            return std::memcmp(stored, text.data(), n) == 0;
        const TWords a = Words(stored, n);
        const TWords b = Words(text.data(), n);
        return ((a.Word[0] ^ b.Word[0]) | (a.Word[1] ^ b.Word[1]) | (a.Word[2] ^ b.Word[2]) |
                (a.Word[3] ^ b.Word[3])) == 0;
    }

    // Two words mixed by one multiplication: the product's halves folded together.
    static uint64_t Fold(uint64_t a, uint64_t b) noexcept {
        const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
        return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
    }
    static uint64_t Mix(uint64_t h) noexcept {
        h *= 0xBF58476D1CE4E5B9u;
        return h ^ h >> 31;
    }
    static uint64_t Load64(const char* p) noexcept {
        uint64_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    static uint32_t Load32(const char* p) noexcept {
        uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    size_t Mask() const noexcept { return slots_.size() - 1; }

    void Grow() {
        std::vector<TSlot> old(slots_.empty() ? 128 : slots_.size() * 2);
        old.swap(slots_);
        for (const TSlot& slot : old) {
            if (slot.Size == kEmpty)
                continue;
            size_t at = slot.Hash & Mask();
            while (slots_[at].Size != kEmpty)
                at = (at + 1) & Mask();
            slots_[at] = slot;
        }
    }

    std::vector<TSlot> slots_;
    std::vector<char> texts_;
    size_t count_ = 0;
};
