/*
 * Keeps a lock as a small text file that names its holder, so that cooperating processes can
 * exclude each other. Start fixes the path and this process's text, and Try then makes the file or
 * reads the one in its way, judges whether it is stale, and if so moves it aside and tries again.
 * The text is also the proof of ownership: Release and TakeOver compare it before they delete a
 * lock for good. unreadable_ and unreadText_ carry what Try could not understand over to
 * TakeOverUnreadable.
 */
#include "platform/dos/file_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <thread>

#include "platform/dos/process_identity.h"
#include "platform/dos/temporary_names.h"

#include "platform/dos/host_path.h"

namespace dos {
namespace {

// Bounds the rounds in which a lock vanishes or is taken over while others compete; after the last
// one Try answers Held.
constexpr int kAttempts = 4;
// A lock's five lines hold at most about 210 bytes (two fields of 64 characters, two numbers);
// anything longer is no lock of ours, and is read no further.
constexpr size_t kMaxLockBytes = 512;
constexpr size_t kMaxField = 64;
// A lock made by an exclusive create is empty until it is written, which takes moments; one
// that still makes no sense after this long was left by a writer that died.
constexpr time_t kUnreadableGraceSeconds = 60;
// Between two looks at a short lock that is held.
constexpr std::chrono::milliseconds kWaitStep{20};

// Cuts a field to 64 bytes and replaces control characters, so that a newline in a name cannot end
// its line early. The cast keeps bytes above 127, as in UTF-8 names, from counting as negative and
// being replaced.
std::string Clean(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, kMaxField))
        out += static_cast<unsigned char>(c) < ' ' ? '?' : c;
    return out;
}

std::string HostName() {
    return Clean(ThisHostName());
}

std::string UserName() {
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0')
        return Clean(user);
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr)
        return Clean(entry->pw_name);
    return "uid " + std::to_string(geteuid());
}

// Repeats interrupted and partial writes. On false, errno is the caller's clue to the cause.
bool WriteAll(HostIo& io, int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = io.Write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Returns the rest of the first line that starts with the key and a space: "process" finds "4711"
// in "process 4711". The space keeps "user" from matching "username x". A missing key and an empty
// value both give an empty view; the result points into text.
std::string_view ValueOf(std::string_view text, std::string_view key) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ' ')
            return line.substr(key.size() + 1);
        pos = end + 1;
    }
    return {};
}

// The whole text must be one positive number that fits: "4711" passes, while "4711x", "0", "-3"
// and an empty text fail.
template <typename Number>
bool ReadNumberField(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

LockHolder ThisProcess() {
    LockHolder holder;
    holder.User = UserName();
    holder.Host = HostName();
    holder.Process = static_cast<long>(getpid());
    holder.Since = std::time(nullptr);
    holder.Known = true;
    return holder;
}

std::string DescribeHolder(const LockHolder& holder) {
    if (!holder.Known)
        return "someone unknown (the lock cannot be read)";
    // The question mark stays if the time cannot be converted.
    char since[32] = "?";
    tm local{};
    if (localtime_r(&holder.Since, &local) != nullptr)
        std::strftime(since, sizeof since, "%d/%m/%y %H:%M", &local);
    return holder.User + " on " + holder.Host + " (process " + std::to_string(holder.Process) +
           ") since " + since;
}

// ParseLockText looks for these same keys and first line, so the two must change together.
std::string LockText(const LockHolder& holder) {
    return "VESK lock\nuser " + holder.User + "\nhost " + holder.Host + "\nprocess " +
           std::to_string(holder.Process) + "\nsince " +
           std::to_string(static_cast<long long>(holder.Since)) + "\n";
}

LockHolder ParseLockText(std::string_view text) {
    LockHolder holder;
    holder.User = Clean(ValueOf(text, "user"));
    holder.Host = Clean(ValueOf(text, "host"));
    long long since = 0;
    // Known needs all five parts. The tests stop at the first failure, so an unknown holder may
    // have some fields filled and Since still 0.
    holder.Known = text.substr(0, 9) == "VESK lock" && !holder.User.empty() &&
                   !holder.Host.empty() &&
                   ReadNumberField(ValueOf(text, "process"), holder.Process) &&
                   ReadNumberField(ValueOf(text, "since"), since);
    holder.Since = static_cast<time_t>(since);
    return holder;
}

FileLock::~FileLock() {
    Release();
}

bool FileLock::Start(std::string_view dosPath) {
    Release();
    reason_.clear();
    unreadable_ = false;
    unreadText_.clear();
    FileSystem::Resolved resolved;
    if (const Error error = fs_->Resolve(dosPath, FileSystem::Want::Parent, resolved);
        error != Error::None) {
        reason_ = std::string(ErrorText(error));
        return false;
    }
    lockPath_ = resolved.host;
    // The text is made once here, so after a long wait the recorded time is when the waiting
    // began, not when the lock was taken.
    text_ = LockText(ThisProcess());
    return true;
}

LockOutcome FileLock::Try(LockHolder& holder, time_t staleAfter) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Making the lock comes first and looking second; a look beforehand would prove nothing,
        // as another process could step in between.
        const Made made = MakeByLink();
        if (made == Made::Made) {
            held_ = true;
            return LockOutcome::Taken;
        }
        if (made == Made::Failed)
            return LockOutcome::Failed;
        std::string text;
        struct stat st {};
        if (!ReadLock(lockPath_, text, st)) {
            if (errno == ENOENT)
                continue;  // its holder has just let it go
            holder = LockHolder();
            // Something is there but could not be read. The empty text marks that for
            // TakeOverUnreadable.
            unreadable_ = true;
            unreadText_.clear();
            return LockOutcome::Held;
        }
        holder = ParseLockText(text);
        if (!IsStale(holder, st, staleAfter)) {
            unreadable_ = !holder.Known;
            unreadText_ = text;
            return LockOutcome::Held;
        }
        // Moving the stale lock away does not grant the new one. The next round competes for it
        // like anyone else.
        TakeOver(text);
    }
    return LockOutcome::Held;
}

