#pragma once

#include <string>

#include "catalogue/catalogue_share.h"

// The question as a dialog on the desktop: read only (also for Esc and without a desktop) or go
// on.
TUnheldChoice AskAboutUnheld(const std::string& told);
