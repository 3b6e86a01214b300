#include "platform/dos/temporary_names.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/dos/process_identity.h"
#include "platform/dos/temp_tree.h"
#include "support/processes.h"

namespace dos {
namespace {

std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

TEST(TemporaryNames, NameTheirMakerAndAreToldFromOtherNames) {
    const std::string name = NameOf(TemporaryNameFor("/srv/cad/vesk.dat"));
    EXPECT_EQ(name.rfind(".vesk.dat.vesk-", 0), 0u) << name;
    const auto maker = ParseTemporaryName(name);
    ASSERT_TRUE(maker.has_value()) << name;
    EXPECT_EQ(maker->Process, getpid());
    EXPECT_EQ(maker->Start, ThisProcessStart());
    EXPECT_NE(NameOf(TemporaryNameFor("/x/a")), NameOf(TemporaryNameFor("/x/a")));
    // The longest name the host allows still gives a name it takes.
    EXPECT_LE(NameOf(TemporaryNameFor("/x/" + std::string(255, 'n'))).size(), 255u);
    for (const char* other : {"vesk.dat", ".vesk.dat.vesk-1a2b3c", ".vesk-host-1-2-3",
                              ".a.vesk-host-x-2-3", ".a.vesk--1-2-3", ".a.vesk-host-0-2-3"}) {
        EXPECT_FALSE(ParseTemporaryName(other).has_value()) << other;
    }
    const auto dashed = ParseTemporaryName(".vesk.dat.vesk-ws-1.example-42-1700000000-7");
    ASSERT_TRUE(dashed.has_value());
    EXPECT_EQ(dashed->Host, "ws-1.example");
    EXPECT_EQ(dashed->Process, 42);
    EXPECT_EQ(dashed->Start, 1700000000);
}

// At start the files that ended runs of this host left are removed; what a running process
// writes now, another host's and other files stay.
TEST(TemporaryNames, TheStaleOnesOfThisHostGoAndTheRestStay) {
    TempTree tree;
    const std::string host = NameOf(TemporaryNameFor("/x")).substr(std::string(".x.vesk-").size());
    const std::string hostPart = host.substr(0, host.find('-' + std::to_string(getpid()) + '-'));
    const auto name = [&](const std::string& forHost, long process, time_t start) {
        return ".vesk.dat.vesk-" + forHost + "-" + std::to_string(process) + "-" +
               std::to_string(static_cast<long long>(start)) + "-1";
    };
    const long parent = getppid();
    const time_t parentStart = ProcessStart(parent).value_or(0);
    const std::string ended = name(hostPart, EndedProcess(), ThisProcessStart());
    const std::string reused = name(hostPart, parent, parentStart - 1000);
    const std::string running = name(hostPart, parent, parentStart);
    const std::string elsewhere = name("elsewhere", EndedProcess(), 1);
    const std::string mine = NameOf(TemporaryNameFor(tree.Path("vesk.dat")));
    for (const auto& file : {ended, reused, running, elsewhere, mine, std::string("vesk.dat")})
        tree.Write(file, "x");
    EXPECT_EQ(RemoveStaleTemporaries(tree.Root()), 2);
    EXPECT_FALSE(tree.Exists(ended));
    EXPECT_FALSE(tree.Exists(reused)) << "the number belongs to a process started later";
    EXPECT_TRUE(tree.Exists(running));
    EXPECT_TRUE(tree.Exists(elsewhere));
    EXPECT_TRUE(tree.Exists(mine));
    EXPECT_TRUE(tree.Exists("vesk.dat"));
}

}  // namespace
}  // namespace dos
