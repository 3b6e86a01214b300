/*
 * Reads files through the DOS file services in two ways. One copies a file from its start into a
 * string; the other keeps the file open behind a byte source that serves ranges on request. A
 * failed open or read gives nothing, not the part already read.
 */
#include "slides/dos_file_reader.h"

#include <algorithm>

#include "platform/dos/file.h"

namespace {

class DosSource : public dos::ByteSource {
  public:
    DosSource(dos::File file, uint64_t size) : file_(std::move(file)), size_(size) {}

    uint64_t Size() const override { return size_; }
    std::optional<std::string> Read(uint64_t offset, size_t size) override {
        // The offset is tested first so that size_ - offset cannot wrap. With size_ 100 and offset
        // 90, a size of 10 passes and 11 does not.
        if (offset > size_ || size > size_ - offset ||
            file_.Seek(static_cast<int64_t>(offset)) != dos::Error::None)
            return std::nullopt;
        std::string bytes(size, '\0');
        size_t done = 0;
        while (done < size) {
            size_t got = 0;
            // A read may return fewer bytes than asked. Zero bytes before the range is full fails
            // it, which also ends the loop.
            if (file_.Read(bytes.data() + done, size - done, got) != dos::Error::None || got == 0)
                return std::nullopt;
            done += got;
        }
        return bytes;
    }

  private:
    dos::File file_;
    uint64_t size_;
};

}  // namespace

std::optional<std::string> ReadDosFile(const std::string& dosPath, size_t maxBytes) {
    dos::File file;
    if (file.Open(dosPath, dos::OpenMode::Read) != dos::Error::None)
        return std::nullopt;
    std::string data;
    char buffer[65536];
    while (data.size() < maxBytes) {
        const size_t want = std::min(sizeof buffer, maxBytes - data.size());
        size_t got = 0;
        if (file.Read(buffer, want, got) != dos::Error::None)
            return std::nullopt;
        if (got == 0)
            break;
        data.append(buffer, got);
    }
    return data;
}

std::unique_ptr<dos::ByteSource> OpenDosSource(const std::string& dosPath) {
    dos::File file;
    int64_t size = 0;
    // A negative size must be refused before the cast turns it into a huge bound.
    if (file.Open(dosPath, dos::OpenMode::Read) != dos::Error::None || file.IsDevice() ||
        file.Size(size) != dos::Error::None || size < 0)
        return nullptr;
    return std::make_unique<DosSource>(std::move(file), static_cast<uint64_t>(size));
}
