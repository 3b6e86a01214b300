#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/error.h"
#include "platform/dos/file_system.h"
#include "platform/dos/print_pipe.h"

// A file opened by its DOS name, for the object streams and the text files.
//
// Open reaches an existing file, read-only or for reading and writing in place. Create writes
// safely: the bytes go to a new hidden file in the same directory, and Close flushes,
// syncs and renames it over the old file only when every step succeeded; any failure leaves the
// old file whole. A file or directory the user may not write is never replaced, nor is a file
// reached through another user's symbolic link (write_place.h); the user's own link stays and
// its target is replaced. A created file that is destroyed without Close is thrown away. "prn" and
// "lpt1" name the printer device: what is written goes to the print command (print_pipe.h) and its
// outcome comes back from Close. Every call answers an Error; Reason() says more about the last
// failure, for a message.

namespace dos {

enum class OpenMode { Read, ReadWrite };

struct CreateOptions {
    // The permissions the file may have at most: a copy of another file is never readable by
    // more people than that file.
    mode_t ModeAtMost = 07777;
    // The name must still be free when the file is put in place: no file is ever replaced, so
    // that two writers that picked the same free name do not overwrite each other.
    bool NewName = false;
};

class File {
  public:
    // Lifetime: fs must outlive the file.
    explicit File(FileSystem& fs = FileSystem::Instance()) noexcept : fs_(&fs) {}
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    [[nodiscard]] Error Open(std::string_view dosPath, OpenMode mode);
    [[nodiscard]] Error Create(std::string_view dosPath, const CreateOptions& options = {});
    // The same for a host path, a file no drive need show (a copy kept in the home directory).
    [[nodiscard]] Error CreateHost(const std::string& hostPath, const CreateOptions& options = {});

    // Reads up to size bytes; got is 0 at the end of the file.
    [[nodiscard]] Error Read(void* buffer, size_t size, size_t& got);
    // Writes all of size bytes or fails.
    [[nodiscard]] Error Write(const void* buffer, size_t size);
    [[nodiscard]] Error Seek(int64_t position);
    [[nodiscard]] Error Size(int64_t& size) const;
    // The permission bits of the open file; 0 when none is open.
    mode_t Mode() const noexcept;

    // Releases the file. A created file is flushed, synced and renamed over the old one here,
    // and kept only if all of that succeeded; the printer device waits for its command. A file
    // that is not open answers InvalidHandle, and Reason() still tells why it did not open.
    [[nodiscard]] Error Close();

    // For a created file: asked just before it takes the old file's place, which it does only
    // if the answer is true; false fails the Close with AccessDenied and the reason given.
    using ReplaceCheck = std::function<bool(std::string& reason)>;
    void SetReplaceCheck(ReplaceCheck check) { replaceCheck_ = std::move(check); }

    bool IsOpen() const noexcept { return fd_ >= 0 || printer_.IsOpen(); }
    bool IsDevice() const noexcept { return printer_.IsOpen(); }
    const std::string& Reason() const noexcept { return reason_; }
    // The host path of the file as named (its final place for a created file).
    const std::string& HostPath() const noexcept { return hostPath_; }

  private:
    enum class Kind { None, Existing, Created };

    [[nodiscard]] Error CreateAt(const std::string& hostPath, const CreateOptions& options);
    [[nodiscard]] Error PutInPlace();
    [[nodiscard]] Error Fail(Error error, std::string_view detail = {});
    [[nodiscard]] Error FailErrno(bool writing);
    void Discard() noexcept;
    void Reset() noexcept;

    FileSystem* fs_;  // lifetime: outlives the file (see the constructor)
    Kind kind_ = Kind::None;
    bool writable_ = false;
    int fd_ = -1;
    std::string hostPath_;
    std::string tempPath_;        // the new file of a Create until it is renamed
    Error failed_ = Error::None;  // the first write failure of a created file
    bool newName_ = false;        // a created file that may replace nothing
    std::string reason_;
    PrintPipe printer_;
    ReplaceCheck replaceCheck_;
};

}  // namespace dos
