#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/host_io.h"

// Host calls that fail on demand; the tests may run as root, where permission bits bind nobody.
class FailingHostIo : public dos::HostIo {
  public:
    std::string ReadOnlyName;    // a file with this name may not be written
    std::string UnreadableName;  // a file with this name cannot be opened at all
    bool DiskFull = false;       // every write fails

    int Open(const char* path, int flags, mode_t mode) noexcept override {
        if (EndsWith(path, UnreadableName))
            return Fail(EACCES);
        if ((flags & O_ACCMODE) != O_RDONLY && EndsWith(path, ReadOnlyName))
            return Fail(EACCES);
        return HostIo::Open(path, flags, mode);
    }
    int Access(const char* path, int mode) noexcept override {
        if ((mode & W_OK) && EndsWith(path, ReadOnlyName))
            return Fail(EACCES);
        return HostIo::Access(path, mode);
    }
    ssize_t Write(int fd, const void* buffer, size_t size) noexcept override {
        if (DiskFull)
            return Fail(ENOSPC);
        return HostIo::Write(fd, buffer, size);
    }

  private:
    static int Fail(int error) noexcept {
        errno = error;
        return -1;
    }
    static bool EndsWith(const std::string& path, const std::string& name) noexcept {
        return !name.empty() && path.size() >= name.size() &&
               path.compare(path.size() - name.size(), name.size(), name) == 0;
    }
};
