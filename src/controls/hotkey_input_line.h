#pragma once

#include <cstdint>

#include "platform/tv/inputline.h"

// An input line that, on its hot key, asks the application for a value with HotCommand (the
// line itself as InfoPtr) and takes the answer, a length-prefixed text, from the broadcast
// AnswerCommand.
class THotKeyInputLine : public TInputLine {
  public:
    THotKeyInputLine(const TRect& bounds, int maxLen, uint16_t hotKey, uint16_t hotCommand,
                     uint16_t answerCommand, uint16_t helpCtx);
    void HandleEvent(TEvent& event) override;

    uint16_t HotKey;
    uint16_t HotCommand;
    uint16_t AnswerCommand;
};
