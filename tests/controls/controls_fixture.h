#pragma once

#include <gtest/gtest.h>

#include "platform/tv/tv_test_support.h"

// A program on a headless screen, for the program's own controls.
class ControlsTest : public TvTest {};
