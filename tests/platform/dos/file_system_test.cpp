/*
 * Checks the DOS view of a host directory tree: current directories per drive, searches, file
 * facts, path translation and the choice of drives at start. DrawingTree builds a tree on the
 * host, maps C: to its root and D: to its subdirectory other, and gives a test a new FileSystem
 * from Make. The tests then use DOS paths in CP437 and compare names, attributes and error codes
 * with what the tree holds in UTF-8. HostStart serves the tests of FromHost, which builds the
 * drives from a map variable, the home directory and the working directory.
 */
#include "platform/dos/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/temp_tree.h"

namespace dos {
namespace {

// C: over a tree of drawings: mixed case, long names, a name CP437 lacks, dotfiles, a subdirectory.
class DrawingTree : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.MakeDir("Drawings/sub");
        tree_.MakeDir("other");
        tree_.Write("Drawings/Foo.DWG", "0123456789");
        tree_.Write("Drawings/bar.dwg", "");
        tree_.Write("Drawings/A very long drawing name.dwg", "x");
        tree_.Write("Drawings/.hidden.dwg", "h");
        // UTF-8 for u umlaut and sharp s. The literal is split because a hex escape takes in all
        // hex digits that follow, and the e of the name is one.
        tree_.Write(
            "Drawings/Gr\xC3\xBC\xC3\x9F"
            "e.dwg",
            "g");
        // The euro sign has no place in CP437, so no listing below may show this file.
        tree_.Write("Drawings/euro\xE2\x82\xAC.dwg", "e");
        tree_.Write("Drawings/Notes.txt", "n");
        tree_.Write("top.txt", "t");
        map_[2] = tree_.Root();
        // D: lies inside C:, so a host path under other can be reached by both drives.
        map_[3] = tree_.Path("other");
    }

    FileSystem Make() { return FileSystem(map_, 'C'); }

    std::vector<std::string> List(FileSystem& fs, const std::string& pattern, uint8_t mask) {
        std::vector<std::string> names;
        SearchRec rec;
        // Stops at the first error of whatever kind, so a bad path gives an empty list just like a
        // pattern without matches; SearchErrors tells the codes apart.
        for (Error e = fs.FindFirst(pattern, mask, rec); e == Error::None; e = fs.FindNext(rec))
            names.push_back(rec.name);
        return names;
    }

    TempTree tree_;
    DriveMap map_;
};

TEST_F(DrawingTree, ChangingDirectory) {
    // The field after is checked for refused changes too: they must leave the directory as it was.
    // The first ChDir puts a new FileSystem at from, and to is resolved from there. At the root,
    // "..\..\Drawings\.\sub" stays at the root for both ".." and ends in C:\Drawings\sub.
    struct Case {
        const char* from;
        const char* to;
        Error error;
        const char* after;  // the current directory afterwards
    } cases[] = {
        {"C:\\", "Drawings", Error::None, "C:\\Drawings"},
        {"C:\\", "drawings", Error::None, "C:\\Drawings"},  // as the host spells it
        {"C:\\", "c:\\DRAWINGS\\SUB", Error::None, "C:\\Drawings\\sub"},
        {"C:\\", "c:/Drawings/sub/", Error::None, "C:\\Drawings\\sub"},
        {"C:\\Drawings\\sub", "..", Error::None, "C:\\Drawings"},
        {"C:\\Drawings\\sub", "..\\..", Error::None, "C:\\"},
        {"C:\\Drawings", "C:\\..\\..\\..", Error::None, "C:\\"},  // never above the root
        {"C:\\", "..\\..\\Drawings\\.\\sub", Error::None, "C:\\Drawings\\sub"},
        {"C:\\Drawings\\sub", "\\", Error::None, "C:\\"},
        {"C:\\Drawings", "C:", Error::None, "C:\\Drawings"},
        {"C:\\Drawings", "d:\\", Error::None, "D:\\"},
        {"C:\\Drawings", "missing", Error::PathNotFound, "C:\\Drawings"},
        {"C:\\", "missing\\sub", Error::PathNotFound, "C:\\"},
        {"C:\\", "Drawings\\Foo.DWG", Error::PathNotFound, "C:\\"},  // a file
        {"C:\\", "", Error::PathNotFound, "C:\\"},
        {"C:\\", "Q:\\", Error::InvalidDrive, "C:\\"},
    };
    for (const auto& c : cases) {
        FileSystem fs = Make();
        ASSERT_EQ(fs.ChDir(c.from), Error::None) << c.from;
        EXPECT_EQ(fs.ChDir(c.to), c.error) << c.from << " -> " << c.to;
        EXPECT_EQ(fs.CurrentDir(), c.after) << c.from << " -> " << c.to;
    }
}

