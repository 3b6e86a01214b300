#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "catalogue/drawing.h"
#include "platform/dos/temp_tree.h"
#include "reports/report_lines.h"
#include "reports/report_writer.h"
#include "support/catalogue_start.h"
#include "support/drawing_data.h"
#include "write_faults.h"

namespace {

constexpr const char* kReport = "REPORT.TXT";
constexpr int kDrawings = 300;  // entries enough to fill several buffers and a pipe

// A user's report: every drawing of the catalogue by client. The lines live for the whole test,
// as the report dialog keeps them while it writes.
class ReportFaults : public WriteFaultTest {
  protected:
    void LoadAndCollect() {
        LoadAtStart();
        for (int i = 0; i < kDrawings; ++i) {
            char path[32];
            std::snprintf(path, sizeof path, "C:\\DWG\\R%03d.DWG", i);
            const TDrawingData data = DrawingData("Client " + std::to_string(i % 9), "", "",
                                                  std::string(40, static_cast<char>('a' + i % 26)));
            Drawings()->Insert(std::make_unique<TDrawing>(data, path));
        }
        lines_ = std::make_unique<TReportCollection>();
        CollectReportLines(*Drawings(), ReportKind::Client, "", "\xFF", *lines_);
        ASSERT_EQ(lines_->Count(), kDrawings);
    }
    std::string WriteTo(const std::string& name) const {
        return WriteReportEntries(name, *lines_, *Drawings(), 64);
    }
    SavedFile Report(std::optional<std::vector<uint8_t>> old) {
        return {kReport, std::move(old), [this] { LoadAndCollect(); },
                [this] { return WriteTo(kReport); }};
    }

    // A print command made of a shell script; gives the command line.
    std::string PrintScript(const std::string& name, const std::string& body) const {
        const std::string path = (root_ / name).string();
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    std::unique_ptr<TReportCollection> lines_;
};

TEST_F(ReportFaults, AReportThatCannotBeWrittenKeepsTheOldFileAndIsTold) {
    const std::string old = "An older report\r\n\f\r\n";
    const std::vector<uint8_t> written =
        ExpectEveryWriteFaultHandled(Report(std::vector<uint8_t>(old.begin(), old.end())));
    EXPECT_GE(io_.Calls(FaultyIo::Step::Write), 2) << "the report fills several buffers";
    EXPECT_EQ(Drawings()->Count(), kDrawings);
    EXPECT_EQ(lines_->Count(), kDrawings);
    const std::string text(written.begin(), written.end());
    EXPECT_EQ(text.substr(text.size() - 3), "\f\r\n");
}

TEST_F(ReportFaults, AFirstReportThatCannotBeWrittenLeavesNoFile) {
    ExpectEveryWriteFaultHandled(Report(std::nullopt));
}

TEST_F(ReportFaults, InterruptedWritesOfAReportAreMadeAgain) {
    ExpectInterruptedWritesRetried(Report(std::nullopt));
}

// A print command that cannot start, fails, stops reading or is killed: the user is told why,
// naming the printer, nothing named prn appears on the disk, and the report prints whole once
// the printer works.
TEST_F(ReportFaults, AFailingPrintCommandIsToldAndThePrintCanBeMadeAgain) {
    LoadAndCollect();
    ASSERT_EQ(WriteTo(kReport), "");
    const std::optional<std::vector<uint8_t>> filed = Read(kReport);
    struct Case {
        const char* what;
        std::string command;
        const char* reason;  // part of the message
    } cases[] = {
        {"missing", (root_ / "no-such-print-command").string(), "cannot be started"},
        {"none set", "", "no print command is set"},
        {"failing", PrintScript("fail", "cat >/dev/null; echo 'lp: printer on fire' >&2; exit 3"),
         "failed with exit status 3: lp: printer on fire"},
        {"stopping", PrintScript("stop", "head -c 100 >/dev/null"), "stopped reading"},
        // Ends while a write waits for room in the full pipe, the write having taken a part.
        {"never reading", PrintScript("sleep", "exec sleep 0.2"), "stopped reading"},
        {"killed", PrintScript("killed", "kill -9 $$"), "stopped by signal 9"},
    };
    const std::set<std::string> files = Names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = [&] {
            ScopedEnv env("VESK_PRINT_COMMAND", c.command.c_str());
            return WriteTo("prn");
        }();
        EXPECT_NE(message.find("written to prn"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(Names(), files);
        ASSERT_EQ(lines_->Count(), kDrawings);
        ASSERT_EQ(Drawings()->Count(), kDrawings);
    }
    const std::string capture = PrintScript("capture", "cat > \"$1\"");
    ScopedEnv env("VESK_PRINT_COMMAND", (capture + " " + (root_ / "printed").string()).c_str());
    ASSERT_EQ(WriteTo("prn"), "");
    EXPECT_EQ(Difference(Read("printed"), filed), "");
}

}  // namespace
