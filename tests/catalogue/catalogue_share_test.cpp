/*
 * Two sessions sharing one catalogue file are played out in a single process: a test loads the
 * catalogue, changes it in memory, renames a different file into its place as the other session
 * would, and saves. What was loaded serves as the common base from which both sides' changes are
 * told apart, so the load has to come before either change. The results are checked in memory, in
 * the save notice, in the file of set-aside conflicts and in the catalogue read back from disk.
 * Further tests plant lock files or swap in host I/O that fails or interferes at a chosen moment.
 */
#include "catalogue/catalogue_share.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/add_many.h"
#include "catalogue/catalogue_fixture.h"
#include "drawings/open_at_start.h"
#include "platform/dos/file_lock.h"
#include "storage/save_lock.h"
#include "support/catalogue_start.h"
#include "support/drawing_data.h"

namespace {

// An entry as the tests see it: its number and client, by name.
struct Entry {
    uint16_t Number;
    std::string Client;
    // Lets whole maps of entries be compared, so a wrong number fails a test just as a wrong
    // client does.
    bool operator==(const Entry&) const = default;
};
using Entries = std::map<std::string, Entry>;

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison of entries
// fails.
void PrintTo(const Entry& e, std::ostream* out) {
    *out << "#" << e.Number << " (" << e.Client << ")";
}

// Entries are written in the map's order, by name, so equal maps give equal bytes. Tests that
// expect an untouched file rely on this when they compare it with a fresh FileOf.
std::vector<uint8_t> FileOf(const Entries& entries) {
    std::vector<TStoredDrawing> stored;
    for (const auto& [name, e] : entries)
        stored.push_back({.Number = e.Number, .Name = name, .Client = e.Client});
    return CatalogueBytes(stored);
}

// This session's changes, made as the drawing commands make them.
void Add(const std::string& name, const std::string& client) {
    // The drawing takes its number when it is constructed, before any merge, so a merge may have
    // to renumber it. The result of Insert is dropped here: the catalogue refuses a name it
    // already has, so callers pass new names.
    Drawings()->Insert(std::make_unique<TDrawing>(DrawingData(client), "C:\\" + name));
}
void Edit(const std::string& name, const std::string& client) {
    int index = 0;
    // A failed ASSERT leaves only this helper, not the test that called it. It keeps At from being
    // used with an index that was never found.
    ASSERT_TRUE(Drawings()->Search(name, index)) << name;
    Drawings()->At(index)->ApplyData(DrawingData(client));
}
void Remove(const std::string& name) {
    int index = 0;
    ASSERT_TRUE(Drawings()->Search(name, index)) << name;
    Drawings()->DeleteAt(index);
}

// Names and clients are copied into strings of their own, so the result stays valid after OnDisk
// has replaced the collection.
Entries InMemory() {
    Entries entries;
    Drawings()->ForEach([&](const TDrawing& d) {
        entries[std::string(d.Name())] = {d.Number, std::string(d.Client())};
    });
    return entries;
}

// The base that most tests load. Its numbers run from 1 to 3, so a drawing added here first gets
// 4, the number the other session also gives to its own D.DWG; the merge then has to move ours to
// 5.
const Entries kRead = {{"A.DWG", {1, "ann"}}, {"B.DWG", {2, "bob"}}, {"C.DWG", {3, "cy"}}};

class Sharing : public CatalogueTest {
  protected:
    // Another session's save: a whole new file put in place of the old one.
    void SaveAsTheOther(const Entries& entries) const {
        // Written under a second name and then renamed, the new file replaces the old one in one
        // step. The path then leads to a different file, not to the old one with changed contents.
        WriteHostFile("other.tmp", FileOf(entries));
        std::filesystem::rename(HostPath("other.tmp"), HostPath("vesk.dat"));
    }
    Entries OnDisk() {
        // The collection in memory is dropped first, so what is returned can only come from the
        // file. Unsaved changes are lost by this, and later steps start from the freshly loaded
        // catalogue, so call it after the checks on memory.
        TheCatalogue().SetDrawings(nullptr);
        LoadAtStart();
        return InMemory();
    }
    std::string Kept() const {
        const auto bytes = ReadHostFile(KeptEntriesFileName);
        return {bytes.begin(), bytes.end()};
    }
};

// The rules of the merge, one row each. A change made by one side alone stands; an edit wins over
// a removal, whichever side made it; where both sides changed one name differently, the other's
// version stays in the catalogue and ours goes to the kept file. Numbers in the other's file stay
// as they are, and our additions are numbered after them.
TEST_F(Sharing, ASaveAfterAnothersPutsThisSessionsChangesOntoTheirs) {
    // Texts in told must each occur in the notice, which may say more. An empty kept list is a
    // check too: the kept file must then not exist.
    struct Case {
        const char* what;
        std::function<void()> ours;
        Entries theirs;
        Entries merged;
        std::vector<std::string> told;
        std::vector<std::string> kept;  // this session's versions in the kept file
    } cases[] = {
        {"both add a drawing",
         [] { Add("E.DWG", "eve"); },
         {{"A.DWG", {1, "ann"}},
          {"B.DWG", {2, "bob"}},
          {"C.DWG", {3, "cy"}},
          {"D.DWG", {4, "dan"}}},
         {{"A.DWG", {1, "ann"}},
          {"B.DWG", {2, "bob"}},
          {"C.DWG", {3, "cy"}},
          {"D.DWG", {4, "dan"}},
          {"E.DWG", {5, "eve"}}},
         {"1 added", "numbers after the other's"},
         {}},
        {"both add the same name",
         [] { Add("D.DWG", "ours"); },
         {{"A.DWG", {1, "ann"}},
          {"B.DWG", {2, "bob"}},
          {"C.DWG", {3, "cy"}},
          {"D.DWG", {4, "theirs"}}},
         {{"A.DWG", {1, "ann"}},
          {"B.DWG", {2, "bob"}},
          {"C.DWG", {3, "cy"}},
          {"D.DWG", {4, "theirs"}}},
         {"Changed by both: D.DWG", KeptEntriesFileName},
         {"D.DWG", "ours"}},
        {"both add the same drawing alike",
         [] { Add("D.DWG", "dan"); },
         {{"A.DWG", {1, "ann"}},
          {"B.DWG", {2, "bob"}},
          {"C.DWG", {3, "cy"}},
          {"D.DWG", {4, "dan"}}},
         {{"A.DWG", {1, "ann"}},
          {"B.DWG", {2, "bob"}},
          {"C.DWG", {3, "cy"}},
          {"D.DWG", {4, "dan"}}},
         {"0 added"},
         {}},
        {"one edits what the other removes, each way",
         [] {
             // The other file lacks B and has a changed C, so each side edits what the other
             // removed. Both entries survive: B with our text and its number 2, C with theirs and
             // its number 3.
             Edit("B.DWG", "bob ours");
             Remove("C.DWG");
         },
         {{"A.DWG", {1, "ann"}}, {"C.DWG", {3, "cy theirs"}}},
         {{"A.DWG", {1, "ann"}}, {"B.DWG", {2, "bob ours"}}, {"C.DWG", {3, "cy theirs"}}},
         {"Removed here but changed by the other, so kept: C.DWG",
          "Removed by the other but changed here, so kept: B.DWG"},
         {}},
        {"both edit the same drawing",
         [] { Edit("A.DWG", "ann ours"); },
         {{"A.DWG", {1, "ann theirs"}}, {"B.DWG", {2, "bob"}}, {"C.DWG", {3, "cy"}}},
         {{"A.DWG", {1, "ann theirs"}}, {"B.DWG", {2, "bob"}}, {"C.DWG", {3, "cy"}}},
         {"Changed by both: A.DWG"},
         {"A.DWG", "ann ours"}},
        {"each edits and removes drawings the other left alone",
         [] {
             // A is changed only here, B is removed only here and C is changed only by the other.
             // No name is touched twice, so the three changes combine without a conflict, and the
             // notice counts just ours: 1 changed, 1 removed.
             Edit("A.DWG", "ann ours");
             Remove("B.DWG");
         },
         {{"A.DWG", {1, "ann"}}, {"B.DWG", {2, "bob"}}, {"C.DWG", {3, "cy theirs"}}},
         {{"A.DWG", {1, "ann ours"}}, {"C.DWG", {3, "cy theirs"}}},
         {"0 added, 1 changed, 1 removed"},
         {}},
        {"a folder added while the other adds a drawing",
         [this] {
             // The file must exist on the host before the folder is added, or there is nothing to
             // find. The entry gets the blank placeholder as its client, hence the single space in
             // the merged row, and moves to 5 because the other's D holds 4.
             WriteHostFile("NEW/E.DWG", "e");
             EXPECT_EQ(AddFolderDrawings("C:\\NEW", "*.DWG", false, {}).Added, 1);
         },
         {{"A.DWG", {1, "ann"}},
          {"B.DWG", {2, "bob"}},
          {"C.DWG", {3, "cy"}},
          {"D.DWG", {4, "dan"}}},
         {{"A.DWG", {1, "ann"}},
          {"B.DWG", {2, "bob"}},
          {"C.DWG", {3, "cy"}},
          {"D.DWG", {4, "dan"}},
          {"E.DWG", {5, " "}}},
         {"1 added"},
         {}},
        {"another program replaced the file wholesale",
         [] {
             // The new file has none of A, B and C, so they look removed by the other. B and C are
             // unchanged here and go; A was edited here and stays. Its number 1 now belongs to X,
             // so A becomes 3, after the other's highest number 2, and E becomes 4.
             Edit("A.DWG", "ann ours");
             Add("E.DWG", "eve");
         },
         {{"X.DWG", {1, "xavier"}}, {"Y.DWG", {2, "yves"}}},
         {{"X.DWG", {1, "xavier"}},
          {"Y.DWG", {2, "yves"}},
          {"A.DWG", {3, "ann ours"}},
          {"E.DWG", {4, "eve"}}},
         {"1 added", "Removed by the other but changed here, so kept: A.DWG"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A kept file left by an earlier row would defeat the check below that it exists only for
        // rows with conflicts.
        std::filesystem::remove(HostPath(KeptEntriesFileName));
        WriteHostFile("vesk.dat", FileOf(kRead));
        Renew();
        InitSettingsStore();
        LoadAtStart();
        // Our change and the other's file both come after the load, so kRead is the base for each
        // row. Were the other's file in place before the load, there would be nothing to merge.
        c.ours();
        SaveAsTheOther(c.theirs);
        EXPECT_EQ(TheCatalogue().Save(), "");
        // Memory must match the file after the save, otherwise the user would go on editing a
        // catalogue without the other's changes. It is checked before OnDisk, which loads the
        // catalogue anew.
        EXPECT_EQ(InMemory(), c.merged) << "the merged catalogue is the one in memory";
        const std::string told = TheCatalogue().TakeSaveNotice();
        EXPECT_NE(told.find("saved by someone else"), std::string::npos) << told;
        for (const auto& part : c.told)
            EXPECT_NE(told.find(part), std::string::npos) << part << " in: " << told;
        EXPECT_EQ(OnDisk(), c.merged);
        for (const auto& part : c.kept)
            EXPECT_NE(Kept().find(part), std::string::npos) << part << " in: " << Kept();
        // Holds both ways: the file is there when the row expects a conflict and absent when it
        // does not.
        EXPECT_EQ(HostFileExists(KeptEntriesFileName), !c.kept.empty());
        SaveCatalogueQuietly();
    }
}

// Another session's save that lands while this one's file is being written.
class SavesMeanwhile : public FailingHostIo {
  public:
    // The action to run inside this session's save. It is used up by the first Fsync; when it is
    // empty, Fsync just passes through.
    std::function<void()> During;
    int Fsync(int fd) noexcept override {
        if (During) {
            // The action is taken out before it runs, so a later Fsync, or one made during the
            // action itself, does not start it again. The explicit null is needed because a
            // moved-from std::function is not guaranteed to be empty.
            const auto save = std::move(During);
            During = nullptr;
            save();
        }
        return FailingHostIo::Fsync(fd);
    }
};

// The file still matches the loaded one when the save begins, so a check made only at the start
// would miss the change. E was numbered 4, D arrives with 4 in the middle of the save, and E has
// to end as 5.
TEST_F(Sharing, ASaveThatLandsWhileThisOneIsWrittenIsMergedToo) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    LoadAtStart();
    Add("E.DWG", "eve");
    SavesMeanwhile io;
    io.During = [&] {
        SaveAsTheOther({{"A.DWG", {1, "ann"}},
                        {"B.DWG", {2, "bob"}},
                        {"C.DWG", {3, "cy"}},
                        {"D.DWG", {4, "dan"}}});
    };
    fs_->SetIo(&io);
    EXPECT_EQ(TheCatalogue().Save(), "");
    // The fixture's own I/O goes back before the local one is destroyed at the end of the test,
    // and before OnDisk reads the file.
    fs_->SetIo(&io_);
    EXPECT_NE(TheCatalogue().TakeSaveNotice().find("saved by someone else"), std::string::npos);
    EXPECT_EQ(OnDisk(), (Entries{{"A.DWG", {1, "ann"}},
                                 {"B.DWG", {2, "bob"}},
                                 {"C.DWG", {3, "cy"}},
                                 {"D.DWG", {4, "dan"}},
                                 {"E.DWG", {5, "eve"}}}));
}

// After a merge the merged catalogue becomes the new base. If the old base were kept, the next
// save would take this session's own file for someone else's.
TEST_F(Sharing, AMergedCatalogueIsTheOneReadForTheNextSave) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    LoadAtStart();
    Add("E.DWG", "eve");
    // B and C are missing from this file and unchanged here, so the merge drops them. E follows
    // D's 4 and becomes 5.
    SaveAsTheOther({{"A.DWG", {1, "ann"}}, {"D.DWG", {4, "dan"}}});
    ASSERT_EQ(TheCatalogue().Save(), "");
    // Taking the notice also empties it, so the check after the next save sees only what that save
    // has to tell.
    TheCatalogue().TakeSaveNotice();
    // This session's own saves are not someone else's: the next one merges nothing.
    Edit("A.DWG", "ann again");
    ASSERT_EQ(TheCatalogue().Save(), "");
    EXPECT_EQ(TheCatalogue().TakeSaveNotice(), "");
    const Entries expected = {
        {"A.DWG", {1, "ann again"}}, {"D.DWG", {4, "dan"}}, {"E.DWG", {5, "eve"}}};
    EXPECT_EQ(OnDisk(), expected);
    // A second conflict is added to the kept file, the first stays.
    LoadAtStart();
    Edit("D.DWG", "first");
    // With only D in the other's file, A and E go as removed and D is changed on both sides. The
    // catalogue takes \"other first\" and ours is set aside.
    SaveAsTheOther({{"D.DWG", {4, "other first"}}});
    ASSERT_EQ(TheCatalogue().Save(), "");
    // No reload in between: D now reads \"other first\" in memory, and that is the base for this
    // second conflict.
    Edit("D.DWG", "second");
    SaveAsTheOther({{"D.DWG", {4, "other second"}}});
    ASSERT_EQ(TheCatalogue().Save(), "");
    EXPECT_NE(Kept().find("first"), std::string::npos) << Kept();
    EXPECT_NE(Kept().find("second"), std::string::npos) << Kept();
}

// A conflict leaves our version out of the catalogue, so the kept file is its only place on disk.
// If that file cannot be written, the save has to stop before it replaces the catalogue.
TEST_F(Sharing, ConflictsThatCannotBeKeptAsideStopTheSaveUntilTheyCanBe) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    WriteHostFile(KeptEntriesFileName, "earlier conflicts\r\n");
    LoadAtStart();
    Edit("A.DWG", "ann ours");
    const Entries theirs = {{"A.DWG", {1, "ann theirs"}}, {"B.DWG", {2, "bob"}}};
    SaveAsTheOther(theirs);
    const auto theirBytes = ReadHostFile("vesk.dat");
    io_.ReadOnlyName = KeptEntriesFileName;
    const std::string failure = TheCatalogue().Save();
    EXPECT_NE(failure.find("could not be kept"), std::string::npos) << failure;
    EXPECT_NE(failure.find(KeptEntriesFileName), std::string::npos) << failure;
    // The other's file is untouched byte for byte, and our edit is still in memory for the retry
    // below.
    EXPECT_EQ(ReadHostFile("vesk.dat"), theirBytes);
    TheCatalogue().TakeSaveNotice();
    io_.ReadOnlyName.clear();
    EXPECT_EQ(TheCatalogue().Save(), "");
    // Position 0 shows that the older text still opens the file and the new conflict was put after
    // it.
    EXPECT_EQ(Kept().find("earlier conflicts"), 0u) << Kept();
    EXPECT_NE(Kept().find("ann ours"), std::string::npos) << Kept();
    // The result equals the other's catalogue: our edit of A went to the kept file, and C, removed
    // by the other and unchanged here, is gone.
    EXPECT_EQ(OnDisk(), theirs);
}

