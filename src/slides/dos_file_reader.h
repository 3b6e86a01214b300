#pragma once

#include <cstddef>
#include <optional>
#include <string>

// A slide file reader over the DOS services: the file named by a DOS path, opened for reading
// only, at most maxBytes of it from its start; nothing when it cannot be opened or read.
std::optional<std::string> ReadDosFile(const std::string& dosPath, size_t maxBytes);
