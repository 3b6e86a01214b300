/*
 * Edits a number as text: SetData writes the record's number into the line, GetData reads the text
 * back, and Valid checks it against Min and Max.
 */
#include "controls/range_input_line.h"

#include <cstring>
#include <string>

#include "controls/message_box.h"
#include "platform/tv/pstring.h"
#include "text/number_text.h"

TRangeInputLine::TRangeInputLine(const TRect& bounds, int maxLen, int32_t min, int32_t max)
    : TInputLine(bounds, maxLen), Min(min), Max(max) {}

void TRangeInputLine::GetData(void* record) {
    const LE32 value(ReadNumber(GetText()).value_or(0));
    std::memcpy(record, &value, sizeof value);
}

void TRangeInputLine::SetData(const void* record) {
    LE32 value;
    std::memcpy(&value, record, sizeof value);
    SetText(std::to_string(value.Get()));
    SelectAll(true);
    DrawView();
}

bool TRangeInputLine::Valid(uint16_t command) {
    if (command == cmCancel || command == cmValid)
        return true;
    // An empty line becomes 0 and is then tested like typed text, so with Min 1 it is still
    // refused.
    if (GetText().empty())
        SetText("0");
    const auto value = ReadNumber(GetText());
    if (value && *value >= Min && *value <= Max)
        return true;
    Select();
    MessageBox("Number must be from %D to %D.", {Min, Max}, mfError | mfOKButton);
    SelectAll(true);
    return false;
}