// The kept file grows by what is added to its end; what it held stays byte for byte, and a last
// line without its end gets one before the new entries.
TEST_F(Sharing, TheKeptFileKeepsWhatItHeld) {
    const std::string earlier = std::string(200000, 'x') + "\nno line end";
    WriteHostFile(KeptEntriesFileName, earlier);
    WriteHostFile("vesk.dat", FileOf(kRead));
    LoadAtStart();
    Edit("A.DWG", "ann ours");
    SaveAsTheOther({{"A.DWG", {1, "ann theirs"}}});
    ASSERT_EQ(TheCatalogue().Save(), "");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // prefix is the whole earlier text, the line end that it lacked, and the beginning of the new
    // entry.
    EXPECT_EQ(Kept().rfind(earlier + "\r\nKept ", 0), 0u);
    EXPECT_NE(Kept().find("ann ours"), std::string::npos);
}

// No file existed at the load, so the base is empty and whatever is in the file now counts as
// added by the other. Its A keeps number 1, and our E moves to 2.
TEST_F(Sharing, AFileThatAppearedSinceTheStartIsMergedToo) {
    LoadAtStart();
    Add("E.DWG", "eve");
    SaveAsTheOther({{"A.DWG", {1, "ann"}}});
    ASSERT_EQ(TheCatalogue().Save(), "");
    EXPECT_EQ(OnDisk(), (Entries{{"A.DWG", {1, "ann"}}, {"E.DWG", {2, "eve"}}}));
}

