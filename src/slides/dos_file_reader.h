#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos/byte_source.h"

// A slide file reader over the DOS services: the file named by a DOS path, opened for reading
// only, at most maxBytes of it from its start; nothing when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> ReadDosFile(const std::string& dosPath, size_t maxBytes);

// The drawing a DOS path names, opened read-only for the preview reader; nullptr when it cannot
// be opened.
std::unique_ptr<dos::ByteSource> OpenDosSource(const std::string& dosPath);
