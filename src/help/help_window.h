#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "help/help_texts.h"
#include "platform/tv/dialog.h"

// The lines of a topic as the help window shows them: the key in its column, then the meaning.
std::vector<std::string> HelpLines(const THelpTopic& topic);

// The help window of a topic, fitted to the desktop and centred, not yet executed: the lines
// scroll with the arrows, PgUp, PgDn, Home and End; Esc or the close box closes it.
std::unique_ptr<TDialog> NewHelpWindow(const THelpTopic& topic);

// Shows the help of the place with the help context (see HelpTopicFor) until Esc; F1 in it
// opens no second one.
void ShowHelp(uint16_t helpCtx, bool onDesktop);
