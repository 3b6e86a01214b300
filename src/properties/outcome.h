#pragma once

#include <string>
#include <utility>

#include "properties/drawing_properties.h"

namespace properties {

// Why a step could not give its value.
struct Problem {
    ReadStatus Status;
    std::string Reason;
};

inline Problem Damaged(std::string reason) {
    return {ReadStatus::Damaged, std::move(reason)};
}
inline Problem CannotRead() {
    return {ReadStatus::CannotRead, "the file cannot be read"};
}

// A step's value, or the problem that kept it from one.
template <typename T>
struct Outcome {
    Outcome(T value) : Value(std::move(value)) {}  // NOLINT: a value is a success
    Outcome(Problem problem)
        : Status(problem.Status), Reason(std::move(problem.Reason)) {}  // NOLINT

    bool Ok() const noexcept { return Status == ReadStatus::Read; }
    Problem Why() const { return {Status, Reason}; }

    ReadStatus Status = ReadStatus::Read;
    std::string Reason;
    T Value{};
};

}  // namespace properties
