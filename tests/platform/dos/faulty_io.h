#pragma once

#include <array>
#include <cerrno>

#include "platform/dos/host_io.h"

// Host calls that fail at a chosen step, the nth time that step is taken, and count every call:
// a test can run once cleanly, then fail each call in turn.
class FaultyIo : public dos::HostIo {
  public:
    enum class Step { None, Open, Read, Write, Fsync, Close, Rename, Unlink, Access, kCount };

    // The nth call of step (counted from now) and the times - 1 after it fail with err;
    // Step::None fails nothing.
    void FailAt(Step step, int err, int nth = 1, int times = 1) {
        step_ = step;
        errno_ = err;
        countdown_ = nth;
        times_ = times;
    }
    int Calls(Step step) const { return calls_[static_cast<size_t>(step)]; }
    void ClearCounts() { calls_ = {}; }

    int Open(const char* path, int flags, mode_t mode) noexcept override {
        return Hit(Step::Open) ? -1 : HostIo::Open(path, flags, mode);
    }
    ssize_t Read(int fd, void* buffer, size_t size) noexcept override {
        return Hit(Step::Read) ? -1 : HostIo::Read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* buffer, size_t size) noexcept override {
        return Hit(Step::Write) ? -1 : HostIo::Write(fd, buffer, size);
    }
    int Fsync(int fd) noexcept override { return Hit(Step::Fsync) ? -1 : HostIo::Fsync(fd); }
    int Close(int fd) noexcept override {
        // A failed close still releases the descriptor, as on Linux.
        if (Hit(Step::Close)) {
            HostIo::Close(fd);
            errno = errno_;
            return -1;
        }
        return HostIo::Close(fd);
    }
    int Rename(const char* from, const char* to) noexcept override {
        return Hit(Step::Rename) ? -1 : HostIo::Rename(from, to);
    }
    int Unlink(const char* path) noexcept override {
        return Hit(Step::Unlink) ? -1 : HostIo::Unlink(path);
    }
    int Access(const char* path, int mode) noexcept override {
        return Hit(Step::Access) ? -1 : HostIo::Access(path, mode);
    }

  private:
    bool Hit(Step step) noexcept {
        ++calls_[static_cast<size_t>(step)];
        if (step != step_ || countdown_ <= 0)
            return false;
        if (countdown_ > 1) {
            --countdown_;
            return false;
        }
        if (--times_ <= 0)
            countdown_ = 0;
        errno = errno_;
        return true;
    }

    Step step_ = Step::None;
    int errno_ = 0;
    int countdown_ = 0;
    int times_ = 0;
    std::array<int, static_cast<size_t>(Step::kCount)> calls_{};
};
