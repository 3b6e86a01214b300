#include "platform/dos/byte_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "temp_tree.h"

// Only a regular file opens: a pipe is refused at once, without waiting for a writer.
TEST(FileSource, OnlyARegularFileOpensAndAPipeIsRefusedAtOnce) {
    TempTree tree;
    std::ofstream(tree.Path("a.dwg"), std::ios::binary) << "AC1018";
    ASSERT_EQ(mkfifo(tree.Path("pipe.dwg").c_str(), 0600), 0);

    const auto file = dos::FileSource::Open(tree.Path("a.dwg"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 6u);
    EXPECT_EQ(file->Read(0, 6), "AC1018");

    errno = 0;
    EXPECT_FALSE(dos::FileSource::Open(tree.Path("pipe.dwg")));
    EXPECT_EQ(errno, 0);  // no reason of the system's own: it is not a file
    EXPECT_FALSE(dos::FileSource::Open(tree.Root()));
    EXPECT_EQ(errno, EISDIR);
}
