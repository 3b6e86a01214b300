#include "storage/save_lock.h"

#include <memory>

#include "platform/dos/file_lock.h"
#include "platform/dos/file_system.h"
#include "platform/dos/host_io.h"

namespace {

// Several VESK leaving at once save one after another, each in well under a second for the
// largest catalogue; a wait this long means the other save is stuck.
std::chrono::milliseconds waitLimit{30'000};
std::chrono::milliseconds tellAfter{1'000};
// No save holds its lock for minutes: one that old was left by a host that went down.
constexpr time_t kStaleAfterSeconds = 120;

TSaveWaitNotifier& Notifier() {
    static TSaveWaitNotifier notifier;
    return notifier;
}

}  // namespace

void SetSaveWaitNotifier(TSaveWaitNotifier notifier) {
    Notifier() = std::move(notifier);
}

void SetSaveLockWait(std::chrono::milliseconds limit, std::chrono::milliseconds tell) {
    waitLimit = limit;
    tellAfter = tell;
}

// The lock's few host calls go straight to the system: the file system's own are those of the
// files a save reads and writes.
TSaveLock::TSaveLock(const std::string& fileName)
    : lock_(std::make_unique<dos::FileLock>(dos::FileSystem::Instance(), &dos::SystemHostIo())) {
    bool told = false;
    dos::LockWait wait;
    wait.Limit = waitLimit;
    wait.TellAfter = tellAfter;
    wait.StaleAfter = kStaleAfterSeconds;
    wait.Tell = [&](const dos::LockHolder& holder) {
        if (!Notifier())
            return;
        told = true;
        Notifier()("Waiting for " + dos::DescribeHolder(holder) + ", who is saving " + fileName +
                   "...");
    };
    dos::LockHolder holder;
    const dos::LockOutcome outcome = lock_->AcquireWaiting(fileName + SaveLockEnding, holder, wait);
    if (told && Notifier())
        Notifier()({});
    if (outcome == dos::LockOutcome::Held) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waitLimit).count();
        failure_ = fileName + " is being saved by " + dos::DescribeHolder(holder) +
                   ", and that save has not ended after " + std::to_string(seconds) +
                   " seconds: this one is not made now, the file is unchanged.";
    }
}

TSaveLock::~TSaveLock() = default;
