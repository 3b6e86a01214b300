#pragma once

#include "catalogue/catalogue.h"

// The catalogue and the settings read as the program starts: the catalogue opened (its lock
// taken, the questions asked), then the settings, which a session that may only look keeps
// unwritten. What the user must be told of both, the catalogue's first.
[[nodiscard]] TLoadReport OpenCatalogueAndSettings(const TOpenQuestions& ask);
