/*
 * Reads pieces of a file or of memory at given offsets. Read is all or nothing in both sources;
 * ReadSome trims the request to what is left and then calls Read.
 */
#include "platform/dos/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

std::optional<std::string> ByteSource::ReadSome(uint64_t offset, size_t size) {
    // At or past the end is an empty result, not a failure. In a source of 100 bytes, 64 from
    // offset 90 become a Read of 10.
    if (offset >= Size())
        return std::string();
    const uint64_t left = Size() - offset;
    return Read(offset, left < size ? static_cast<size_t>(left) : size);
}

std::optional<std::string> MemorySource::Read(uint64_t offset, size_t size) {
    // Compared by subtraction because offset + size could overflow; the first test keeps the
    // subtraction from wrapping.
    if (offset > bytes_.size() || size > bytes_.size() - offset)
        return std::nullopt;
    return std::string(bytes_.substr(static_cast<size_t>(offset), size));
}

std::unique_ptr<FileSource> FileSource::Open(const std::string& path) {
    // Without O_NONBLOCK a pipe's open waits for a writer; the fstat below refuses it at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat facts {};
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        // Saved before close, which may change errno.
        const int why = S_ISDIR(facts.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = why;
        return nullptr;
    }
    return std::make_unique<FileSource>(fd, static_cast<uint64_t>(facts.st_size));
}

FileSource::~FileSource() {
    ::close(fd_);
}

std::optional<std::string> FileSource::Read(uint64_t offset, size_t size) {
    if (offset > size_ || size > size_ - offset)
        return std::nullopt;
    std::string bytes(size, '\0');
    size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(fd_, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the file has become shorter than the size noted at opening; the partial bytes
        // are dropped.
        if (got <= 0)
            return std::nullopt;
        done += static_cast<size_t>(got);
        bytesRead_ += static_cast<uint64_t>(got);
    }
    return bytes;
}

}  // namespace dos
