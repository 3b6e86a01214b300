#include <algorithm>

#include "platform/tv/inputline.h"
#include "platform/tv/tv_test_support.h"
#include "printer_drive.h"
#include "printers/printer_dialogs.h"

namespace {

std::vector<std::string> PrinterNames(const TPrinterCollection& list) {
    std::vector<std::string> names;
    list.ForEach([&](const TPrinterDef& def) { names.push_back(def.Name()); });
    return names;
}

void LoadAndAdd() {
    EXPECT_EQ(LoadPrinters(), "");
    ASSERT_EQ(PrinterList->Add(PrinterData("Star", "1B40", "", "0C", 72)), PrinterEditResult::Ok);
}

TEST_F(PrinterFaultTest, AFailedSaveKeepsTheOldFileAndTheNewDefinition) {
    const SavedFile file{kFile, FileOf(ThreePrinters()), LoadAndAdd, SavePrinters};
    const std::vector<uint8_t> written = ExpectEveryWriteFaultHandled(file);
    EXPECT_EQ(written, StoredBytes(PrinterList.get()));
    EXPECT_EQ(PrinterNames(*PrinterList),
              (std::vector<std::string>{"Epson", "Laser", "Star", std::string(20, 'W')}));
    ExpectInterruptedWritesRetried(file);
}

TEST_F(PrinterFaultTest, AFailedFirstSaveLeavesNoFile) {
    ExpectEveryWriteFaultHandled({kFile, std::nullopt, LoadAndAdd, SavePrinters});
}

// A file that was there but could not be opened at start is copied aside before the first save
// replaces it. Whatever call of that fails, the user is told, the old bytes stay whole (in the
// file, or in a copy when the file was replaced), and no part of a copy is left: any other file
// on the drive holds the old bytes whole.
TEST_F(PrinterFaultTest, AFileUnreadAtStartIsNeverReplacedWithoutACopy) {
    const std::vector<uint8_t> old = FileOf(ThreePrinters());
    const auto prepare = [&] {
        Lay(kFile, old);
        io_.FailAt(FaultyIo::Step::Open, EIO);
        static_cast<void>(LoadPrinters());  // what it tells is the next test's
        io_.FailAt(FaultyIo::Step::None, 0);
        ASSERT_EQ(PrinterList->Count(), 0);
        EXPECT_EQ(PrinterList->Add(PrinterData("Star", "", "", "", 66)), PrinterEditResult::Ok);
    };
    const auto run = [&](std::optional<WriteFault> fault) {
        ClearDrive();
        prepare();
        io_.ClearCounts();
        if (fault)
            io_.FailAt(fault->Step, fault->Error, fault->Nth);
        const std::string message = SavePrinters();
        io_.FailAt(FaultyIo::Step::None, 0);
        return message;
    };
    const auto copiesOnly = [&] {
        for (const std::string& name : Names()) {
            if (name != kFile && Read(name) != old)
                return false;
        }
        return true;
    };
    EXPECT_NE(run(std::nullopt).find("was kept as"), std::string::npos);
    const std::vector<uint8_t> expected = StoredBytes(PrinterList.get());
    EXPECT_EQ(Read(kFile), expected);
    EXPECT_EQ(Read(std::string(kFile) + ".damaged"), old);
    const std::vector<WriteFault> faults = EveryCallCounted(io_);
    for (const WriteFault& fault : faults) {
        SCOPED_TRACE(Describe(fault));
        const std::string message = run(fault);
        EXPECT_GE(io_.Calls(fault.Step), fault.Nth);
        EXPECT_NE(message.find(kFile), std::string::npos) << message;
        // Only a failure that costs neither the copy nor the new file (closing the old file
        // after reading it) lets the save replace the file.
        if (Read(kFile) != old) {
            EXPECT_EQ(Difference(Read(kFile), expected), "");
            EXPECT_GE(Names().size(), 2u) << "the old file was replaced without a copy";
        }
        EXPECT_TRUE(copiesOnly()) << "a part of a copy is left";
        ASSERT_EQ(PrinterList->Count(), 1);
        // The next save, with nothing failing, still keeps a copy before replacing the file.
        static_cast<void>(SavePrinters());  // it tells of the copy, which the disk shows
        EXPECT_EQ(Difference(Read(kFile), expected), "");
        EXPECT_TRUE(copiesOnly());
        EXPECT_GE(Names().size(), 2u) << "the old file has no copy";
    }
}

// Whatever call fails while the definitions are read (a whole file, or a damaged one that is
// copied aside), the user is told when the list was not read whole, and the bytes of the file
// are still on the disk after the user adds a printer and it is saved.
TEST_F(PrinterFaultTest, AFailureWhileLoadingNeverCostsTheFile) {
    const std::vector<uint8_t> whole = FileOf(ThreePrinters());
    const std::vector<uint8_t> damaged(whole.begin(), whole.end() - 5);
    const auto kept = [&](const std::vector<uint8_t>& bytes) {
        for (const std::string& name : Names()) {
            if (Read(name) == bytes)
                return true;
        }
        return false;
    };
    for (const std::vector<uint8_t>* file : {&whole, &damaged}) {
        const bool isWhole = file == &whole;
        ClearDrive();
        Lay(kFile, *file);
        io_.ClearCounts();
        EXPECT_EQ(LoadPrinters().empty(), isWhole);
        const std::vector<WriteFault> faults = EveryCallCounted(io_);
        for (WriteFault fault : faults) {
            fault.Error = fault.Step == FaultyIo::Step::Open ? EMFILE : EIO;
            SCOPED_TRACE(std::string(isWhole ? "whole" : "damaged") + " file, " + Describe(fault));
            ClearDrive();
            Lay(kFile, *file);
            io_.FailAt(fault.Step, fault.Error, fault.Nth);
            const std::string message = LoadPrinters();
            io_.FailAt(FaultyIo::Step::None, 0);
            ASSERT_NE(PrinterList, nullptr);
            const bool readWhole = isWhole && PrinterList->Count() == 3;
            if (!readWhole) {
                EXPECT_NE(message.find(kFile), std::string::npos)
                    << "a list not read whole is told";
            }
            EXPECT_EQ(PrinterList->Add(PrinterData("Star", "", "", "", 66)), PrinterEditResult::Ok);
            static_cast<void>(SavePrinters());  // whether it may replace the file: the disk tells
            if (!readWhole) {
                EXPECT_TRUE(kept(*file)) << "the file's bytes are nowhere on the disk";
            }
        }
    }
}

// How many definitions lie whole in the first cut bytes of a file of definitions of these sizes.
int WholeDefinitions(size_t cut, const std::vector<size_t>& sizes) {
    constexpr size_t kHeaderSize = 8;  // type number, Count, Limit, Delta
    int whole = 0;
    size_t end = kHeaderSize;
    for (size_t size : sizes) {
        end += size;
        if (cut < end)
            break;
        ++whole;
    }
    return cut < kHeaderSize ? 0 : whole;
}

TEST_F(PrinterFaultTest, AFileCutAnywhereLoadsTheDefinitionsBeforeTheCut) {
    const std::vector<TPrinterData> printers = ThreePrinters();
    const std::vector<uint8_t> file = FileOf(printers);
    std::vector<size_t> sizes;
    std::vector<std::vector<uint8_t>> stored;
    for (const TPrinterData& data : printers) {
        const TPrinterDef def(data);
        stored.push_back(StoredBytes(&def));
        sizes.push_back(stored.back().size());
    }
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(file.size()));
        ClearDrive();
        const std::vector<uint8_t> head(file.begin(), file.begin() + static_cast<long>(cut));
        Lay(kFile, head);
        const std::string message = LoadPrinters();
        ASSERT_NE(PrinterList, nullptr);
        const int whole = WholeDefinitions(cut, sizes);
        ASSERT_EQ(PrinterList->Count(), whole);
        for (int i = 0; i < whole; ++i)
            EXPECT_EQ(StoredBytes(PrinterList->At(i)), stored[static_cast<size_t>(i)]);
        if (cut < file.size()) {
            EXPECT_EQ(message.rfind(PrinterFileName + " is damaged: ", 0), 0u) << message;
            EXPECT_EQ(Read(std::string(kFile) + ".damaged"), head);
        } else {
            EXPECT_EQ(message, "");
        }
        // What was kept is saved whole and loads again without complaint.
        ASSERT_EQ(SavePrinters(), "");
        EXPECT_EQ(LoadPrinters(), "");
        EXPECT_EQ(PrinterList->Count(), whole);
        EXPECT_EQ(Read(kFile), StoredBytes(PrinterList.get()));
    }
}

