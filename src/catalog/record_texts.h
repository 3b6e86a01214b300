#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// Where records read together keep their texts: large blocks handed out in pieces, each block
// freed with the last record that uses it. Reading a catalogue of thousands of records would
// otherwise spend more time in the allocator than in the file.
class TTextPool {
  public:
    static constexpr size_t BlockSize = 64 * 1024;

    // Room for at most size bytes (no more than BlockSize), to be filled and then committed.
    char* Reserve(size_t size) {
        if (!block_ || BlockSize - used_ < size) {
            block_ = std::make_shared_for_overwrite<char[]>(BlockSize);
            used_ = 0;
        }
        return block_.get() + used_;
    }
    // The first size bytes of the room last reserved, for good.
    std::shared_ptr<char[]> Commit(size_t size) noexcept {
        std::shared_ptr<char[]> piece(block_, block_.get() + used_);
        used_ += size;
        return piece;
    }

  private:
    std::shared_ptr<char[]> block_;
    size_t used_ = 0;
};

// A record's texts, each at most 255 characters, kept in one piece of memory: the length bytes,
// then the characters one text after another. A catalogue holds thousands of records, and six
// separate strings would cost several times the text they hold. The piece is never written
// once filled, so copies of a record share it.
template <size_t N>
class TRecordTexts {
  public:
    using Texts = std::array<std::string_view, N>;

    std::string_view Get(size_t index) const noexcept {
        if (!block_)
            return {};
        size_t offset = N;
        for (size_t i = 0; i < index; ++i)
            offset += Length(i);
        return {block_.get() + offset, Length(index)};
    }

    void Set(size_t index, std::string_view text) {
        Texts texts;
        for (size_t i = 0; i < N; ++i)
            texts[i] = Get(i);
        texts[index] = text;
        Assign(texts);
    }

    // Replaces every text at once in memory of the record's own; texts longer than 255
    // characters are cut.
    void Assign(const Texts& texts) {
        Fill(texts, std::make_shared_for_overwrite<char[]>(TotalSize(texts)));
    }
    // Texts put straight into memory from the pool as they are read, in the order of their
    // indexes: each goes into room for the longest text, then Took says how long it was.
    class TFiller {
      public:
        using TRoom = std::span<char, 256>;
        // The last text's room may pass the longest layout by a byte.
        explicit TFiller(TTextPool& pool) : pool_(pool), block_(pool.Reserve(N + N * 255 + 1)) {}
        TRoom Room() const noexcept { return TRoom(block_ + used_, 256); }
        void Took(size_t index, size_t length) noexcept {
            block_[index] = static_cast<char>(length);
            used_ += length;
        }
        void Into(TRecordTexts& texts) noexcept { texts.block_ = pool_.Commit(used_); }

      private:
        TTextPool& pool_;  // lifetime: a filler lives while one record is read
        char* block_;
        size_t used_ = N;
    };

  private:
    static std::string_view Cut(std::string_view text) noexcept { return text.substr(0, 255); }
    static size_t TotalSize(const Texts& texts) noexcept {
        size_t total = N;
        for (auto& text : texts)
            total += Cut(text).size();
        return total;
    }
    // texts may lie in the block being replaced, so the new one is filled before it goes.
    void Fill(const Texts& texts, std::shared_ptr<char[]> block) noexcept {
        size_t offset = N;
        for (size_t i = 0; i < N; ++i) {
            const std::string_view text = Cut(texts[i]);
            block[i] = static_cast<char>(text.size());
            text.copy(block.get() + offset, text.size());
            offset += text.size();
        }
        block_ = std::move(block);
    }
    size_t Length(size_t index) const noexcept { return static_cast<uint8_t>(block_[index]); }

    std::shared_ptr<char[]> block_;
};
