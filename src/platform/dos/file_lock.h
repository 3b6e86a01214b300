#pragma once

#include <ctime>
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
// look for it.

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

class FileLock {
  public:
    // Lifetime: fs must outlive the lock.
    explicit FileLock(FileSystem& fs = FileSystem::Instance()) noexcept : fs_(&fs) {}
    // Releases the lock if it is held.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Tries to take the lock file at dosPath. Held: holder tells who has it. Failed: no lock
    // could be made, Reason() says why.
    [[nodiscard]] LockOutcome Acquire(std::string_view dosPath, LockHolder& holder);
    // Removes the lock file, if it is still the one this lock made.
    void Release() noexcept;

    bool IsHeld() const noexcept { return held_; }
    const std::string& Reason() const noexcept { return reason_; }

  private:
    enum class Made { Made, Exists, Failed };
    [[nodiscard]] Made MakeByLink();
    [[nodiscard]] Made MakeExclusive();
    [[nodiscard]] bool ReadLock(const std::string& path, std::string& text, struct stat& st);
    bool IsStale(const LockHolder& holder, const struct stat& st) const;
    void TakeOver(const std::string& staleText);

    FileSystem* fs_;  // lifetime: outlives the lock (see the constructor)
    std::string lockPath_;
    std::string text_;
    std::string reason_;
    bool held_ = false;
};

}  // namespace dos
