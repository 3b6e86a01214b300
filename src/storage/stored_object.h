#pragma once

#include <string>

#include "platform/dos/file.h"
#include "platform/tv/objstream.h"

// A file whose whole content is one stored object (the catalogue, the settings).

// A save writes the one object and nothing after it; anything else read is damage.
[[nodiscard]] bool ReadWhole(TBufStream& stream);

// Writes the object as the file's one stored object, created safely; the message for the user
// when that failed ("NAME could not be written (why). consequence"), else empty.
[[nodiscard]] std::string WriteStoredObject(const char* fileName, const TStreamable& object,
                              const char* consequence, dos::File::ReplaceCheck check = {},
                              const dos::CreateOptions& options = {});
// The same at a host path (a copy kept where no drive need show it); the reason when it failed,
// else empty.
[[nodiscard]] std::string WriteStoredObjectToHost(const std::string& hostPath, const TStreamable& object,
                                    const dos::CreateOptions& options);

// Keeps a copy of a damaged file; the sentence that says where, for the message. kept tells
// whether the copy was made.
[[nodiscard]] std::string KeepDamagedAside(const std::string& fileName, bool& kept);

// A file that was there at start but could not be read is copied aside before it may be
// replaced. Empty when the file may now be replaced (it was read, or its bytes are kept); else
// the message that says why it is not replaced.
[[nodiscard]] std::string KeepUnreadAside(const char* fileName, bool& unread);
