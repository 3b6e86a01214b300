/*
 * Runs the fuzz targets' entries as ordinary tests, on inputs kept on disk, on real slides and on
 * seeds built in memory. An entry answers with text, and empty text means the input passed.
 * Targets are looked up by name, so a corpus folder must be named exactly like its target. One
 * test also holds the committed seeds to the bytes the program generates now.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/entries/fuzz_entries.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace {

const std::filesystem::path kFuzzDir = VESK_FUZZ_DIR;

// Feeds every file below fuzz/<folder>/<target>/ to that target's entry; how many there were.
int Replay(const std::string& folder) {
    int files = 0;
    const std::filesystem::path top = kFuzzDir / folder;
    // A missing folder counts as no files: that fails the corpus test, which wants more than zero,
    // but not the regressions replay, whose count is ignored.
    if (!std::filesystem::exists(top))
        return 0;
    for (const auto& dir : std::filesystem::directory_iterator(top)) {
        if (!dir.is_directory())
            continue;
        const fuzz::TFuzzTarget* target = fuzz::FindFuzzTarget(dir.path().filename().string());
        EXPECT_NE(target, nullptr) << dir.path() << " names no fuzz target";
        // EXPECT_NE records the failure but runs on, so the null target must be skipped before
        // Entry is reached.
        if (target == nullptr)
            continue;
        for (const auto& file : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (!file.is_regular_file())
                continue;
            ++files;
            EXPECT_EQ(target->Entry(FileBytes(file.path())), "") << file.path();
        }
    }
    return files;
}

TEST(FuzzCorpus, EveryKeptInputReadsCleanly) {
    EXPECT_GT(Replay("corpus"), 0);
    Replay("regressions");
}

// The slide targets' fuzzing starts from the real slides too: each must read cleanly there.
TEST(FuzzCorpus, TheRealSlidesReadCleanly) {
    for (const char* name : {"slide_reader", "slide_render"}) {
        const fuzz::TFuzzTarget* target = fuzz::FindFuzzTarget(name);
        ASSERT_NE(target, nullptr) << name;
        int files = 0;
        for (const auto& file : std::filesystem::directory_iterator(TestData("slides"))) {
            const auto extension = file.path().extension();
            // The comparison is case-sensitive: a file ending in .SLD is passed over and not
            // counted.
            if (extension != ".sld" && extension != ".slb")
                continue;
            ++files;
            EXPECT_EQ(target->Entry(FileBytes(file.path())), "") << name << " " << file.path();
        }
        // The exact count keeps an emptied directory from passing unnoticed; adding or removing a
        // slide means changing it.
        EXPECT_EQ(files, 5) << name;
    }
}

TEST(FuzzCorpus, TheCommittedSeedsAreWhatTheProgramWrites) {
    for (const fuzz::TFuzzTarget& target : fuzz::FuzzTargets()) {
        const std::vector<fuzz::TSeed> seeds = fuzz::SeedsOf(target.Name);
        EXPECT_FALSE(seeds.empty()) << target.Name << " has no seeds";
        for (const fuzz::TSeed& seed : seeds) {
            const auto path = kFuzzDir / "corpus" / target.Name / seed.Name;
            EXPECT_EQ(FileBytes(path), seed.Bytes) << path << " is stale: run scripts/fuzz seeds";
        }
    }
}

TEST(FuzzCorpus, EveryCutOfASeedReadsCleanly) {
    for (const fuzz::TFuzzTarget& target : fuzz::FuzzTargets()) {
        for (const fuzz::TSeed& seed : fuzz::SeedsOf(target.Name)) {
            // A seed of 3 bytes is tried at lengths 0, 1 and 2, never whole.
            for (size_t cut = 0; cut < seed.Bytes.size(); ++cut) {
                const std::span<const uint8_t> head(seed.Bytes.data(), cut);
                ASSERT_EQ(target.Entry(head), "")
                    << target.Name << " " << seed.Name << " cut at " << cut;
            }
        }
    }
}

}  // namespace
