#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// A record's texts, each at most 255 characters, kept in one allocation: the length bytes, then
// the characters one text after another. A catalogue holds thousands of records, and six
// separate strings would cost several times the text they hold.
template <size_t N>
class TRecordTexts {
  public:
    TRecordTexts() = default;
    TRecordTexts(const TRecordTexts& other) { *this = other; }
    TRecordTexts& operator=(const TRecordTexts& other) {
        if (this != &other) {
            std::array<std::string_view, N> texts;
            for (size_t i = 0; i < N; ++i)
                texts[i] = other.Get(i);
            Assign(texts);
        }
        return *this;
    }

    std::string_view Get(size_t index) const noexcept {
        if (!block_)
            return {};
        size_t offset = N;
        for (size_t i = 0; i < index; ++i)
            offset += Length(i);
        return {block_.get() + offset, Length(index)};
    }

    void Set(size_t index, std::string_view text) {
        std::array<std::string_view, N> texts;
        for (size_t i = 0; i < N; ++i)
            texts[i] = Get(i);
        texts[index] = text;
        Assign(texts);
    }

    // Replaces every text at once (one allocation); texts longer than 255 characters are cut.
    void Assign(const std::array<std::string_view, N>& texts) {
        size_t total = N;
        for (auto& text : texts)
            total += Cut(text).size();
        auto block = std::make_unique_for_overwrite<char[]>(total);
        size_t offset = N;
        for (size_t i = 0; i < N; ++i) {
            const std::string_view text = Cut(texts[i]);
            block[i] = static_cast<char>(text.size());
            text.copy(block.get() + offset, text.size());
            offset += text.size();
        }
        block_ = std::move(block);
    }

  private:
    static std::string_view Cut(std::string_view text) noexcept { return text.substr(0, 255); }
    size_t Length(size_t index) const noexcept { return static_cast<uint8_t>(block_[index]); }

    std::unique_ptr<char[]> block_;
};
