#include "platform/dos/host_path.h"

#include <gtest/gtest.h>

#include <string>

TEST(HostPath, ParentAndBaseOfAPath) {
    struct Case {
        std::string path, parent, base;
    } cases[] = {
        {"/srv/dwg/vesk.dat", "/srv/dwg", "vesk.dat"},
        {"/vesk.dat", "/", "vesk.dat"},
        {"vesk.dat", "/", "vesk.dat"},
        {"/srv/dwg/", "/srv/dwg", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos::ParentOf(c.path), c.parent) << c.path;
        EXPECT_EQ(dos::BaseOf(c.path), c.base) << c.path;
    }
}
