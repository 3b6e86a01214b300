#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/dos/file_lock.h"
#include "printer_drive.h"
#include "storage/save_lock.h"
#include "support/catalogue_start.h"
#include "support/processes.h"

// The settings and the printer definitions are saved under their save locks as the catalogue
// is: a save that another running VESK holds is waited for and, past the bound, not made; a lock
// left by a VESK that has ended is taken over.

namespace {

using namespace std::chrono_literals;

std::string LockBy(long process) {
    dos::LockHolder holder = dos::ThisProcess();
    holder.User = "olga";
    holder.Process = process;
    return dos::LockText(holder);
}

class SaveLocks : public PrinterFaultTest {
  protected:
    SaveLocks() { SetSaveLockWait(200ms, 50ms); }
    ~SaveLocks() override { SetSaveLockWait(30s, 1s); }
};

TEST_F(SaveLocks, SettingsAndPrinterDefinitionsWaitForAnotherSave) {
    struct Case {
        const char* file;
        std::function<void()> change;
        std::function<std::string()> save;
    } cases[] = {
        {SettingsFileName,
         [] {
             LoadAtStart();
             Settings->AtPut(FileTypeSetting, "*.DXF");
         },
         SaveSettings},
        {kFile,
         [] {
             EXPECT_EQ(LoadPrinters(), "");
             ASSERT_EQ(PrinterList->Add(PrinterData("Star", "1B40", "", "0C", 72)),
                       PrinterEditResult::Ok);
         },
         SavePrinters},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ClearDrive();
        ResetProgram();
        c.change();
        const std::string lock = std::string(c.file) + SaveLockEnding;
        Lay(lock, [&] {
            const std::string text = LockBy(getppid());
            return std::vector<uint8_t>(text.begin(), text.end());
        }());
        const std::string refused = c.save();
        EXPECT_NE(refused.find(std::string(c.file) + " is being saved by olga on "),
                  std::string::npos)
            << refused;
        EXPECT_FALSE(Read(c.file).has_value()) << "nothing written";
        Lay(lock, [&] {
            const std::string text = LockBy(EndedProcess());
            return std::vector<uint8_t>(text.begin(), text.end());
        }());
        EXPECT_EQ(c.save(), "");
        EXPECT_TRUE(Read(c.file).has_value());
        EXPECT_FALSE(Read(lock).has_value()) << "the lock goes with the save";
    }
}

}  // namespace
