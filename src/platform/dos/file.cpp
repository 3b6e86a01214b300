#include "platform/dos/file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/dos/host_path.h"
#include "platform/dos/names.h"

namespace dos {
namespace {

constexpr int kTempAttempts = 100;
constexpr size_t kTempBaseLength = 200;

// A name no other writer picks: hidden, beside the file it will replace.
std::string TempNameFor(const std::string& finalPath, unsigned attempt) {
    static unsigned counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long tag =
        (static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20) ^
         (++counter * 2654435761u) ^ attempt) &
        0xFFFFFF;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".vesk-%06lx", tag);
    // Short enough for the host's limit on a name, however long the file's own name is.
    return ParentOf(finalPath) + "/." + BaseOf(finalPath).substr(0, kTempBaseLength) + suffix;
}

// The file a symbolic link leads to is the one to replace, not the link.
std::string FinalPathOf(const std::string& hostPath) {
    struct stat st {};
    if (lstat(hostPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return hostPath;
    std::unique_ptr<char, decltype(&free)> real(realpath(hostPath.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : hostPath;
}

void SyncDirectory(const std::string& dir) noexcept {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

File::~File() {
    Discard();
}

File::File(File&& other) noexcept
    : fs_(other.fs_),
      kind_(other.kind_),
      writable_(other.writable_),
      fd_(other.fd_),
      hostPath_(std::move(other.hostPath_)),
      tempPath_(std::move(other.tempPath_)),
      failed_(other.failed_),
      reason_(std::move(other.reason_)),
      printer_(std::move(other.printer_)),
      replaceCheck_(std::move(other.replaceCheck_)) {
    other.Reset();
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Discard();
        fs_ = other.fs_;
        kind_ = other.kind_;
        writable_ = other.writable_;
        fd_ = other.fd_;
        hostPath_ = std::move(other.hostPath_);
        tempPath_ = std::move(other.tempPath_);
        failed_ = other.failed_;
        reason_ = std::move(other.reason_);
        printer_ = std::move(other.printer_);
        replaceCheck_ = std::move(other.replaceCheck_);
        other.Reset();
    }
    return *this;
}

void File::Reset() noexcept {
    kind_ = Kind::None;
    writable_ = false;
    fd_ = -1;
    tempPath_.clear();
    failed_ = Error::None;
    replaceCheck_ = nullptr;
}

void File::Discard() noexcept {
    if (fd_ >= 0)
        fs_->Io().Close(fd_);
    if (kind_ == Kind::Created && !tempPath_.empty())
        fs_->Io().Unlink(tempPath_.c_str());
    printer_ = PrintPipe();
    Reset();
}

Error File::Fail(Error error, std::string_view detail) {
    reason_ = std::string(ErrorText(error));
    if (!detail.empty())
        reason_ += ": " + std::string(detail);
    return error;
}

Error File::FailErrno(bool writing) {
    return Fail(ErrorFromErrno(errno, writing));
}

Error File::Open(std::string_view dosPath, OpenMode mode) {
    Discard();
    reason_.clear();
    if (IsPrinterDevice(dosPath))
        return Fail(Error::AccessDenied, "the printer can only be written to");
    FileSystem::Resolved resolved;
    if (const Error error = fs_->Resolve(dosPath, FileSystem::Want::Existing, resolved);
        error != Error::None)
        return Fail(error);
    if (S_ISDIR(resolved.st.st_mode))
        return Fail(Error::AccessDenied, "it is a directory");
    // A pipe or a device may never end or never answer: reading one would hang the program.
    if (!S_ISREG(resolved.st.st_mode))
        return Fail(Error::AccessDenied, "it is a pipe or a device, not a file");
    const int flags = (mode == OpenMode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    fd_ = fs_->Io().Open(resolved.host.c_str(), flags, 0);
    if (fd_ < 0)
        return FailErrno(false);
    kind_ = Kind::Existing;
    writable_ = mode == OpenMode::ReadWrite;
    hostPath_ = std::move(resolved.host);
    return Error::None;
}

Error File::Create(std::string_view dosPath) {
    Discard();
    reason_.clear();
    hostPath_.clear();
    if (IsPrinterDevice(dosPath)) {
        std::string detail;
        if (const Error error = printer_.Start(PrintCommand(), detail); error != Error::None)
            return Fail(error, detail);
        return Error::None;
    }
    FileSystem::Resolved resolved;
    if (const Error error = fs_->Resolve(dosPath, FileSystem::Want::Parent, resolved);
        error != Error::None)
        return Fail(error);
    HostIo& io = fs_->Io();
    const std::string finalPath = resolved.exists ? FinalPathOf(resolved.host) : resolved.host;
    if (resolved.exists) {
        if (S_ISDIR(resolved.st.st_mode))
            return Fail(Error::AccessDenied, "it is a directory");
        if (io.Access(finalPath.c_str(), W_OK) != 0)
            return Fail(ErrorFromErrno(errno), "the file may not be written");
    }

    int fd = -1;
    std::string temp;
    for (unsigned attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
        temp = TempNameFor(finalPath, attempt);
        fd = io.Open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(ErrorFromErrno(errno, true), "no new file can be made in its directory");
    if (resolved.exists) {
        // The new file takes the place of the old one, so it keeps its permissions and owner.
        fchmod(fd, resolved.st.st_mode & 07777);
        if (geteuid() == 0 && fchown(fd, resolved.st.st_uid, resolved.st.st_gid) != 0) {
            // the owner stays root; the file is still written
        }
    }
    fd_ = fd;
    tempPath_ = std::move(temp);
    hostPath_ = finalPath;
    kind_ = Kind::Created;
    writable_ = true;
    return Error::None;
}

Error File::Read(void* buffer, size_t size, size_t& got) {
    got = 0;
    if (printer_.IsOpen())
        return Fail(Error::AccessDenied, "the printer can only be written to");
    if (fd_ < 0)
        return Fail(Error::InvalidHandle);
    ssize_t n;
    do {
        n = fs_->Io().Read(fd_, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return FailErrno(false);
    got = static_cast<size_t>(n);
    return Error::None;
}

Error File::Write(const void* buffer, size_t size) {
    if (printer_.IsOpen()) {
        std::string detail;
        if (const Error error = printer_.Write(buffer, size, detail); error != Error::None)
            return Fail(error, detail);
        return Error::None;
    }
    if (fd_ < 0)
        return Fail(Error::InvalidHandle);
    if (!writable_)
        return Fail(Error::AccessDenied, "the file is open for reading only");
    if (failed_ != Error::None)
        return failed_;
    const auto* bytes = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = fs_->Io().Write(fd_, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const Error error = n < 0 ? ErrorFromErrno(errno, true) : Error::DiskFull;
            if (kind_ == Kind::Created)
                failed_ = error;
            return Fail(error);
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return Error::None;
}

Error File::Seek(int64_t position) {
    if (printer_.IsOpen())
        return Fail(Error::AccessDenied, "the printer cannot seek");
    if (fd_ < 0)
        return Fail(Error::InvalidHandle);
    if (position < 0 || lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
        return Fail(Error::GeneralFailure, "seek outside the file");
    return Error::None;
}

Error File::Size(int64_t& size) const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return Error::InvalidHandle;
    size = st.st_size;
    return Error::None;
}

Error File::Close() {
    if (printer_.IsOpen()) {
        std::string detail;
        const Error error = printer_.Finish(detail);
        printer_ = PrintPipe();
        return error == Error::None ? Error::None : Fail(error, detail);
    }
    if (fd_ < 0)
        return Fail(Error::InvalidHandle);
    HostIo& io = fs_->Io();
    if (kind_ == Kind::Existing) {
        const bool writing = writable_;
        const int result = io.Close(fd_);
        const int err = errno;
        Reset();
        errno = err;
        return result == 0 ? Error::None : FailErrno(writing);
    }

    // A created file: it replaces the old one only when every step has succeeded.
    if (failed_ != Error::None) {
        const Error error = failed_;
        Discard();
        return error;
    }
    if (io.Fsync(fd_) != 0) {
        const Error error = FailErrno(true);
        Discard();
        return error;
    }
    const int fd = fd_;
    fd_ = -1;
    if (io.Close(fd) != 0) {
        const Error error = FailErrno(true);
        Discard();
        return error;
    }
    if (std::string why; replaceCheck_ && !replaceCheck_(why)) {
        const Error error = Fail(Error::AccessDenied, why);
        Discard();
        return error;
    }
    if (io.Rename(tempPath_.c_str(), hostPath_.c_str()) != 0) {
        const Error error = FailErrno(true);
        Discard();
        return error;
    }
    tempPath_.clear();
    Reset();
    SyncDirectory(ParentOf(hostPath_));
    return Error::None;
}

}  // namespace dos
