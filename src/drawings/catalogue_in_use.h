#pragma once

#include <string>

#include "catalogue/catalogue_share.h"

// The questions opening the catalogue asks when another VESK holds it, as dialogs on the
// desktop: read-only (also for Esc, and without a desktop), go on, or take over.
TShareChoice AskHowToShare(const std::string& who);
TShareChoice AskAboutUnreadableLock();
