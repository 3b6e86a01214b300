#include "catalog/wait_window.h"

TWaitWindowScope::TWaitWindowScope() = default;
TWaitWindowScope::~TWaitWindowScope() = default;