TEST_F(Sharing, ADamagedFileOfTheOthersIsKeptAsideAndLosesNothingOfThisSession) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    LoadAtStart();
    Add("E.DWG", "eve");
    std::vector<uint8_t> damaged = FileOf({{"A.DWG", {1, "ann theirs"}},
                                           {"B.DWG", {2, "bob"}},
                                           {"C.DWG", {3, "cy"}},
                                           {"D.DWG", {4, "dan"}}});
    damaged.resize(damaged.size() - 40);  // C is read whole, D is cut
    WriteHostFile("other.tmp", damaged);
    std::filesystem::rename(HostPath("other.tmp"), HostPath("vesk.dat"));
    ASSERT_EQ(TheCatalogue().Save(), "");
    const std::string told = TheCatalogue().TakeSaveNotice();
    EXPECT_NE(told.find("vesk.dat.damaged"), std::string::npos) << told;
    // The copy holds the cut file exactly, so what could not be read from it is not lost with the
    // save.
    EXPECT_EQ(ReadHostFile("vesk.dat.damaged"), damaged);
    // D was cut and never known to this session, so it is missing here. The highest number read is
    // C's 3, which leaves E with 4.
    EXPECT_EQ(OnDisk(), (Entries{{"A.DWG", {1, "ann theirs"}},
                                 {"B.DWG", {2, "bob"}},
                                 {"C.DWG", {3, "cy"}},
                                 {"E.DWG", {4, "eve"}}}));
    // Cut before C: this session's C, which the other may never have removed, stays.
    LoadAtStart();
    Edit("E.DWG", "eve again");
    damaged = FileOf({{"A.DWG", {1, "ann"}}, {"B.DWG", {2, "bob"}}, {"C.DWG", {3, "cy"}}});
    damaged.resize(damaged.size() - 40);
    WriteHostFile("other.tmp", damaged);
    std::filesystem::rename(HostPath("other.tmp"), HostPath("vesk.dat"));
    ASSERT_EQ(TheCatalogue().Save(), "");
    // In a whole file, a missing entry that is unchanged here counts as removed. A cut file cannot
    // show that, so C is kept from memory and the notice says so.
    EXPECT_NE(TheCatalogue().TakeSaveNotice().find("missing from the damaged file"),
              std::string::npos);
    // A goes back to \"ann\": this session had loaded \"ann theirs\" and left it alone, so the
    // other's version stands. E was edited here and keeps its 4, still above C's 3.
    EXPECT_EQ(OnDisk(), (Entries{{"A.DWG", {1, "ann"}},
                                 {"B.DWG", {2, "bob"}},
                                 {"C.DWG", {3, "cy"}},
                                 {"E.DWG", {4, "eve again"}}}));
}