TEST_F(DrawingTree, EachDriveKeepsItsOwnDirectory) {
    FileSystem fs = Make();
    tree_.MakeDir("other/deep");
    ASSERT_EQ(fs.ChDir("C:\\Drawings"), Error::None);
    ASSERT_EQ(fs.ChDir("D:deep"), Error::None);  // relative to D:'s own directory
    EXPECT_EQ(fs.CurrentDrive(), 'D');
    // Switching back by letter alone, in lower case, must find the directory C: was left in.
    ASSERT_EQ(fs.SetCurrentDrive('c'), Error::None);
    EXPECT_EQ(fs.CurrentDir(), "C:\\Drawings");
    std::string dir;
    EXPECT_EQ(fs.GetDir('d', dir), Error::None);
    EXPECT_EQ(dir, "D:\\deep");
    EXPECT_EQ(fs.GetDir('Q', dir), Error::InvalidDrive);
    EXPECT_EQ(fs.SetCurrentDrive('Q'), Error::InvalidDrive);
    EXPECT_EQ(fs.CurrentDrive(), 'C');
}

TEST_F(DrawingTree, Listings) {
    using Names = std::vector<std::string>;
    // The same name in CP437: 0x81 is u umlaut, 0xE1 is sharp s.
    const std::string gruesse =
        "Gr\x81\xE1"
        "e.dwg";
    // Names are expected in byte order, capitals before small letters, so Foo.DWG comes before
    // bar.dwg. Mask 0 finds plain files; kDirectory adds sub and, below the root, the two dot
    // entries; the hidden file needs kAnyFile here. Case plays no part in matching, and a path
    // that ends in a backslash matches nothing.
    struct Case {
        const char* cwd;
        const char* pattern;
        uint8_t mask;
        Names names;
    } cases[] = {
        {"C:\\",
         "C:\\Drawings\\*.dwg",
         0,
         {"A very long drawing name.dwg", "Foo.DWG", gruesse, "bar.dwg"}},
        {"C:\\Drawings",
         "*.DWG",
         kAnyFile,
         {".hidden.dwg", "A very long drawing name.dwg", "Foo.DWG", gruesse, "bar.dwg"}},
        {"C:\\", "Drawings\\*.txt", 0, {"Notes.txt"}},
        {"C:\\Drawings\\sub", "..\\*.txt", 0, {"Notes.txt"}},
        {"C:\\",
         "c:\\drawings\\*.*",
         0,
         {"A very long drawing name.dwg", "Foo.DWG", gruesse, "Notes.txt", "bar.dwg"}},
        {"C:\\",
         "C:\\Drawings\\*.*",
         kDirectory,
         {".", "..", "A very long drawing name.dwg", "Foo.DWG", gruesse, "Notes.txt", "bar.dwg",
          "sub"}},
        {"C:\\",
         "C:\\Drawings\\*",
         kAnyFile,
         {".", "..", ".hidden.dwg", "A very long drawing name.dwg", "Foo.DWG", gruesse, "Notes.txt",
          "bar.dwg", "sub"}},
        {"C:\\Drawings", "C:\\*.*", kAnyFile, {"Drawings", "other", "top.txt"}},  // no dots at root
        {"C:\\Drawings", "\\*.txt", 0, {"top.txt"}},
        {"C:\\", "C:\\Drawings\\f?o.dwg", 0, {"Foo.DWG"}},
        {"C:\\", "C:\\Drawings\\FOO.DWG", 0, {"Foo.DWG"}},
        {"C:\\", "C:\\Drawings\\SUB", 0, {}},  // a directory, not asked for
        {"C:\\", "C:\\Drawings\\SUB", kDirectory, {"sub"}},
        {"C:\\", "C:\\Drawings\\.hidden.dwg", 0, {}},
        {"C:\\", "C:\\Drawings\\*.xyz", kAnyFile, {}},
        {"C:\\", "C:\\Drawings\\", kAnyFile, {}},
    };
    for (const auto& c : cases) {
        FileSystem fs = Make();
        ASSERT_EQ(fs.ChDir(c.cwd), Error::None);
        EXPECT_EQ(List(fs, c.pattern, c.mask), c.names) << c.cwd << " " << c.pattern;
    }
}

