#pragma once

#include <memory>

class TDriver;

// The main block: the units' start-up steps, the application's run, and its end. Answers the
// process's exit status.
int RunVesk(std::unique_ptr<TDriver> driver);