// A file that cannot be read cannot be merged, and writing over it would lose the other's changes.
// The save fails instead and keeps ours in memory.
TEST_F(Sharing, AnotherSaveThatCannotBeReadIsNeverOverwritten) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    LoadAtStart();
    Add("E.DWG", "eve");
    SaveAsTheOther({{"A.DWG", {1, "ann"}}});
    const auto theirs = ReadHostFile("vesk.dat");
    io_.UnreadableName = "/vesk.dat";
    const std::string failure = TheCatalogue().Save();
    io_.UnreadableName.clear();
    EXPECT_NE(failure.find("cannot be read now"), std::string::npos) << failure;
    EXPECT_EQ(ReadHostFile("vesk.dat"), theirs);
    // Once it can be read, the changes join it.
    ASSERT_EQ(TheCatalogue().Save(), "");
    // The retry merges as usual: B and C were removed by the other, and E drops from 4 to 2, right
    // after A's 1.
    EXPECT_EQ(OnDisk(), (Entries{{"A.DWG", {1, "ann"}}, {"E.DWG", {2, "eve"}}}));
}

// The holder of a lock that a live process has: the process that started these tests.
std::string LiveLock() {
    // Starting from this process's own details leaves the holder on the same machine, where its
    // process number can be looked up.
    dos::LockHolder holder = dos::ThisProcess();
    holder.User = "olga";
    // The parent process differs from this one, so the lock is not taken for our own, and it is
    // running, so the lock is not taken for one left behind.
    holder.Process = getppid();
    return dos::LockText(holder);
}