TEST_F(DrawingTree, SearchErrors) {
    FileSystem fs = Make();
    SearchRec rec;
    EXPECT_EQ(fs.FindFirst("C:\\Missing\\*.*", kAnyFile, rec), Error::PathNotFound);
    // A file where a directory is needed counts as a missing path.
    EXPECT_EQ(fs.FindFirst("C:\\top.txt\\*.*", kAnyFile, rec), Error::PathNotFound);
    EXPECT_EQ(fs.FindFirst("Q:\\*.*", kAnyFile, rec), Error::InvalidDrive);
    EXPECT_EQ(fs.FindFirst("C:\\Drawings\\*.xyz", kAnyFile, rec), Error::NoMoreFiles);
    // The record of a search that found nothing must still be usable: asking on gives the same
    // answer.
    EXPECT_EQ(fs.FindNext(rec), Error::NoMoreFiles);
}

TEST_F(DrawingTree, EntryFacts) {
    FileSystem fs = Make();
    struct Case {
        const char* pattern;
        uint8_t attr;
        // -1 means not compared, as a directory's size is up to the host file system.
        int32_t size;
    } cases[] = {
        {"C:\\Drawings\\foo.dwg", kArchive, 10},
        {"C:\\Drawings\\.hidden.dwg", kArchive | kHidden, 1},
        {"C:\\Drawings\\sub", kDirectory, -1},
        {"C:\\Drawings\\.", kDirectory, -1},
        {"C:\\Drawings\\..", kDirectory, -1},
    };
    for (const auto& c : cases) {
        SearchRec rec;
        ASSERT_EQ(fs.FindFirst(c.pattern, kAnyFile, rec), Error::None) << c.pattern;
        EXPECT_EQ(rec.attr, c.attr) << c.pattern;
        if (c.size >= 0) {
            EXPECT_EQ(rec.size, c.size) << c.pattern;
        }
    }
}

TEST_F(DrawingTree, ReadOnlyAttributeIsMissingWritePermission) {
    if (RunningAsRoot())
        GTEST_SKIP() << "running as root: permission bits do not stop root, nothing is read-only";
    tree_.Write("Drawings/locked.dwg", "l");
    chmod(tree_.Path("Drawings/locked.dwg").c_str(), 0444);
    FileSystem fs = Make();
    DirEntry entry;
    ASSERT_EQ(fs.Stat("C:\\Drawings\\LOCKED.DWG", entry), Error::None);
    EXPECT_EQ(entry.attr, kArchive | kReadOnly);
}

TEST_F(DrawingTree, DatesOfStampedFiles) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char* text;  // dd/mm/yy as the catalogue shows it
    } cases[] = {
        {1993, 3, 5, 10, 20, 30, "05/03/93"},   {2001, 1, 7, 0, 0, 0, "07/01/01"},
        {1999, 12, 31, 23, 59, 59, "31/12/99"}, {2024, 2, 29, 12, 0, 1, "29/02/24"},
        {2000, 7, 15, 6, 45, 10, "15/07/00"},
    };
    FileSystem fs = Make();
    for (const auto& c : cases) {
        tree_.Stamp("Drawings/Foo.DWG", c.year, c.month, c.day, c.hour, c.minute, c.second);
        SearchRec rec;
        ASSERT_EQ(fs.FindFirst("C:\\Drawings\\FOO.DWG", kAnyFile, rec), Error::None);
        const DateTime t = UnpackTime(rec.time);
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", t.day, t.month, t.year % 100);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        // Packed DOS time counts seconds in twos, so 59 comes back as 58 and 1 as 0.
        EXPECT_EQ(t.second, c.second / 2 * 2);
    }
}

