#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// While one VESK saves a shared file (the catalogue, the settings, the printer definitions) it
// checks the file, puts in what others saved since it was read, writes the new file and renames
// it into place. The save lock, "NAME.saving" beside the file, makes those steps one that no
// other VESK enters: made as the catalogue's lock file is (dos::FileLock), held for moments,
// stale once its holder has ended (or after longer than any save takes), and waited for with a
// bound.

inline constexpr const char* SaveLockEnding = ".saving";

// Told when a save has waited a while for another one ("Waiting for ..."), and with an empty
// text when that wait is over. Set by the application; none: nobody is told.
using TSaveWaitNotifier = std::function<void(const std::string& text)>;
void SetSaveWaitNotifier(TSaveWaitNotifier notifier);

// How long a save waits for another, and after how long the user is told; for tests.
void SetSaveLockWait(std::chrono::milliseconds limit, std::chrono::milliseconds tellAfter);

namespace dos {
class FileLock;
}

class TSaveLock {
  public:
    // Takes the save lock of the file of that DOS name, waiting while another save holds it.
    explicit TSaveLock(const std::string& fileName);
    ~TSaveLock();
    TSaveLock(const TSaveLock&) = delete;
    TSaveLock& operator=(const TSaveLock&) = delete;

    // Empty when this save may go on: it holds the lock, or no lock could be made there (the
    // save itself then fails, or goes on alone where only the lock could not be made). Else the
    // message that says which save has held it too long, and that this one was not made.
    const std::string& Failure() const noexcept { return failure_; }

  private:
    std::unique_ptr<dos::FileLock> lock_;
    std::string failure_;
};
