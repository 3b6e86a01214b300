#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/error.h"
#include "platform/dos/file.h"
#include "platform/tv/objstream.h"

// A buffered object stream on a file named by its DOS path. Modes: stOpenRead, stOpen (an
// existing file, read and write) and stCreate (written safely: the old file is replaced only
// when Close succeeds).
struct TStreamFile {
    std::unique_ptr<TBufStream> Stream;  // in stInitError when the file could not be opened
    dos::Error Error = dos::Error::None;
    std::string Reason;  // for a message, when something failed

    bool Opened() const noexcept { return Error == dos::Error::None; }
    // Completes the file: for a created one, puts it in place. False (with Error and Reason)
    // when the stream or the file failed.
    [[nodiscard]] bool Close();
};

// A created file asks check, if given, just before it replaces the old one (see dos::File).
[[nodiscard]] TStreamFile OpenStreamFile(std::string_view dosPath, uint16_t mode,
                           dos::File::ReplaceCheck check = {},
                           const dos::CreateOptions& options = {});
// A file to create by its host path, one no drive need show.
[[nodiscard]] TStreamFile CreateHostStreamFile(const std::string& hostPath, const dos::CreateOptions& options);

// The bytes a stored list can take at most: a count can say no more than 32767 records, and
// none is longer than largestRecord. A file that is larger holds no list of that kind.
constexpr int64_t StoredListMaxBytes(int64_t largestRecord) {
    constexpr int64_t kMostRecords = 32767;
    // Type number, count, limit and delta; the end-of-list flag.
    return 2 + 6 + kMostRecords * largestRecord + 1;
}

// Opens a stored file for reading (stOpenRead or stOpen) only when it is no larger than maxBytes;
// a larger one is not read and answers NotEnoughMemory, with its size in the reason.
[[nodiscard]] TStreamFile OpenStoredFile(std::string_view dosPath, uint16_t mode, int64_t maxBytes);

// Copies a file byte for byte into a new file (created safely, and readable by no more people
// than the file it copies); false when it failed.
[[nodiscard]] bool CopyDosFile(std::string_view from, std::string_view to, std::string& reason);

// The permissions a copy of the file may have: the file's own, everything when it is not there.
mode_t ModeOfDosFile(std::string_view dosPath);

// Whether a file of that DOS name exists.
bool DosFileExists(std::string_view dosPath);

// A name beside the file that no file has yet: NAME.damaged, then NAME.damaged1, ...
std::string DamagedCopyName(const std::string& fileName);
// The same with another ending: NAME.new, NAME.new1, ...
std::string FreeCopyName(const std::string& fileName, std::string_view ending);

// Whether an open failed because the file is not there (rather than there but unreadable).
bool IsMissingFile(dos::Error error) noexcept;
