#pragma once

#include <string>
#include <vector>

#include "app_fixture.h"
#include "support/headless_screen.h"

// The whole application whose screens are all kept, for a test that looks back at each.
class AppShotTest : public AppTest {
  protected:
    AppShotTest() : Shots(&NewScreen<TShotDriver>()) {}

    // The status line of shot i.
    std::string StatusRow(size_t i) const {
        return i < Shots->Shots.size() ? Shots->Shots[i].back() : std::string("<no shot>");
    }

    TShotDriver* Shots;  // owned by Screen
};
