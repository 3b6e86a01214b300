#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/tv/tv_test_support.h"

// A program on a headless screen; Shown() reads the screen as it was last shown, that is
// while a modal box waited for its next key after a Pause in the script.
class ControlsTest : public TvTest {
  protected:
    std::string Shown(int x, int y, int w) const {
        return ScreenRowPart(Driver->Flushed(), y, x, w);
    }
    std::string ShownRow(int y) const { return ScreenRow(Driver->Flushed(), y); }
    bool ShownAnywhere(const std::string& text) const {
        return ScreenContains(Driver->Flushed(), text);
    }
};