// The answers below are plain functions and cannot capture a test's locals, so they record here
// whom they were asked about. It keeps its value between tests; those that expect no question
// clear it first.
std::string lastAsked;
TShareChoice AnswerReadOnly(const std::string& who) {
    lastAsked = who;
    return TShareChoice::ReadOnly;
}
TShareChoice AnswerGoOn(const std::string& who) {
    lastAsked = who;
    return TShareChoice::GoOn;
}

TEST_F(Sharing, TheFirstSessionHoldsTheLockUntilItsEnd) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    lastAsked.clear();
    // The handler would let the session go on, but its real use here is to record a question if
    // one is asked.
    const TLoadReport report = OpenCatalogueAndSettings({&AnswerGoOn});
    EXPECT_TRUE(report.Messages.empty());
    EXPECT_EQ(lastAsked, "") << "nobody else has it: nothing to ask";
    EXPECT_FALSE(TheCatalogue().ReadOnly());
    EXPECT_TRUE(HostFileExists(CatalogueLockName));
    Add("E.DWG", "eve");
    EXPECT_EQ(SaveAndClose(), "");
    EXPECT_FALSE(HostFileExists(CatalogueLockName));
}

TEST_F(Sharing, ALaterSessionIsToldWhoHasTheCatalogueAndMayOnlyLook) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    const std::string lock = LiveLock();
    WriteHostFile(CatalogueLockName, lock);
    const TLoadReport report = OpenCatalogueAndSettings({&AnswerReadOnly});
    // The 8 characters are exactly \"olga on \"; the machine's name after them differs from host
    // to host.
    EXPECT_EQ(lastAsked.substr(0, 8), "olga on ");
    ASSERT_FALSE(report.Messages.empty());
    EXPECT_NE(report.Messages[0].find("olga"), std::string::npos);
    EXPECT_NE(report.Messages[0].find("read-only"), std::string::npos);
    EXPECT_TRUE(TheCatalogue().ReadOnly());
    EXPECT_NE(TheCatalogue().ReadOnlyRefusal().find("olga"), std::string::npos);
    EXPECT_EQ(Drawings()->Count(), 3) << "the catalogue is there to look at";
    EXPECT_NE(SaveSettings().find("read-only"), std::string::npos);
    EXPECT_FALSE(HostFileExists("vesk.cfg"));
    // Marks the catalogue as changed, so that closing has a reason to save. Without it, the
    // unchanged file below would prove nothing.
    TheCatalogue().NoteChange();
    // Closing a read-only session reports no failure, although nothing is written.
    EXPECT_EQ(SaveAndClose(), "");
    EXPECT_EQ(ReadHostFile("vesk.dat"), FileOf(kRead));
    EXPECT_EQ(ReadHostFile(CatalogueLockName), std::vector<uint8_t>(lock.begin(), lock.end()))
        << "the other's lock stays";
}