TEST_F(DrawingTree, StatOfPaths) {
    FileSystem fs = Make();
    ASSERT_EQ(fs.ChDir("C:\\Drawings\\sub"), Error::None);
    // A missing last part is FileNotFound, a missing or non-directory part before it PathNotFound.
    // A drive's root has no name of its own, hence the empty one. The name and attr of the rows
    // with an error are not compared.
    struct Case {
        const char* path;
        Error error;
        const char* name;
        uint8_t attr;
    } cases[] = {
        {"C:\\", Error::None, "", kDirectory},
        {"c:\\drawings", Error::None, "Drawings", kDirectory},
        {"C:\\DRAWINGS\\NOTES.TXT", Error::None, "Notes.txt", kArchive},
        {"C:\\Drawings\\\\Notes.txt", Error::None, "Notes.txt", kArchive},  // a doubled backslash
        {"\\top.txt", Error::None, "top.txt", kArchive},  // the root of the current drive
        {"C:\\Drawings\\missing.dwg", Error::FileNotFound, "", 0},
        {"C:\\Missing\\foo.dwg", Error::PathNotFound, "", 0},
        {"C:\\top.txt\\foo.dwg", Error::PathNotFound, "", 0},
        {"Q:\\foo.dwg", Error::InvalidDrive, "", 0},
        {"", Error::FileNotFound, "", 0},
    };
    for (const auto& c : cases) {
        DirEntry entry;
        EXPECT_EQ(fs.Stat(c.path, entry), c.error) << c.path;
        if (c.error == Error::None) {
            EXPECT_EQ(entry.name, c.name) << c.path;
            EXPECT_EQ(entry.attr, c.attr) << c.path;
        }
    }
}

TEST_F(DrawingTree, HostAndDosPaths) {
    FileSystem fs = Make();
    ASSERT_EQ(fs.ChDir("C:\\Drawings"), Error::None);
    std::string host;
    ASSERT_EQ(fs.ToHostPath("foo.dwg", host), Error::None);
    EXPECT_EQ(host, tree_.Path("Drawings/Foo.DWG"));
    // Parts that exist take the host's spelling, so DRAWINGS becomes Drawings; the last part is
    // missing and keeps the caller's letters.
    ASSERT_EQ(fs.ToHostPath("c:\\DRAWINGS\\New.dwg", host), Error::None);  // may not exist yet
    EXPECT_EQ(host, tree_.Path("Drawings/New.dwg"));
    ASSERT_EQ(fs.ToHostPath("C:\\vesk.$$$", host), Error::None);
    EXPECT_EQ(host, tree_.Path("vesk.$$$"));
    ASSERT_EQ(fs.ToHostPath("gr\x81\xE1"
                            "e.DWG",
                            host),
              Error::None);
    EXPECT_EQ(host, tree_.Path("Drawings/Gr\xC3\xBC\xC3\x9F"
                               "e.dwg"));
    EXPECT_EQ(fs.ToHostPath("C:\\nowhere\\x.dwg", host), Error::PathNotFound);

    std::string dosPath;
    ASSERT_EQ(fs.ToDosPath(tree_.Path("Drawings/Foo.DWG"), dosPath), Error::None);
    EXPECT_EQ(dosPath, "C:\\Drawings\\Foo.DWG");
    // other/x is C:\other\x as well, but the drive with the deeper root wins and the path gets
    // shorter.
    ASSERT_EQ(fs.ToDosPath(tree_.Path("other/x"), dosPath), Error::None);  // the longer root
    EXPECT_EQ(dosPath, "D:\\x");
    ASSERT_EQ(fs.ToDosPath(tree_.Root(), dosPath), Error::None);
    EXPECT_EQ(dosPath, "C:\\");
    EXPECT_EQ(fs.ToDosPath("/", dosPath), Error::PathNotFound);
    // The root's text is followed here by an x, not a slash, so this is a sibling directory; a
    // plain prefix test would accept it.
    EXPECT_EQ(fs.ToDosPath(tree_.Root() + "x/y", dosPath), Error::PathNotFound);  // not a prefix
    EXPECT_EQ(fs.ToDosPath(tree_.Path("euro\xE2\x82\xAC"), dosPath), Error::PathNotFound);
}

