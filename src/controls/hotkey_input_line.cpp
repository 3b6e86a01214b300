/*
 * Exchanges a value with the application by messages: the hot key sends HotCommand with this line
 * as InfoPtr, and an AnswerCommand broadcast brings the text back.
 */
#include "controls/hotkey_input_line.h"

#include <string_view>

#include "platform/tv/program.h"

THotKeyInputLine::THotKeyInputLine(const TRect& bounds, int maxLen, uint16_t hotKey,
                                   uint16_t hotCommand, uint16_t answerCommand, uint16_t helpCtx)
    : TInputLine(bounds, maxLen),
      HotKey(hotKey),
      HotCommand(hotCommand),
      AnswerCommand(answerCommand) {
    HelpCtx = helpCtx;
}

void THotKeyInputLine::HandleEvent(TEvent& event) {
    if (event.What == evKeyDown && event.KeyDown.KeyCode == HotKey) {
        if (TProgram::Application != nullptr) {
            Message(TProgram::Application, evCommand, HotCommand, this);
        }
        // Cleared even without an application, so the plain line never takes the hot key as input.
        ClearEvent(event);
    } else if (event.What == evBroadcast && event.Message.Command == AnswerCommand &&
               event.Message.InfoPtr != nullptr) {
        // The first byte is the length, read as unsigned so that 128 to 255 do not turn negative:
        // the bytes 2, 'O', 'K' give "OK".
        const auto* text = static_cast<const char*>(event.Message.InfoPtr);
        SetText(std::string_view(text + 1, static_cast<uint8_t>(text[0])));
        DrawView();
        ClearEvent(event);
    }
    TInputLine::HandleEvent(event);
}
