#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/error.h"
#include "platform/dos/file_system.h"

// A lock file beside a shared file: it tells every other program who works on that file.
//
// The lock is written whole under a name of its own and then linked to the lock's name, which
// either succeeds for one taker or fails for all others, on local disks and on NFS alike. Where
// the file system has no links (SMB, FAT) an exclusive create makes it instead. A lock left by
// a process that no longer runs on this host is taken over. The lock binds only programs that
// look for it. Its text is read only as far as a lock's few lines go.

namespace dos {

// Who holds a lock, as its file says.
struct LockHolder {
    std::string User;
    std::string Host;
    long Process = 0;
    time_t Since = 0;
    bool Known = false;  // false: the lock file could not be read, or made no sense
};

// This process, as its lock names it.
LockHolder ThisProcess();

// "alice on ws1 (process 4711) since 20/12/26 13:49"; a holder not known says so.
std::string DescribeHolder(const LockHolder& holder);

// The text of a lock file, and the holder a text names (Known false when it names none).
std::string LockText(const LockHolder& holder);
LockHolder ParseLockText(std::string_view text);

enum class LockOutcome { Taken, Held, Failed };

// How a short lock (one held for the moments of a save) is waited for.
struct LockWait {
    // How long a lock whose holder may still run is waited for before Held is answered.
    std::chrono::milliseconds Limit{0};
    // Once the wait has lasted this long, tell is called with the holder, once.
    std::chrono::milliseconds TellAfter{1000};
    std::function<void(const LockHolder&)> Tell;
    // A lock older than this many seconds is stale whoever holds it, on any host: nothing
    // holds a short lock that long. 0: only a holder seen to have ended makes it stale.
    time_t StaleAfter = 0;
};

class FileLock {
  public:
    // Lifetime: fs, and io when given, must outlive the lock. The lock's host calls are io's,
    // else the file system's.
    explicit FileLock(FileSystem& fs = FileSystem::Instance(), HostIo* io = nullptr) noexcept
        : fs_(&fs), io_(io) {}
    // Releases the lock if it is held.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Tries to take the lock file at dosPath. Held: holder tells who has it. Failed: no lock
    // could be made, Reason() says why.
    [[nodiscard]] LockOutcome Acquire(std::string_view dosPath, LockHolder& holder);
    // The same, waiting while the lock is held, as wait says.
    [[nodiscard]] LockOutcome AcquireWaiting(std::string_view dosPath, LockHolder& holder, const LockWait& wait);
    // After Acquire answered Held by someone unknown (a lock file that cannot be read as a lock:
    // damaged, or made by another program): takes the lock over, if its file is still the one
    // that could not be read. Held (holder tells who) when a real lock has come in its place.
    [[nodiscard]] LockOutcome TakeOverUnreadable(LockHolder& holder);
    // Removes the lock file, if it is still the one this lock made.
    void Release() noexcept;

    bool IsHeld() const noexcept { return held_; }
    const std::string& Reason() const noexcept { return reason_; }

  private:
    enum class Made { Made, Exists, Failed };
    // Forgets any earlier lock and finds where this one goes; false (with the reason) when the
    // path cannot be reached.
    [[nodiscard]] bool Start(std::string_view dosPath);
    [[nodiscard]] LockOutcome Try(LockHolder& holder, time_t staleAfter);
    [[nodiscard]] Made MakeByLink();
    [[nodiscard]] Made MakeExclusive();
    [[nodiscard]] bool ReadLock(const std::string& path, std::string& text, struct stat& st);
    bool IsStale(const LockHolder& holder, const struct stat& st, time_t staleAfter) const;
    void TakeOver(const std::string& staleText);

    HostIo& Io() const noexcept { return io_ != nullptr ? *io_ : fs_->Io(); }

    FileSystem* fs_;  // lifetime: outlives the lock (see the constructor)
    HostIo* io_;      // lifetime: outlives the lock; null for the file system's
    std::string lockPath_;
    std::string text_;
    std::string reason_;
    std::string unreadText_;  // what the lock file held when Acquire could not read it as a lock
    bool unreadable_ = false;
    bool held_ = false;
};

}  // namespace dos
