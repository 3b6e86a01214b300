#pragma once

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hardening_drive.h"

// Puts the save of one file the program writes through a failure at each host call it makes.
// Any file written through dos::File can be checked this way: say what it is called, what lies
// on the disk before, how the program comes to the state before the save, and how it saves.

// One host call of a save, made to fail.
struct WriteFault {
    FaultyIo::Step Step;
    int Nth;  // the nth call of that step during the save
    int Error;
};

inline const char* StepName(FaultyIo::Step step) {
    static const char* const names[] = {"none",  "open",   "read",   "write", "fsync",
                                        "close", "rename", "unlink", "access"};
    return names[static_cast<size_t>(step)];
}

inline std::string Describe(const WriteFault& fault) {
    return std::string("failing ") + StepName(fault.Step) + " call " + std::to_string(fault.Nth) +
           " (errno " + std::to_string(fault.Error) + ")";
}

// What each step fails with: what a full disk, a failing device or a closed door answers.
inline int FailureOf(FaultyIo::Step step) {
    switch (step) {
        case FaultyIo::Step::Open:
        case FaultyIo::Step::Write:
            return ENOSPC;
        case FaultyIo::Step::Access:
            return EACCES;
        default:
            return EIO;
    }
}

// Every call that io counted, of every step, as a fault.
inline std::vector<WriteFault> EveryCallCounted(const FaultyIo& io) {
    std::vector<WriteFault> faults;
    for (size_t s = 1; s < static_cast<size_t>(FaultyIo::Step::kCount); ++s) {
        const auto step = static_cast<FaultyIo::Step>(s);
        for (int nth = 1; nth <= io.Calls(step); ++nth)
            faults.push_back({step, nth, FailureOf(step)});
    }
    return faults;
}

struct SavedFile {
    std::string Name;                         // in the drive's root; the message must name it
    std::optional<std::vector<uint8_t>> Old;  // the file before the save; none: not there yet
    std::function<void()> Prepare;            // loads and changes what the save writes
    std::function<std::string()> Save;        // the save; gives the message for the user
    bool KeepsData = true;                    // the data stays in memory for another save
    // Whether a message tells the user of the failure; by default, that it names the file.
    std::function<bool(const std::string& message)> Tells = nullptr;
    // The steps to fail; none named: every step the save takes. A save that also reads files
    // names the steps that only writing takes.
    std::set<FaultyIo::Step> Steps = {};
};

class WriteFaultTest : public HardeningDrive {
  protected:
    // Lays the old file, prepares and runs the save with io failing as told; the message.
    std::string SaveWith(const SavedFile& file, const std::optional<WriteFault>& fault) {
        ResetProgram();
        ClearDrive();
        if (file.Old)
            Lay(file.Name, *file.Old);
        file.Prepare();
        namesBefore_ = Names();
        io_.ClearCounts();
        if (fault)
            io_.FailAt(fault->Step, fault->Error, fault->Nth);
        const std::string message = file.Save();
        io_.FailAt(FaultyIo::Step::None, 0);
        return message;
    }

    // One clean save to learn its host calls and the bytes it writes, then one save per call,
    // failing that call: the user is told about the file, the old file is whole and nothing else
    // is left beside it, and a save right after, with no fault, writes the bytes of the clean run.
    // Gives the bytes of the clean run.
    std::vector<uint8_t> ExpectEveryWriteFaultHandled(const SavedFile& file) {
        EXPECT_EQ(SaveWith(file, std::nullopt), "");
        std::vector<WriteFault> faults = EveryCallCounted(io_);
        if (!file.Steps.empty())
            std::erase_if(faults,
                          [&](const WriteFault& f) { return !file.Steps.contains(f.Step); });
        const std::vector<uint8_t> expected = Read(file.Name).value_or(std::vector<uint8_t>{});
        EXPECT_NE(std::optional(expected), file.Old) << "the save changes nothing";
        EXPECT_GE(faults.size(), file.Steps.empty() ? 5u : file.Steps.size())
            << "a save makes at least open, write, fsync, close, rename";
        for (const WriteFault& fault : faults) {
            SCOPED_TRACE(file.Name + ": " + Describe(fault));
            const std::string message = SaveWith(file, fault);
            EXPECT_GE(io_.Calls(fault.Step), fault.Nth) << "the call failed was never made";
            EXPECT_TRUE(file.Tells ? file.Tells(message)
                                   : message.find(file.Name) != std::string::npos)
                << "message: " << message;
            EXPECT_EQ(Difference(Read(file.Name), file.Old), "");
            EXPECT_EQ(Names(), namesBefore_) << "a failed save leaves files behind";
            if (!file.KeepsData)
                continue;
            EXPECT_EQ(file.Save(), "");
            EXPECT_EQ(Difference(Read(file.Name), expected), "");
        }
        return expected;
    }

    // A write that a signal interrupted is made again: the save succeeds with the same bytes.
    void ExpectInterruptedWritesRetried(const SavedFile& file) {
        EXPECT_EQ(SaveWith(file, std::nullopt), "");
        const int writes = io_.Calls(FaultyIo::Step::Write);
        const std::vector<uint8_t> expected = Read(file.Name).value_or(std::vector<uint8_t>{});
        for (int nth = 1; nth <= writes; ++nth) {
            SCOPED_TRACE(file.Name + ": interrupting write call " + std::to_string(nth));
            EXPECT_EQ(SaveWith(file, WriteFault{FaultyIo::Step::Write, nth, EINTR}), "");
            EXPECT_EQ(Difference(Read(file.Name), expected), "");
        }
    }

  private:
    std::set<std::string> namesBefore_;  // the drive's files just before the save
};
