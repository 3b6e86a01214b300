/*
 * Reads and writes files by DOS name, with the printer as a write-only special case. Open works
 * directly on the existing file, while Create and CreateHost meet in CreateAt, which opens a
 * temporary file that Write fills. Close then syncs that file, asks the replace check and lets
 * PutInPlace give it the final name. Failures pass through Fail or FailErrno, which set the reason
 * text, and Discard closes and deletes whatever is unfinished.
 */
#include "platform/dos/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/dos/host_path.h"
#include "platform/dos/names.h"
#include "platform/dos/temporary_names.h"
#include "platform/dos/write_place.h"

namespace dos {
namespace {

// Bounds the search for an unused temporary name in CreateAt; only a name collision uses up
// another attempt.
constexpr int kTempAttempts = 100;

// A write past the process's file size limit (ulimit -f) is then a failed write, told like a
// full disk, where the signal's default would end the program with the changes unsaved.
void IgnoreFileSizeSignal() noexcept {
    // The static initializer runs once however often this is called. The setting holds for the
    // whole process, and an oversized write then fails with EFBIG, which FailErrno explains.
    static const bool ignored = [] {
        signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

// A rename changes the directory, so the directory needs its own fsync for the new name to survive
// a crash. Failures are dropped because the file is already in place when this runs.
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
      newName_(other.newName_),
      reason_(std::move(other.reason_)),
      printer_(std::move(other.printer_)),
      replaceCheck_(std::move(other.replaceCheck_)) {
    // The descriptor and kind were merely copied. Without this the source's destructor would close
    // the same descriptor and, for a created file, try to delete the path it still held.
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
        newName_ = other.newName_;
        reason_ = std::move(other.reason_);
        printer_ = std::move(other.printer_);
        replaceCheck_ = std::move(other.replaceCheck_);
        other.Reset();
    }
    return *this;
}

// Forgets the file without closing or deleting anything, so the caller must have dealt with both.
// hostPath_ and reason_ are kept on purpose: Close still needs the path afterwards, and callers
// read the reason after a failure.
void File::Reset() noexcept {
    kind_ = Kind::None;
    writable_ = false;
    fd_ = -1;
    tempPath_.clear();
    failed_ = Error::None;
    newName_ = false;
    replaceCheck_ = nullptr;
}

void File::Discard() noexcept {
    if (fd_ >= 0)
        fs_->Io().Close(fd_);
    // Does not depend on fd_, since Close may already have closed the descriptor when a later step
    // fails and the temporary file still has to go.
    if (kind_ == Kind::Created && !tempPath_.empty())
        fs_->Io().Unlink(tempPath_.c_str());
    printer_ = PrintPipe();
    Reset();
}

Error File::Fail(Error error, std::string_view detail) {
    // AccessDenied with the detail "it is a directory" gives "access denied: it is a directory".
    reason_ = std::string(ErrorText(error));
    if (!detail.empty())
        reason_ += ": " + std::string(detail);
    return error;
}

Error File::FailErrno(bool writing) {
    // Reads errno itself, so it must be called before any cleanup that could change errno.
    if (errno == EFBIG) {
        reason_ =
            "the file would be larger than this process may write (its file size limit, "
            "ulimit -f)";
        return Error::DiskFull;
    }
    return Fail(ErrorFromErrno(errno, writing));
}

Error File::Open(std::string_view dosPath, OpenMode mode) {
    // Whatever this object held is dropped first, even if the new open then fails; an unfinished
    // created file is lost.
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

Error File::Create(std::string_view dosPath, const CreateOptions& options) {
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
    return CreateAt(resolved.host, options);
}

Error File::CreateHost(const std::string& hostPath, const CreateOptions& options) {
    Discard();
    reason_.clear();
    hostPath_.clear();
    return CreateAt(hostPath, options);
}

Error File::CreateAt(const std::string& hostPath, const CreateOptions& options) {
    IgnoreFileSizeSignal();
    WritePlace place;
    std::string refusal;
    // From here on place.Path is the target, not hostPath: the temporary name is derived from it
    // and the final rename goes to it.
    if (const Error error = FindWritePlace(hostPath, place, refusal); error != Error::None)
        return Fail(error, refusal);
    HostIo& io = fs_->Io();
    if (place.Exists) {
        if (S_ISDIR(place.St.st_mode))
            return Fail(Error::AccessDenied, "it is a directory");
        if (options.NewName)
            return Fail(Error::AccessDenied, "a file of that name is there");
        // Replacing a file by rename needs write permission on the directory only, so a read-only
        // file would be replaced without this test.
        if (io.Access(place.Path.c_str(), W_OK) != 0)
            return Fail(ErrorFromErrno(errno), "the file may not be written");
    }

    int fd = -1;
    std::string temp;
    for (unsigned attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
        temp = TemporaryNameFor(place.Path);
        // O_EXCL makes the open fail on a name that exists, even as a symbolic link, so another
        // file is never truncated or written through. EEXIST leads to a new name; other errors end
        // the loop.
        fd = io.Open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(ErrorFromErrno(errno, true), "no new file can be made in its directory");
    if (place.Exists) {
        // The new file takes the place of the old one, so it keeps its permissions and owner.
        fchmod(fd, place.St.st_mode & 07777 & options.ModeAtMost);
        // Ordinarily only root may give a file to another user, so other users skip this.
        if (geteuid() == 0 && fchown(fd, place.St.st_uid, place.St.st_gid) != 0) {
            // the owner stays root; the file is still written
        }
    } else if (struct stat made{}; options.ModeAtMost != 07777 && fstat(fd, &made) == 0) {
        // The mode already has the umask applied and is only narrowed here: 0644 with a limit of
        // 0600 becomes 0600.
        fchmod(fd, made.st_mode & 07777 & options.ModeAtMost);
    }
    // The members are set only now, so every failure above leaves the object closed with no
    // temporary file to remember.
    fd_ = fd;
    tempPath_ = std::move(temp);
    hostPath_ = std::move(place.Path);
    kind_ = Kind::Created;
    writable_ = true;
    newName_ = options.NewName;
    return Error::None;
}

Error File::Read(void* buffer, size_t size, size_t& got) {
    got = 0;
    if (printer_.IsOpen())
        return Fail(Error::AccessDenied, "the printer can only be written to");
    if (fd_ < 0)
        return Fail(Error::InvalidHandle);
    ssize_t n;
    // A read interrupted by a signal is repeated. A short count is passed on as it is, so a caller
    // that needs a full buffer must loop.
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
    // After one failed write the new file may have a gap, so later writes repeat the first error,
    // and Close refuses to put the file in place.
    if (failed_ != Error::None)
        return failed_;
    const auto* bytes = static_cast<const char*>(buffer);
    // The host may take only part of the bytes: if 4096 of 10000 are accepted, the next round
    // offers the remaining 5904.
    while (size > 0) {
        const ssize_t n = fs_->Io().Write(fd_, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes accepted counts as a full disk; going round again could loop forever.
        if (n <= 0) {
            const Error error = n < 0 ? FailErrno(true) : Fail(Error::DiskFull);
            if (kind_ == Kind::Created)
                failed_ = error;
            return error;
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
    // lseek accepts a position past the end, so that is no error here; a negative one is refused
    // before the call.
    if (position < 0 || lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
        return Fail(Error::GeneralFailure, "seek outside the file");
    return Error::None;
}

mode_t File::Mode() const noexcept {
    struct stat st {};
    return fd_ >= 0 && fstat(fd_, &st) == 0 ? st.st_mode & 07777 : 0;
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
    // A file that never opened keeps the reason it did not: that is the failure to tell.
    if (fd_ < 0)
        return reason_.empty() ? Fail(Error::InvalidHandle) : Error::InvalidHandle;
    HostIo& io = fs_->Io();
    if (kind_ == Kind::Existing) {
        // Reset clears writable_, and FailErrno needs the errno of the close, so both are saved
        // across it.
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
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // incomplete contents with the old file gone.
    if (io.Fsync(fd_) != 0) {
        const Error error = FailErrno(true);
        Discard();
        return error;
    }
    // The member is cleared before the close, so that Discard cannot close the same number a
    // second time after a failure.
    const int fd = fd_;
    fd_ = -1;
    if (io.Close(fd) != 0) {
        const Error error = FailErrno(true);
        Discard();
        return error;
    }
    // Asked after the slow steps, so little time passes between the answer and the rename. With no
    // check set, the file goes ahead.
    if (std::string why; replaceCheck_ && !replaceCheck_(why)) {
        const Error error = Fail(Error::AccessDenied, why);
        Discard();
        return error;
    }
    if (const Error error = PutInPlace(); error != Error::None) {
        Discard();
        return error;
    }
    tempPath_.clear();
    Reset();
    SyncDirectory(ParentOf(hostPath_));
    return Error::None;
}

// The new file takes its name: over the old file, or for a new name only while it is free
// (a second name made and the private one taken off, which fails where the name is taken).
Error File::PutInPlace() {
    HostIo& io = fs_->Io();
    if (newName_) {
        // link fails if the name exists, in one step, whereas rename would silently replace that
        // file.
        if (io.Link(tempPath_.c_str(), hostPath_.c_str()) == 0) {
            io.Unlink(tempPath_.c_str());
            return Error::None;
        }
        if (errno == EEXIST)
            return Fail(Error::AccessDenied, "a file of that name was made meanwhile");
        if (!LinksUnsupported(errno))
            return FailErrno(true);
        // Without hard links the name is looked up first. lstat also counts a dangling symbolic
        // link as taken.
        struct stat st {};
        if (lstat(hostPath_.c_str(), &st) == 0)
            return Fail(Error::AccessDenied, "a file of that name was made meanwhile");
    }
    // Rename swaps the name in one step, so other programs see either the old file or the complete
    // new one.
    return io.Rename(tempPath_.c_str(), hostPath_.c_str()) == 0 ? Error::None : FailErrno(true);
}

}  // namespace dos
