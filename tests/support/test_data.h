#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

// A file of the repository's test data (tests/data), whose folder the build names.
inline std::filesystem::path TestData(std::string_view relative) {
    return std::filesystem::path(VESK_TEST_DATA) / relative;
}

// A sample drawing of the test data, whole.
inline std::string SampleDrawing(const std::string& name) {
    return FileText(TestData("drawings/" + name));
}
