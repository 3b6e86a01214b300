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
                                         dos::File::ReplaceCheck check = {});

// Copies a file byte for byte into a new file (created safely); false when it failed.
[[nodiscard]] bool CopyDosFile(std::string_view from, std::string_view to, std::string& reason);

// Whether a file of that DOS name exists.
bool DosFileExists(std::string_view dosPath);

// A name beside the file that no file has yet: NAME.damaged, then NAME.damaged1, ...
std::string DamagedCopyName(const std::string& fileName);
// The same with another ending: NAME.new, NAME.new1, ...
std::string FreeCopyName(const std::string& fileName, std::string_view ending);

// Whether an open failed because the file is not there (rather than there but unreadable).
bool IsMissingFile(dos::Error error) noexcept;
