#pragma once

#include <string>

// Writes bytes as the file path through a temporary beside it, so that a failed write leaves
// no half file; false (errno set) when it failed.
[[nodiscard]] bool WriteWhole(const std::string& path, const std::string& bytes);