TEST_F(Sharing, ALaterSessionThatGoesOnSavesBesideTheFirst) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    const std::string lock = LiveLock();
    WriteHostFile(CatalogueLockName, lock);
    const TLoadReport report = OpenCatalogueAndSettings({&AnswerGoOn});
    ASSERT_FALSE(report.Messages.empty());
    EXPECT_NE(report.Messages[0].find("as well"), std::string::npos);
    EXPECT_FALSE(TheCatalogue().ReadOnly());
    Add("E.DWG", "eve");
    // B and C go as removed by the other, and E moves from 4 to 5 behind D. Going on without the
    // lock therefore costs neither session its additions.
    SaveAsTheOther({{"A.DWG", {1, "ann"}}, {"D.DWG", {4, "dan"}}});
    EXPECT_EQ(TheCatalogue().Save(), "");
    EXPECT_EQ(ReadHostFile(CatalogueLockName), std::vector<uint8_t>(lock.begin(), lock.end()))
        << "the first session's lock stays";
    // Once the first has ended, the next save takes the lock, and the end lets it go.
    std::filesystem::remove(HostPath(CatalogueLockName));
    Add("F.DWG", "fay");
    EXPECT_EQ(TheCatalogue().Save(), "");
    const std::vector<uint8_t> taken = ReadHostFile(CatalogueLockName);
    // The lock now names this process, so the save took over the place that the first session had
    // left.
    EXPECT_EQ(dos::ParseLockText(std::string(taken.begin(), taken.end())).Process, getpid());
    EXPECT_EQ(SaveAndClose(), "");
    EXPECT_FALSE(HostFileExists(CatalogueLockName));
    EXPECT_EQ(OnDisk(), (Entries{{"A.DWG", {1, "ann"}},
                                 {"D.DWG", {4, "dan"}},
                                 {"E.DWG", {5, "eve"}},
                                 {"F.DWG", {6, "fay"}}}));
}

// Another VESK saving now holds the save lock beside the catalogue: this save waits for it,
// tells the user once the wait grows long, and after the bound fails with the holder's name,
// leaving the file as it was. A lock whose holder has ended is no obstacle.
TEST_F(Sharing, ASaveWaitsForAnotherSaveOfTheSameFile) {
    using namespace std::chrono_literals;
    WriteHostFile("vesk.dat", FileOf(kRead));
    LoadAtStart();
    Add("E.DWG", "eve");
    // This lock sits beside the catalogue under its name plus an ending and covers a single save.
    // It is separate from CatalogueLockName, which a session holds from start to end.
    WriteHostFile(std::string(CatalogueFileName) + SaveLockEnding, LiveLock());
    // The bound is cut to 300 ms and the notice comes after 100 ms, so the test sees both without
    // a long wait.
    SetSaveLockWait(300ms, 100ms);
    std::vector<std::string> told;
    SetSaveWaitNotifier([&](const std::string& text) { told.push_back(text); });
    const std::string failure = TheCatalogue().Save();
    EXPECT_NE(failure.find("vesk.dat is being saved by olga on "), std::string::npos) << failure;
    EXPECT_NE(failure.find("not made"), std::string::npos) << failure;
    EXPECT_EQ(ReadHostFile("vesk.dat"), FileOf(kRead));
    // One call puts the notice up and one with an empty text takes it down, even though the save
    // failed.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].find("Waiting for olga on "), 0u) << told[0];
    EXPECT_NE(told[0].find("who is saving vesk.dat"), std::string::npos) << told[0];
    EXPECT_EQ(told[1], "") << "the notice goes when the wait is over";

    dos::LockHolder ended = dos::ThisProcess();
    // The value is 2147483632, far above the 4194304 that Linux allows at most, so the holder
    // cannot be found running and the save goes ahead without waiting.
    ended.Process = 0x7FFFFFF0;  // no process has a number that high
    WriteHostFile(std::string(CatalogueFileName) + SaveLockEnding, dos::LockText(ended));
    told.clear();
    EXPECT_EQ(TheCatalogue().Save(), "");
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(OnDisk(), (Entries{{"A.DWG", {1, "ann"}},
                                 {"B.DWG", {2, "bob"}},
                                 {"C.DWG", {3, "cy"}},
                                 {"E.DWG", {4, "eve"}}}));
    // The save replaced the dead holder's lock with its own use of the name and removed it when
    // done.
    EXPECT_FALSE(HostFileExists(std::string(CatalogueFileName) + SaveLockEnding));
    // The notifier refers to the local list of texts and must not outlive it. The wait is set
    // again as well, so the short times do not stay in force for later saves.
    SetSaveWaitNotifier({});
    SetSaveLockWait(30s, 1s);
}