// The add dialog's OK saves the list: a save that fails is shown in a message box naming the
// file, and the definition added or changed stays in the list for the next save.
class PrinterDialogFaults : public PrinterFaultTest, protected THeadlessScreen<> {
  protected:
    static constexpr TPoint kAddOK{27, 17};  // the OK button on the screen

    PrinterDialogFaults() {
        BuildAddPrinterDialog();
        app_ = std::make_unique<TTestApp>();
        app_->Init();
        app_->DrawView();
    }
    ~PrinterDialogFaults() override {
        app_.reset();
        AddPrinterDialog.reset();
        Screen.reset();
    }

    // Runs the add dialog with the keys script gives and OK; what a message box said after, as
    // the screen showed it, empty when none came.
    std::string RunDialog(TPrinterDef* def, const std::function<void(THeadlessDriver&)>& script) {
        TView::InputEnded = false;
        Driver->ClearRanDry();
        script(*Driver);
        Driver->Click(kAddOK);
        TPrinterData data;
        const bool confirmed = EditPrinter(def, data);
        // A message box waits for a key the script does not give: the run ends there.
        if (!Driver->RanDry()) {
            EXPECT_TRUE(confirmed);
            return {};
        }
        const std::string shown = ScreenText(Driver->Flushed());
        TView::InputEnded = false;
        Driver->ClearRanDry();
        return shown;
    }

