/*
 * Writes catalogue files whose stated count and real number of records can differ, then checks
 * what loading, opening and saving make of more drawings than MaxCollectionSize. FileOf makes the
 * bytes, WriteHostFile stores them as vesk.dat, and the same bytes are later compared with
 * vesk.dat or its .damaged copy to show that nothing was lost. The question about drawings left
 * out is answered by plain functions, which record what they were told in lastTold and asked. Both
 * outlive a test, so the fixture clears them before each one.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/catalogue_share.h"
#include "drawings/open_at_start.h"
#include "platform/dos/file_lock.h"
#include "support/catalogue_start.h"

namespace {

// A catalogue file of stored records D00000.DWG, ... under a count that may say otherwise.
std::vector<uint8_t> FileOf(int records, int count) {
    Bytes b;
    // The count goes into the header twice and does not steer the loop below, so a file can claim
    // 32000 records and hold 16000.
    b.U16(101).U16(static_cast<uint16_t>(count)).U16(static_cast<uint16_t>(count)).U16(100);
    for (int i = 0; i < records; ++i) {
        char name[16];
        // Five digits keep the names in numeric order when sorted as text. Even the largest int
        // gives 15 characters and the closing null, which just fills the buffer.
        std::snprintf(name, sizeof name, "D%05d.DWG", i);
        // Numbers start at 1, so the highest number among the first n records is n. The first test
        // relies on this when it compares LastNumber() with the drawings read.
        b.U16(100).U16(static_cast<uint16_t>(i + 1)).Str(name).Str("C:").I32(0).Date("").Date("");
        b.Str(" ").Str(" ").Str(" ").Str(" ").U16(0);
    }
    b.U8(0);
    return b.data;
}

// 16380 + 20 = 16400. The expected messages below spell these numbers out, so a change to either
// constant needs a change to those texts.
constexpr int kOver = MaxCollectionSize + 20;

// Looks for a part of a message, so a test can name just the words it depends on. With no messages
// the answer is false.
bool Holds(const std::vector<std::string>& messages, const std::string& text) {
    for (const std::string& message : messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// Kept outside the fixture because the answering functions are free functions and have no object
// to write to.
std::string lastTold;
int asked = 0;
TUnheldChoice StayReadOnly(const std::string& told) {
    lastTold = told;
    ++asked;
    return TUnheldChoice::ReadOnly;
}
TUnheldChoice GoOn(const std::string& told) {
    lastTold = told;
    ++asked;
    return TUnheldChoice::GoOn;
}
// Leaves asked alone, so that asked counts just the questions about drawings left out.
TShareChoice ShareReadOnly(const std::string&) {
    return TShareChoice::ReadOnly;
}

class OverLimit : public CatalogueTest {
  protected:
    OverLimit() {
        lastTold.clear();
        asked = 0;
    }
};

}  // namespace

TEST_F(OverLimit, EveryRecordThatFitsIsReadAndTheRestCounted) {
    struct Case {
        const char* what;
        int records;
        int count;
        // The smaller of records and MaxCollectionSize, whatever count says.
        int read;
        std::string unheld;  // "" when nothing was left out
        // True where count is larger than records. Being over the limit is not damage in itself:
        // the first case leaves out 20 drawings and still has false here.
        bool damaged;
    } cases[] = {
        {"16,400 whole records", kOver, kOver, MaxCollectionSize,
         "vesk.dat holds 16400 drawings, more than the 16380 a catalogue takes: the first 16380 "
         "were read, 20 drawings beyond them are not in the catalogue.",
         false},
        {"16,000 records counted as 32,000", 16000, 32000, 16000, "", true},
        {"16,400 records counted as 32,000", kOver, 32000, MaxCollectionSize,
         "the first 16380 were read, 20 drawings beyond", true},
        {"16,380 records, all held", MaxCollectionSize, MaxCollectionSize, MaxCollectionSize, "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty directory for each case, or a .damaged copy left by the one before could be
        // taken for this one's.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        const auto file = FileOf(c.records, c.count);
        WriteHostFile("vesk.dat", file);
        // The catalogue is shared by the cases: the 16380 reached in the first could otherwise
        // still stand when the second expects 16000.
        TheCatalogue().SetLastNumber(0);
        const TLoadReport report = LoadAtStart();
        EXPECT_EQ(Drawings()->Count(), c.read);
        EXPECT_EQ(LastNumber(), c.read);
        // An empty expected text would be found in any report, so that case needs a comparison for
        // equality.
        if (c.unheld.empty())
            EXPECT_EQ(report.Unheld, "");
        else
            EXPECT_NE(report.Unheld.find(c.unheld), std::string::npos) << report.Unheld;
        // Checked in both directions: the message must also be absent when the count was right,
        // even if drawings were left out.
        EXPECT_EQ(Holds(report.Messages, std::to_string(c.read) + " drawings could be read"),
                  c.damaged);
        // Whatever a save writes, the file as it was is kept first.
        TheCatalogue().NoteChange();
        EXPECT_EQ(SaveAndClose(), "");
        if (c.damaged || !c.unheld.empty()) {
            EXPECT_EQ(ReadHostFile("vesk.dat.damaged"), file);
            EXPECT_FALSE(HostFileExists("vesk.dat.damaged1")) << "kept once";
        }
    }
}

TEST_F(OverLimit, ACatalogueOverTheLimitOpensReadOnlyAndIsNeverSavedSmaller) {
    const auto file = FileOf(kOver, kOver);
    WriteHostFile("vesk.dat", file);
    const TLoadReport report = OpenCatalogueAndSettings({&ShareReadOnly, &StayReadOnly});
    EXPECT_EQ(asked, 1);
    EXPECT_NE(lastTold.find("20 drawings beyond them"), std::string::npos) << lastTold;
    EXPECT_TRUE(TheCatalogue().ReadOnly());
    EXPECT_TRUE(Holds(report.Messages, "open read-only, so that no save drops them"));
    EXPECT_NE(TheCatalogue().ReadOnlyRefusal().find("more drawings than a catalogue takes"),
              std::string::npos)
        << TheCatalogue().ReadOnlyRefusal();
    EXPECT_EQ(Drawings()->Count(), MaxCollectionSize);
    // A change in memory, to give the save something it could write. The file must still equal the
    // original bytes afterwards, and with nothing overwritten no copy is set aside.
    Drawings()->DeleteAt(0);
    EXPECT_EQ(SaveAndClose(), "");
    EXPECT_EQ(ReadHostFile("vesk.dat"), file);
    EXPECT_FALSE(HostFileExists("vesk.dat.damaged"));
}

TEST_F(OverLimit, GoingOnKnowinglySavesWhatWasReadAndKeepsTheWholeFileAside) {
    const auto file = FileOf(kOver, kOver);
    WriteHostFile("vesk.dat", file);
    const TLoadReport report = OpenCatalogueAndSettings({&ShareReadOnly, &GoOn});
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(TheCatalogue().ReadOnly());
    EXPECT_FALSE(Holds(report.Messages, "read-only"));
    // Leaves 16380 - 1 = 16379 drawings, so the saved file is within the limit and loads again
    // with nothing left out.
    Drawings()->DeleteAt(0);
    EXPECT_EQ(TheCatalogue().Save(), "");
    EXPECT_NE(TheCatalogue().TakeSaveNotice().find("vesk.dat.damaged"), std::string::npos);
    EXPECT_EQ(ReadHostFile("vesk.dat.damaged"), file);
    // Takes the collection away before loading, so that the count below is of drawings read back
    // from the saved file.
    TheCatalogue().SetDrawings(nullptr);
    EXPECT_TRUE(LoadAtStart().Unheld.empty());
    EXPECT_EQ(Drawings()->Count(), MaxCollectionSize - 1);
}

TEST_F(OverLimit, ASessionReadOnlyForAnotherIsToldWithoutASecondQuestion) {
    WriteHostFile("vesk.dat", FileOf(kOver, kOver));
    // Another user's VESK that still runs: the parent process stands for it.
    dos::LockHolder holder = dos::ThisProcess();
    // Only the user and the process are replaced; the rest of the lock text still describes this
    // process. The lock must be in place before the catalogue is opened.
    holder.User = "olga";
    holder.Process = getppid();
    WriteHostFile(CatalogueLockName, dos::LockText(holder));
    const TLoadReport report = OpenCatalogueAndSettings({&ShareReadOnly, &GoOn});
    // GoOn would have allowed saving, but ShareReadOnly has already settled the session as
    // read-only, so it is not called. The drawings left out are still reported.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(TheCatalogue().ReadOnly());
    EXPECT_TRUE(Holds(report.Messages, "20 drawings beyond them"));
}
