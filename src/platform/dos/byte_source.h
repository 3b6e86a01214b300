#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// Where a file's bytes come from: pieces read at an offset, so that only the part a reader needs
// (a drawing's preview or properties) is ever read.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // size bytes from offset; nullopt when they are not all there or reading fails.
    [[nodiscard]] virtual std::optional<std::string> Read(uint64_t offset, size_t size) = 0;
    // Up to size bytes from offset, fewer at the end; nullopt when reading fails.
    [[nodiscard]] std::optional<std::string> ReadSome(uint64_t offset, size_t size);
};

class MemorySource : public ByteSource {
  public:
    // bytes: not owned; outlive the source.
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    std::optional<std::string> Read(uint64_t offset, size_t size) override;

  private:
    std::string_view bytes_;
};

// A host file opened read-only; counts what it reads.
class FileSource : public ByteSource {
  public:
    // nullptr when the file cannot be opened (errno tells why).
    static std::unique_ptr<FileSource> Open(const std::string& path);
    // Takes over fd, a regular file of size bytes.
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return size_; }
    std::optional<std::string> Read(uint64_t offset, size_t size) override;
    uint64_t BytesRead() const noexcept { return bytesRead_; }

  private:
    int fd_;
    uint64_t size_;
    uint64_t bytesRead_ = 0;
};

}  // namespace dos
