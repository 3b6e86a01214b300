#pragma once

#include <filesystem>
#include <string_view>

// A file of the repository's test data (tests/data), whose folder the build names.
inline std::filesystem::path TestData(std::string_view relative) {
    return std::filesystem::path(VESK_TEST_DATA) / relative;
}