// A merge is told once the file that holds it is written: a save that fails after merging says
// nothing of what it merged, and the next one that succeeds tells it.
TEST_F(Sharing, AMergeIsToldOnlyWhenTheFileHoldsIt) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    LoadAtStart();
    Add("E.DWG", "eve");
    SaveAsTheOther({{"A.DWG", {1, "ann"}}, {"D.DWG", {4, "dan"}}});
    const auto theirs = ReadHostFile("vesk.dat");
    io_.DiskFull = true;
    EXPECT_NE(TheCatalogue().Save().find("could not be written"), std::string::npos);
    io_.DiskFull = false;
    // Telling of a merge now would be false, since the file on disk is still the other's alone.
    EXPECT_EQ(TheCatalogue().TakeSaveNotice(), "");
    EXPECT_EQ(ReadHostFile("vesk.dat"), theirs);
    ASSERT_EQ(TheCatalogue().Save(), "");
    // E is still counted as added, so the failed attempt did not use up the report.
    EXPECT_NE(TheCatalogue().TakeSaveNotice().find("1 added"), std::string::npos);
    EXPECT_EQ(OnDisk(),
              (Entries{{"A.DWG", {1, "ann"}}, {"D.DWG", {4, "dan"}}, {"E.DWG", {5, "eve"}}}));
}