TEST_F(DrawingTree, NamesThatDifferOnlyInCase) {
    // FOO.dwg sorts below Foo.DWG, as capital O is 0x4F and small o 0x6F. A request that matches
    // neither exactly gets the lower one.
    tree_.Write("Drawings/FOO.dwg", "second");
    FileSystem fs = Make();
    DirEntry entry;
    ASSERT_EQ(fs.Stat("C:\\Drawings\\Foo.DWG", entry), Error::None);  // the exact name first
    EXPECT_EQ(entry.name, "Foo.DWG");
    ASSERT_EQ(fs.Stat("C:\\Drawings\\foo.dwg", entry), Error::None);  // then the lowest spelling
    EXPECT_EQ(entry.name, "FOO.dwg");
}

TEST_F(DrawingTree, LookupsSeeFilesMadeOrRemovedMeanwhile) {
    FileSystem fs = Make();
    DirEntry entry;
    // The miss comes first: whatever the lookup remembers of the directory must not hide the file
    // written next.
    EXPECT_EQ(fs.Stat("C:\\Drawings\\LATER.DWG", entry), Error::FileNotFound);
    tree_.Write("Drawings/later.dwg", "new");
    ASSERT_EQ(fs.Stat("C:\\Drawings\\LATER.DWG", entry), Error::None);
    EXPECT_EQ(entry.name, "later.dwg");
    // Afterwards the directory holds as many entries as before and differs in one name's capitals,
    // which the next lookup has to notice.
    std::remove(tree_.Path("Drawings/later.dwg").c_str());
    tree_.Write("Drawings/Later.Dwg", "renamed");
    ASSERT_EQ(fs.Stat("C:\\Drawings\\LATER.DWG", entry), Error::None);
    EXPECT_EQ(entry.name, "Later.Dwg");
}

TEST(Lookups, ManyNamesInOtherCaseReadTheirDirectoryOnce) {
    // The weed pass looks up every catalogued file; names stored by DOS are upper case.
    TempTree tree;
    tree.MakeDir("dwg");
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i)
        tree.Write("dwg/part" + std::to_string(i) + ".dwg", "x");
    DriveMap map;
    map[2] = tree.Root();
    FileSystem fs(map, 'C');
    DirEntry entry;
    // No host name equals the spelling asked for, neither DWG nor PART0.DWG and its like, so a
    // lookup needs the directory's listing. Without a remembered listing this would take 2000
    // reads and more.
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(fs.Stat("C:\\DWG\\PART" + std::to_string(i) + ".DWG", entry), Error::None);
    EXPECT_EQ(fs.DirectoryReads(), 2u);  // the root for "DWG", then dwg itself
    // Host spelling this time, down to the extension; the count must not rise.
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(fs.Stat("C:\\dwg\\part" + std::to_string(i) + ".dwg", entry), Error::None);
    EXPECT_EQ(fs.DirectoryReads(), 2u);
}

class HostStart : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.MakeDir("home/work/Drawings");
        tree_.MakeDir("cad/old");
        tree_.MakeDir("elsewhere");
        tree_.MakeDir("home/\xE2\x82\xAC");
    }
    TempTree tree_;
};

