#pragma once

#include <string>

#include "platform/dos/error.h"

// Closes a file written with error so far; the reason the write or the close failed, or empty
// when both went well. A reason the close gives wins over the one of the write before it (a
// print command's exit tells more than the broken pipe), except that closing a file that never
// opened says only that it is not open: the create's reason stands then.
template <typename File>
[[nodiscard]] std::string FinishWrite(File& file, dos::Error error) {
    const std::string reason = file.Reason();
    const dos::Error closed = file.Close();
    const bool neverOpened = error != dos::Error::None && closed == dos::Error::InvalidHandle;
    if (error == dos::Error::None)
        error = closed;
    if (error == dos::Error::None)
        return {};
    if (!file.Reason().empty() && !neverOpened)
        return file.Reason();
    return !reason.empty() ? reason : std::string(dos::ErrorText(error));
}