// Another user planted vesk.kept as a link to one of this user's files: the conflict is not
// appended there; the save stops and says whose link it is, and the file stays as it was.
TEST_F(Sharing, APlantedKeptFileIsNeverFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user can only be made by root";
    WriteHostFile("vesk.dat", FileOf(kRead));
    WriteHostFile("profile", "private settings\n");
    ASSERT_EQ(symlink(HostPath("profile").c_str(), HostPath(KeptEntriesFileName).c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and give away the profile
    // file.
    ASSERT_EQ(lchown(HostPath(KeptEntriesFileName).c_str(), 65534, 65534), 0);
    LoadAtStart();
    Edit("A.DWG", "ann ours");
    SaveAsTheOther({{"A.DWG", {1, "ann theirs"}}});
    const auto theirs = ReadHostFile("vesk.dat");
    const std::string failure = TheCatalogue().Save();
    EXPECT_NE(failure.find("vesk.kept is a symbolic link of another user (nobody)"),
              std::string::npos)
        << failure;
    // The refusal has to come before anything is written through the link: neither its target nor
    // the catalogue has changed.
    EXPECT_EQ(HostText("profile"), "private settings\n");
    EXPECT_EQ(ReadHostFile("vesk.dat"), theirs);
}

// Counts the questions about an unreadable lock. The two answers below take no name, because such
// a lock does not say who holds it.
int unreadableAsked = 0;
TShareChoice TakeItOver() {
    ++unreadableAsked;
    return TShareChoice::TakeOver;
}
TShareChoice OnlyLook() {
    ++unreadableAsked;
    return TShareChoice::ReadOnly;
}

// A lock file that is no lock (garbage, a forged text) is asked about once, and not as someone's
// lock: taken over, it is this session's lock, gone at its end, so the next start asks nothing.
TEST_F(Sharing, ALockThatCannotBeReadIsAskedAboutOnce) {
    WriteHostFile("vesk.dat", FileOf(kRead));
    // It begins like a lock, but its process line holds no number, so there is no holder whose
    // life could be checked.
    WriteHostFile(CatalogueLockName, "VESK lock\nuser ?\nhost ?\nprocess none\n");
    lastAsked.clear();
    unreadableAsked = 0;
    // The first handler answers for a lock with a known holder, the third for one that cannot be
    // read. The counter and lastAsked together show which of them was called.
    TLoadReport report = OpenCatalogueAndSettings({&AnswerGoOn, nullptr, &OnlyLook});
    EXPECT_EQ(unreadableAsked, 1);
    EXPECT_EQ(lastAsked, "") << "not asked a second time, as someone's lock";
    EXPECT_TRUE(TheCatalogue().ReadOnly());
    SaveCatalogueQuietly();
    EXPECT_TRUE(HostFileExists(CatalogueLockName)) << "a lock not taken over stays";

    // The same unreadable file is still there, so the question comes again and the count goes from
    // 1 to 2.
    report = OpenCatalogueAndSettings({&AnswerGoOn, nullptr, &TakeItOver});
    EXPECT_EQ(unreadableAsked, 2);
    EXPECT_EQ(lastAsked, "");
    EXPECT_TRUE(report.Messages.empty());
    EXPECT_FALSE(TheCatalogue().ReadOnly());
    const std::vector<uint8_t> taken = ReadHostFile(CatalogueLockName);
    EXPECT_EQ(dos::ParseLockText(std::string(taken.begin(), taken.end())).Process, getpid());
    SaveCatalogueQuietly();
    EXPECT_FALSE(HostFileExists(CatalogueLockName));

    static_cast<void>(OpenCatalogueAndSettings({&AnswerGoOn, nullptr, &TakeItOver}));
    EXPECT_EQ(unreadableAsked, 2) << "nothing is asked at the next start";
    EXPECT_EQ(lastAsked, "");
}

// Copies aside fail (too little room for one) while the catalogue itself can still be written.
class NoRoomForCopies : public FailingHostIo {
  public:
    // Can be switched off between the load and the save, so that a copy refused at the start
    // succeeds later.
    bool Refuse = true;
    int Open(const char* path, int flags, mode_t mode) noexcept override {
        // Only creating a file with .damaged in its path is refused. Reading such a file, and
        // writing vesk.dat or vesk.dat.new, goes on to the base class.
        if (Refuse && (flags & O_CREAT) != 0 &&
            std::string(path).find(".damaged") != std::string::npos) {
            // Failing as open does, with -1 and errno set, makes the caller see an ordinary full
            // disk.
            errno = ENOSPC;
            return -1;
        }
        return FailingHostIo::Open(path, flags, mode);
    }
};

TEST_F(Sharing, ADamagedCatalogueWithoutACopyIsNeverReplaced) {
    // One round never gets its copy and must write beside the damaged file; the other gets it at
    // the save and may then replace the file.
    for (const bool copyLater : {false, true}) {
        SCOPED_TRACE(copyLater ? "a copy can be made by the save" : "no copy can be made");
        // Copies or a vesk.dat.new left from the first round would upset the existence checks of
        // the second.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::vector<uint8_t> damaged = FileOf(kRead);
        damaged.resize(damaged.size() - 10);
        WriteHostFile("vesk.dat", damaged);
        // With access for the owner alone, any wider rights on a file made from this one show up
        // in the checks below.
        std::filesystem::permissions(HostPath("vesk.dat"), std::filesystem::perms(0600));
        NoRoomForCopies io;
        fs_->SetIo(&io);
        Renew();
        InitSettingsStore();
        const TLoadReport report = LoadAtStart();
        ASSERT_EQ(report.Messages.size(), 1u);
        // The load already knows that no copy could be made, so the user learns at the start where
        // saves will go.
        EXPECT_NE(report.Messages[0].find("vesk.dat.new"), std::string::npos) << report.Messages[0];
        Add("E.DWG", "eve");
        io.Refuse = !copyLater;
        EXPECT_EQ(TheCatalogue().Save(), "");
        const std::string told = TheCatalogue().TakeSaveNotice();
        if (copyLater) {
            EXPECT_EQ(ReadHostFile("vesk.dat.damaged"), damaged);
            const auto perms = std::filesystem::status(HostPath("vesk.dat.damaged")).permissions();
            // The mask 0077 picks the rights of group and others; none of them may be set.
            EXPECT_EQ(static_cast<unsigned>(perms) & 0077, 0u) << "no wider than vesk.dat's";
            EXPECT_NE(told.find("vesk.dat.damaged"), std::string::npos) << told;
            EXPECT_EQ(OnDisk().count("E.DWG"), 1u);
            EXPECT_FALSE(HostFileExists("vesk.dat.new"));
        } else {
            EXPECT_EQ(ReadHostFile("vesk.dat"), damaged);
            EXPECT_NE(told.find("saved as vesk.dat.new"), std::string::npos) << told;
            // Every save of the run goes there, and holds the whole catalogue.
            Add("F.DWG", "fay");
            EXPECT_EQ(TheCatalogue().Save(), "");
            EXPECT_EQ(ReadHostFile("vesk.dat"), damaged);
            // The second save writes to the same vesk.dat.new again and does not move on to a
            // numbered name.
            EXPECT_FALSE(HostFileExists("vesk.dat.new1"));
            const auto perms = std::filesystem::status(HostPath("vesk.dat.new")).permissions();
            EXPECT_EQ(static_cast<unsigned>(perms) & 0077, 0u) << "no wider than vesk.dat's";
            // Put in the catalogue's place, the file can be read by OnDisk, which shows that it is
            // a complete catalogue in itself.
            std::filesystem::rename(HostPath("vesk.dat.new"), HostPath("vesk.dat"));
            const Entries saved = OnDisk();
            // A and B were readable in the cut file and C was not; with E and F added that makes
            // 4.
            EXPECT_EQ(saved.size(), 4u) << ::testing::PrintToString(saved);
        }
        SaveCatalogueQuietly();
        // The I/O object belongs to this round of the loop, so the fixture's own goes back before
        // it is destroyed, but after the closing save.
        fs_->SetIo(&io_);
    }
}

}  // namespace
