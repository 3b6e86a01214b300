#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// A set of texts, for telling which of tens of thousands of names are new: open addressing
// over a sparse table, so an insert costs a hash and, mostly, one compare. A slot holds the
// first and last eight characters of its text, which is the whole of a name of up to sixteen:
// telling a name seen before costs no second look into memory. Longer texts keep a copy of
// their own, side by side, for the characters between.
class TTextSet {
  public:
    // True when the text was not in the set.
    bool Insert(std::string_view text) {
        if ((count_ + 1) * 4 > slots_.size())
            Grow();
        const TKey key = KeyOf(text);
        for (size_t at = key.Hash & Mask();; at = (at + 1) & Mask()) {
            TSlot& slot = slots_[at];
            if (slot.Size == text.size() && slot.Head == key.Head && slot.Tail == key.Tail &&
                (text.size() <= kInSlot || SameBetween(texts_.data() + slot.Offset, text)))
                return false;
            if (slot.Size == kEmpty) {
                Store(slot, key, text);
                return true;
            }
        }
    }
    size_t Count() const noexcept { return count_; }

  private:
    static constexpr size_t kInSlot = 16;
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct TSlot {
        uint64_t Head = 0;
        uint64_t Tail = 0;
        uint32_t Size = kEmpty;
        uint32_t Offset = 0;  // in texts_, for texts longer than kInSlot
    };
    struct TKey {
        uint64_t Head;
        uint64_t Tail;
        uint64_t Hash;
    };

    // Names are short, and their lengths vary at random: from 4 to 16 characters the two words
    // are read at places worked out without branches. Below 8 characters the head is made of
    // two overlapping 4-character pieces and the tail is read from zeros.
    static TKey KeyOf(std::string_view text) noexcept {
        const char* p = text.data();
        const size_t n = text.size();
        uint64_t head = 0;
        uint64_t tail = 0;
        if (n >= 4) {
            // Masks, not conditions: the compiler would make branches of those. The addresses
            // are worked out as numbers, as the one 8 before the end lies outside a short text.
            static constexpr char kZeros[8] = {};
            const uintptr_t wide = 0 - static_cast<uintptr_t>(n >= 8);
            const uintptr_t zeros = reinterpret_cast<uintptr_t>(kZeros);
            const auto pick = [wide, zeros](uintptr_t at) {
                return reinterpret_cast<const char*>((at & wide) | (zeros & ~wide));
            };
            const uintptr_t start = reinterpret_cast<uintptr_t>(p);
            const uint64_t narrow = uint64_t{Load32(p)} << 32 | Load32(p + n - 4);
            head = Load64(pick(start)) | (narrow & ~uint64_t{wide});
            tail = Load64(pick(start + n - 8));
        } else if (n > 0) {
            head = static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[n / 2]) << 8 |
                   static_cast<uint8_t>(p[n - 1]) << 16;
        }
        return {head, tail, Hash(head, tail, n, p)};
    }
    // Text is read only when the text is longer than kInSlot.
    static uint64_t Hash(uint64_t head, uint64_t tail, size_t n, const char* text) noexcept {
        const uint64_t hash = Fold(head ^ 0xC2B2AE3D27D4EB4Fu, tail ^ 0x165667B19E3779F9u ^ n);
        return n > kInSlot ? hash ^ HashBetween(text, n) : hash;
    }
    // The characters between the first and the last eight of a long text.
    static uint64_t HashBetween(const char* p, size_t n) noexcept {
        uint64_t hash = 0;
        for (size_t at = 8; at < n - 8; at += 8)
            hash = Fold(hash ^ Load64(p + at), 0x27D4EB2F165667C5u);
        return hash;
    }
    // Texts of equal length, over kInSlot characters, whose first and last eight agree.
    static bool SameBetween(const char* stored, std::string_view text) noexcept {
        const size_t n = text.size();
        if (n > 2 * kInSlot)
            return std::memcmp(stored + 8, text.data() + 8, n - 16) == 0;
        // Two words from 8 and ending at n - 8 cover what lies between.
        const char* t = text.data();
        return ((Load64(stored + 8) ^ Load64(t + 8)) |
                (Load64(stored + n - 16) ^ Load64(t + n - 16))) == 0;
    }

    void Store(TSlot& slot, const TKey& key, std::string_view text) {
        slot = {key.Head, key.Tail, static_cast<uint32_t>(text.size()), 0};
        if (text.size() > kInSlot) {
            slot.Offset = static_cast<uint32_t>(texts_.size());
            texts_.insert(texts_.end(), text.begin(), text.end());
        }
        ++count_;
    }

    // Two words mixed by one multiplication: the product's halves folded together.
    static uint64_t Fold(uint64_t a, uint64_t b) noexcept {
        const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
        return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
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
            size_t at = Hash(slot.Head, slot.Tail, slot.Size, texts_.data() + slot.Offset) & Mask();
            while (slots_[at].Size != kEmpty)
                at = (at + 1) & Mask();
            slots_[at] = slot;
        }
    }

    std::vector<TSlot> slots_;
    std::vector<char> texts_;
    size_t count_ = 0;
};
