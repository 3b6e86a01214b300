#pragma once

#include <string>

// A catalogue file holding more drawings than a catalogue takes opens read only, so that no
// save drops those that were not read, unless the user, told what would be lost, goes on.

enum class TUnheldChoice { ReadOnly, GoOn };
// told: what was read and what was left out.
using TUnheldQuestion = TUnheldChoice (*)(const std::string& told);

// The question as a dialog on the desktop: read only (also for Esc and without a desktop) or go
// on.
TUnheldChoice AskAboutUnheld(const std::string& told);

// What the user reads once the catalogue is open read only for that reason.
std::string UnheldReadOnlyNotice(const std::string& told);
// Why changes are refused in such a session, for the refusal's message.
inline constexpr const char* UnheldReadOnlyReason = "it holds more drawings than a catalogue takes";