TEST_F(HostStart, WorkingDirectoryThroughTheLongestDriveRoot) {
    const std::string t = tree_.Root();
    // The default map has the host's root as Z:, so a tree at /tmp/t is expected as Z:\tmp\t.
    std::string zTree = "Z:" + t;
    for (char& c : zTree)
        c = c == '/' ? '\\' : c;
    struct Case {
        std::optional<std::string> drives;
        std::string cwd;
        std::string start;  // current directory at start
        char newDrive;      // the drive made for the working directory, if any
    } cases[] = {
        {std::nullopt, t + "/home/work/Drawings", "C:\\work\\Drawings", 0},
        {std::nullopt, t + "/home", "C:\\", 0},
        {std::nullopt, t + "/elsewhere", zTree + "\\elsewhere", 0},
        {std::string(""), t + "/home/work", "C:\\work", 0},  // empty: the default map
        {"C=" + t + "/cad;D=" + t + "/cad/old", t + "/cad/old", "D:\\", 0},
        {"c:=" + t + "/cad/", t + "/cad/old", "C:\\old", 0},
        {"C=" + t + "/cad", t + "/elsewhere", "D:\\", 'D'},
        {"D=" + t + "/cad", t + "/elsewhere", "C:\\", 'C'},
        {std::nullopt, t + "/home/\xE2\x82\xAC", "D:\\", 'D'},  // C: cannot show the name
    };
    for (const auto& c : cases) {
        FileSystem fs = FileSystem::FromHost({c.drives, t + "/home", c.cwd});
        EXPECT_EQ(fs.CurrentDir(), c.start) << c.drives.value_or("(unset)") << " in " << c.cwd;
        if (c.newDrive) {
            EXPECT_EQ(fs.DriveRoot(c.newDrive), c.cwd);
        }
        EXPECT_EQ(fs.Warnings().size(), 0u);
    }
}

TEST_F(HostStart, DriveMapVariable) {
    const std::string t = tree_.Root();
    std::vector<std::string> warnings;
    // Small letters, a colon after the letter, blanks and empty entries are accepted without a
    // warning.
    DriveMap map = FileSystem::ParseDriveMap("C=/srv/cad;d=/mnt/old; E:=/x;;", warnings);
    EXPECT_EQ(map[2], "/srv/cad");
    EXPECT_EQ(map[3], "/mnt/old");
    EXPECT_EQ(map[4], "/x");
    EXPECT_TRUE(warnings.empty());
    // Five warnings: a path that is not absolute, two letters, no letter, no path, and G: given
    // twice, where the later root wins. G: is slot 6 and the single one left filled.
    map = FileSystem::ParseDriveMap("C=relative;CD=/x;=/y;F;G=/g;G=/h", warnings);
    EXPECT_EQ(map[6], "/h");
    EXPECT_EQ(std::count_if(map.begin(), map.end(), [](auto& r) { return !r.empty(); }), 1);
    EXPECT_EQ(warnings.size(), 5u);

    // A map with no usable drive falls back to the default, and says so.
    FileSystem fs = FileSystem::FromHost({"nonsense", t + "/home", t + "/home/work"});
    EXPECT_EQ(fs.CurrentDir(), "C:\\work");
    EXPECT_EQ(fs.DriveRoot('Z'), "/");
    EXPECT_EQ(fs.Warnings().size(), 2u);  // the entry, and that no drive is left

    // C: points to a directory that is not there: it stays mapped with one warning, searches on it
    // fail, and the working directory outside it gets D:.
    FileSystem missing = FileSystem::FromHost({"C=" + t + "/gone", t, t + "/home"});
    ASSERT_EQ(missing.Warnings().size(), 1u);
    SearchRec rec;
    EXPECT_EQ(missing.FindFirst("C:\\*.*", kAnyFile, rec), Error::PathNotFound);
    EXPECT_EQ(missing.CurrentDrive(), 'D');
}

TEST(Environment, VariablesInCp437) {
    ScopedEnv set("VESK_TEST_VARIABLE",
                  "C:\\Gr\xC3\xBC\xC3\x9F"
                  "e");
    EXPECT_EQ(GetEnv("VESK_TEST_VARIABLE"),
              "C:\\Gr\x81\xE1"
              "e");
    // nullptr takes the variable out of the environment; an unset one reads as an empty string.
    ScopedEnv unset("VESK_TEST_UNSET", nullptr);
    EXPECT_EQ(GetEnv("VESK_TEST_UNSET"), "");
}

}  // namespace
}  // namespace dos
