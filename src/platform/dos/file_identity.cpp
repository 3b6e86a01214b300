/*
 * Takes a snapshot of a file's identity and tells whether two snapshots show the same unchanged
 * file. IdentifyFile resolves the DOS path, opens the host file and fills the record from one
 * stat, reading the content only when the times alone may not be enough. SameFile then compares
 * two such records without touching the disk.
 */
#include "platform/dos/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos {
namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

bool SameTime(const timespec& a, const timespec& b) noexcept {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool HasWholeSecondsOnly(const struct stat& st) noexcept {
    return st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
}

// 64-bit FNV-1a over the bytes from the descriptor's position to the end; an empty file gives
// kFnvOffset. After a failed read sum holds a partial value, so HasChecksum is set only on None.
Error Checksum(int fd, uint64_t& sum) {
    sum = kFnvOffset;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ErrorFromErrno(errno);
        if (n == 0)
            return Error::None;
        for (ssize_t i = 0; i < n; ++i)
            sum = (sum ^ static_cast<unsigned char>(buffer[i])) * kFnvPrime;
    }
}

}  // namespace

Error IdentifyFile(std::string_view dosPath, FileIdentity& identity, FileSystem& fs) {
    identity = FileIdentity();
    FileSystem::Resolved resolved;
    const Error error = fs.Resolve(dosPath, FileSystem::Want::Parent, resolved);
    if (error != Error::None)
        return error;
    if (!resolved.exists)
        return Error::None;
    // Only looking: the host calls of the reads and writes it stands beside are left as they are.
    // A pipe or device in the file's place must not hang the look.
    const int fd = ::open(resolved.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0) {
        // A file that may not be opened for reading can still be identified by its metadata, then
        // without a checksum.
        if (::stat(resolved.host.c_str(), &st) != 0)
            return ErrorFromErrno(errno);
    } else if (fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return ErrorFromErrno(err);
    }
    identity.Exists = true;
    identity.Device = st.st_dev;
    identity.Inode = st.st_ino;
    identity.Size = st.st_size;
    identity.Modified = st.st_mtim;
    identity.Changed = st.st_ctim;
    Error result = Error::None;
    if (fd >= 0 && S_ISREG(st.st_mode) && HasWholeSecondsOnly(st)) {
        result = Checksum(fd, identity.Checksum);
        identity.HasChecksum = result == Error::None;
    }
    if (fd >= 0)
        ::close(fd);
    return result;
}

bool SameFile(const FileIdentity& seen, const FileIdentity& now) noexcept {
    if (seen.Exists != now.Exists)
        return false;
    if (!seen.Exists)
        return true;
    if (seen.Device != now.Device || seen.Inode != now.Inode || seen.Size != now.Size ||
        !SameTime(seen.Modified, now.Modified) || !SameTime(seen.Changed, now.Changed))
        return false;
    // The checksum counts only when both snapshots have one; otherwise the equal metadata decides.
    return !seen.HasChecksum || !now.HasChecksum || seen.Checksum == now.Checksum;
}

}  // namespace dos