LockOutcome FileLock::Acquire(std::string_view dosPath, LockHolder& holder) {
    if (!Start(dosPath))
        return LockOutcome::Failed;
    // Zero switches off the age limit, so a readable lock goes stale only when its process is
    // found to be gone.
    return Try(holder, 0);
}

LockOutcome FileLock::AcquireWaiting(std::string_view dosPath, LockHolder& holder,
                                     const LockWait& wait) {
    if (!Start(dosPath))
        return LockOutcome::Failed;
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
        const LockOutcome outcome = Try(holder, wait.StaleAfter);
        const auto waited = std::chrono::steady_clock::now() - start;
        // Tested after the attempt, so there is always at least one try, even with a limit of
        // zero. A failure ends the wait at once, since only a held lock is worth waiting for.
        if (outcome != LockOutcome::Held || waited >= wait.Limit)
            return outcome;
        if (!told && waited >= wait.TellAfter && wait.Tell) {
            told = true;
            wait.Tell(holder);
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

LockOutcome FileLock::TakeOverUnreadable(LockHolder& holder) {
    if (held_ || lockPath_.empty())
        return held_ ? LockOutcome::Taken : LockOutcome::Failed;
    if (!unreadable_)
        return Try(holder, 0);
    std::string text;
    struct stat st {};
    const bool read = ReadLock(lockPath_, text, st);
    // The same unreadable text as before, an empty one included, means nobody has written to the
    // lock since the caller was told of it.
    if (read && (ParseLockText(text).Known || text != unreadText_))
        return Try(holder, 0);  // someone made a real lock meanwhile
    // If the lock has vanished there is nothing to move, and the Try below can simply make a new
    // one.
    if (read || errno != ENOENT)
        TakeOver(read ? text : std::string());
    unreadable_ = false;
    return Try(holder, 0);
}

void FileLock::Release() noexcept {
    if (!held_)
        return;
    // Cleared first, so a second call, such as the one from the destructor, does nothing.
    held_ = false;
    std::string text;
    struct stat st {};
    // Someone who took a lock this process had seemed to leave keeps it.
    if (ReadLock(lockPath_, text, st) && text == text_)
        Io().Unlink(lockPath_.c_str());
}

// Writes and syncs the text under a private name, then links it to the lock's name. The lock thus
// appears complete or not at all, and link fails if another lock is there.
FileLock::Made FileLock::MakeByLink() {
    HostIo& io = Io();
    const std::string own = TemporaryNameFor(lockPath_);
    const int fd = io.Open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason_ = std::string(ErrorText(ErrorFromErrno(errno, true))) +
                  ": no new file can be made beside the catalogue";
        return Made::Failed;
    }
    const bool written = WriteAll(io, fd, text_) && io.Fsync(fd) == 0;
    const bool closed = io.Close(fd) == 0;
    if (!written || !closed) {
        reason_ = std::string(ErrorText(ErrorFromErrno(errno, true)));
        io.Unlink(own.c_str());
        return Made::Failed;
    }
    const int linked = io.Link(own.c_str(), lockPath_.c_str());
    const int err = errno;
    // NFS may answer a link that was made with an error; the count of names tells the truth.
    struct stat st {};
    // Two names on the private file mean that the link exists: its own name and the lock's.
    const bool made = linked == 0 || (::stat(own.c_str(), &st) == 0 && st.st_nlink == 2);
    // Only the private name goes; a lock that was made lives on under its other name.
    io.Unlink(own.c_str());
    if (made)
        return Made::Made;
    if (err == EEXIST)
        return Made::Exists;
    if (LinksUnsupported(err))
        return MakeExclusive();
    reason_ = std::string(ErrorText(ErrorFromErrno(err, true)));
    return Made::Failed;
}

// For disks without hard links. The lock is visible before its text is, so others may briefly read
// it as empty; the grace period in IsStale keeps them from removing it then.
FileLock::Made FileLock::MakeExclusive() {
    HostIo& io = Io();
    const int fd = io.Open(lockPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return Made::Exists;
        reason_ = std::string(ErrorText(ErrorFromErrno(errno, true)));
        return Made::Failed;
    }
    const bool written = WriteAll(io, fd, text_) && io.Fsync(fd) == 0;
    if (io.Close(fd) != 0 || !written) {
        reason_ = std::string(ErrorText(ErrorFromErrno(errno, true)));
        // A half-written lock would shut others out until the grace period had passed.
        io.Unlink(lockPath_.c_str());
        return Made::Failed;
    }
    return Made::Made;
}

// On false, errno says why, and callers rely on ENOENT to mean that the lock is gone. O_NONBLOCK
// keeps a pipe in the lock's place from hanging the open; the S_ISREG test then refuses it.
bool FileLock::ReadLock(const std::string& path, std::string& text, struct stat& st) {
    HostIo& io = Io();
    // A link in the lock's place is no lock VESK made.
    const int fd = io.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0);
    if (fd < 0)
        return false;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[kMaxLockBytes];
    text.clear();
    while (ok && text.size() < kMaxLockBytes) {
        const ssize_t n = io.Read(fd, buffer, kMaxLockBytes - text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    const int err = errno;
    io.Close(fd);
    // Close may change errno, so the read's own value is put back, with EIO where none was set.
    errno = ok ? 0 : (err != 0 ? err : EIO);
    return ok;
}

bool FileLock::IsStale(const LockHolder& holder, const struct stat& st, time_t staleAfter) const {
    const time_t age = std::time(nullptr) - st.st_mtime;
    // The age limit comes before all else and applies even if the holder still runs: with a limit
    // of 30, an age of 30 seconds is still valid and 31 is stale.
    if (staleAfter > 0 && age > staleAfter)
        return true;
    if (!holder.Known)
        return age > kUnreadableGraceSeconds;
    // HostName cleans and cuts the name just as it was when written, so long names still compare
    // equal.
    if (holder.Host != HostName())
        return false;  // whether that process runs cannot be seen from here
    // This process makes one lock; one in its name was left by an earlier run of the same number.
    if (holder.Process == static_cast<long>(getpid()))
        return true;
    return ProcessEnded(holder.Process, holder.Since);
}

// Moves the stale lock out of the way under a private name, so that of several takers only one
// removes it; a fresh lock moved by mistake is put back.
void FileLock::TakeOver(const std::string& staleText) {
    HostIo& io = Io();
    const std::string aside = TemporaryNameFor(lockPath_);
    // Of several takers only one can move a given file; the others fail here and look again in
    // Try.
    if (io.Rename(lockPath_.c_str(), aside.c_str()) != 0)
        return;
    std::string text;
    struct stat st {};
    // A different text means a new lock was made after the stale one was read. It goes back by
    // link, which cannot overwrite a lock made meanwhile; without links, only if the name looks
    // free.
    if (ReadLock(aside, text, st) && text != staleText &&
        io.Link(aside.c_str(), lockPath_.c_str()) != 0 && LinksUnsupported(errno)) {
        if (::access(lockPath_.c_str(), F_OK) != 0)
            io.Rename(aside.c_str(), lockPath_.c_str());
    }
    // Removes the stale lock, or just the spare name of one linked back. After a rename back,
    // nothing is left under this name.
    io.Unlink(aside.c_str());
}

}  // namespace dos
