/*
 * Passes each HostIo call straight to its POSIX counterpart and leaves errno as the system set it.
 * Interrupted calls and short reads or writes are not retried here, so callers meet them.
 * SystemHostIo hands out one shared instance, which holds no state.
 */
#include "platform/dos/host_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

int HostIo::Open(const char* path, int flags, mode_t mode) noexcept {
    return ::open(path, flags, mode);
}

ssize_t HostIo::Read(int fd, void* buffer, size_t size) noexcept {
    return ::read(fd, buffer, size);
}

ssize_t HostIo::Write(int fd, const void* buffer, size_t size) noexcept {
    return ::write(fd, buffer, size);
}

int HostIo::Fsync(int fd) noexcept {
    return ::fsync(fd);
}

int HostIo::Close(int fd) noexcept {
    return ::close(fd);
}

int HostIo::Rename(const char* from, const char* to) noexcept {
    return ::rename(from, to);
}

int HostIo::Unlink(const char* path) noexcept {
    return ::unlink(path);
}

int HostIo::Link(const char* from, const char* to) noexcept {
    return ::link(from, to);
}

int HostIo::Access(const char* path, int mode) noexcept {
    // Plain access() would judge by the real user id; with AT_EACCESS the effective one counts, as
    // it does for open.
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

bool LinksUnsupported(int err) noexcept {
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS || err == EXDEV ||
           err == EMLINK;
}

HostIo& SystemHostIo() noexcept {
    static HostIo io;
    return io;
}

}  // namespace dos
