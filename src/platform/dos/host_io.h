#pragma once

#include <sys/types.h>

// The host calls through which files are written, behind one small interface so that tests can
// make any step fail. Each call answers like its POSIX namesake: -1 and errno on failure.

namespace dos {

class HostIo {
  public:
    virtual ~HostIo() = default;
    virtual int Open(const char* path, int flags, mode_t mode) noexcept;
    virtual ssize_t Read(int fd, void* buffer, size_t size) noexcept;
    virtual ssize_t Write(int fd, const void* buffer, size_t size) noexcept;
    virtual int Fsync(int fd) noexcept;
    virtual int Close(int fd) noexcept;
    virtual int Rename(const char* from, const char* to) noexcept;
    virtual int Unlink(const char* path) noexcept;
    // A second name for a file; fails with EEXIST when the name is taken.
    virtual int Link(const char* from, const char* to) noexcept;
    // Effective permission, as faccessat(AT_EACCESS) answers it.
    virtual int Access(const char* path, int mode) noexcept;
};

// The real host calls; lives for the whole run.
HostIo& SystemHostIo() noexcept;

// Whether a failed Link means the file system makes no second names (SMB, FAT), rather than
// that the name is taken or the place refused.
bool LinksUnsupported(int err) noexcept;

}  // namespace dos
