/*
 * Checks that two identities of one file compare equal while the file is untouched and differ once
 * another writer has changed it. The fixture maps a temporary tree to drive C:. A test takes an
 * identity through the DOS path, changes the host file directly through the tree, takes a second
 * identity and hands both to SameFile. Missing files, an unmapped drive and a named pipe are tried
 * as well.
 */
#include "platform/dos/file_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/dos/temp_tree.h"

namespace dos {
namespace {

// Public, for the changes of the table below.
class Identities : public ::testing::Test {
  public:
    void SetUp() override {
        DriveMap map;
        // Slot 2 is C:, with A: at 0.
        map[2] = tree_.Root();
        fs_ = std::make_unique<FileSystem>(map, 'C');
    }
    FileIdentity Identify() {
        FileIdentity identity;
        EXPECT_EQ(IdentifyFile("C:\\vesk.dat", identity, *fs_), Error::None);
        return identity;
    }
    // Puts the file's modification time back to what it was.
    void SetTime(const timespec& modified) const {
        // utimensat takes the access time first, then the modification time. The host sets the
        // inode's change time to now at this call, so that one cannot be put back.
        const timespec times[2] = {modified, modified};
        utimensat(AT_FDCWD, tree_.Path("vesk.dat").c_str(), times, 0);
    }

    TempTree tree_;
    std::unique_ptr<FileSystem> fs_;
};

TEST_F(Identities, EveryWayAnotherWriterChangesTheFileIsSeen) {
    struct Case {
        const char* what;
        std::function<void(Identities&, const FileIdentity&)> change;
        bool same;
    } cases[] = {
        {"left alone", [](Identities&, const FileIdentity&) {}, true},
        {"only read", [](Identities& t, const FileIdentity&) { t.tree_.Read("vesk.dat"); }, true},
        {"replaced by a rename",
         [](Identities& t, const FileIdentity&) {
             t.tree_.Write("new", "catalogue A");
             std::filesystem::rename(t.tree_.Path("new"), t.tree_.Path("vesk.dat"));
         },
         false},
        {"rewritten in place, same size, time put back",
         [](Identities& t, const FileIdentity& before) {
             // Eleven bytes like "catalogue A", so once SetTime has run, neither size nor
             // modification time gives the rewrite away.
             t.tree_.Write("vesk.dat", "catalogue B");
             t.SetTime(before.Modified);
         },
         false},
        {"grown",
         [](Identities& t, const FileIdentity&) { t.tree_.Write("vesk.dat", "catalogue AB"); },
         false},
        {"touched",
         [](Identities& t, const FileIdentity& before) {
             t.SetTime({before.Modified.tv_sec + 5, before.Modified.tv_nsec});
         },
         false},
        {"removed",
         [](Identities& t, const FileIdentity&) {
             std::filesystem::remove(t.tree_.Path("vesk.dat"));
         },
         false},
    };
    for (const auto& c : cases) {
        // A fresh write per case, since the case before may have replaced or removed the file.
        tree_.Write("vesk.dat", "catalogue A");
        const FileIdentity before = Identify();
        ASSERT_TRUE(before.Exists);
        c.change(*this, before);
        EXPECT_EQ(SameFile(before, Identify()), c.same) << c.what;
    }
}

TEST_F(Identities, AMissingFileIsNoFileAndAnotherOneAppearingIsAChange) {
    const FileIdentity none = Identify();
    EXPECT_FALSE(none.Exists);
    EXPECT_TRUE(SameFile(none, Identify()));
    tree_.Write("vesk.dat", "made by someone else");
    EXPECT_FALSE(SameFile(none, Identify()));
    FileIdentity identity;
    EXPECT_EQ(IdentifyFile("Q:\\vesk.dat", identity, *fs_), Error::InvalidDrive);
}

TEST_F(Identities, APipeInTheFilesPlaceDoesNotHang) {
    // Opening a pipe for reading normally blocks until a writer comes, and none comes here.
    ASSERT_EQ(mkfifo(tree_.Path("vesk.dat").c_str(), 0600), 0);
    const FileIdentity pipe = Identify();
    EXPECT_TRUE(pipe.Exists);
    EXPECT_FALSE(pipe.HasChecksum);
}

}  // namespace
}  // namespace dos