    // Adds "Star" the first time; once it is in the list, the user opens it and confirms again.
    std::string AddOrConfirmStar() {
        TPrinterDef* star = PrinterList->FindByName("Star");
        return RunDialog(star, [star](THeadlessDriver& d) {
            if (star != nullptr)
                return;
            for (const char* field : {"Star", "1B40", "0F", "0C", "66"}) {
                if (std::string_view(field) != "Star")
                    d.Key(kbTab);
                d.Type(field);
            }
        });
    }

    std::string ChangeLaser() {
        return RunDialog(PrinterList->FindByName("Laser"), [](THeadlessDriver& d) {
            d.Key(kbTab);
            d.Type("1B50");  // replaces the selected Normal text
        });
    }

    static bool ToldFailure(const std::string& shown) {
        return shown.find(kFile) != std::string::npos &&
               shown.find("could not be written") != std::string::npos;
    }

    std::unique_ptr<TTestApp> app_;
};

TEST_F(PrinterDialogFaults, AnAddedPrinterThatCannotBeSavedIsToldAndKept) {
    SavedFile file{kFile, FileOf(ThreePrinters()), [] { EXPECT_EQ(LoadPrinters(), ""); },
                   [this] { return AddOrConfirmStar(); }};
    file.Tells = ToldFailure;
    ExpectEveryWriteFaultHandled(file);
    ASSERT_NE(PrinterList->FindByName("Star"), nullptr);
    EXPECT_EQ(PrinterList->FindByName("Star")->LinesPerPage(), 66);
}

TEST_F(PrinterDialogFaults, AChangedPrinterThatCannotBeSavedIsToldAndKept) {
    SavedFile file{kFile, FileOf(ThreePrinters()), [] { EXPECT_EQ(LoadPrinters(), ""); },
                   [this] { return ChangeLaser(); }};
    file.Tells = ToldFailure;
    const std::vector<uint8_t> written = ExpectEveryWriteFaultHandled(file);
    EXPECT_EQ(PrinterList->FindByName("Laser")->Normal(), "1B50");
    EXPECT_EQ(written, StoredBytes(PrinterList.get()));
}

}  // namespace
