#include <benchmark/benchmark.h>

#include <memory>

#include "app/drawing_app.h"
#include "bench_drive.h"
#include "bench_suites.h"
#include "catalogue/catalogue_file.h"
#include "platform/terminal/local_clock.h"
#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"
#include "program/commands.h"
#include "support/catalogue_start.h"

namespace {

constexpr int kRecords = 16000;

// A screen without a terminal whose clock is the terminal driver's, so the application's idle
// work per record costs here what it costs in a terminal.
class TClockedDriver : public THeadlessDriver {
  public:
    TClockedDriver() : THeadlessDriver(80, 25) {}
    TTimeOfDay TimeOfDay() override { return clock_.Now(); }

  private:
    TLocalClock clock_;
};

// The application running on a drive that holds a catalogue of kRecords drawings.
class TRunningApplication {
  public:
    explicit TRunningApplication(TRecordSize size = TRecordSize::Full)
        : screen_(std::make_unique<TClockedDriver>()) {
        drive_.WriteHostFile("vesk.dat", MakeCatalogueImage(kRecords, size).Bytes);
        app_ = std::make_unique<TDrawingApp>();
    }
    ~TRunningApplication() {
        TheCatalogue().ForgetChanges();
        static_cast<void>(app_->Done());  // nothing changed: nothing to save
        app_.reset();
    }
    TRunningApplication(const TRunningApplication&) = delete;
    TRunningApplication& operator=(const TRunningApplication&) = delete;

  private:
    TBenchDrive drive_;
    TScreen screen_;
    std::unique_ptr<TDrawingApp> app_;
};

// The load as at start-up: the wait window up, the clock and status line looked after once
// per record.
void LoadInTheApplication(benchmark::State& state, TRecordSize size) {
    TRunningApplication running(size);
    for (auto _ : state) {
        state.PauseTiming();
        ResetCatalogue();
        state.ResumeTiming();
        const TLoadReport report = LoadAtStart();
        if (!report.Messages.empty() || !Drawings() || Drawings()->Count() != kRecords) {
            state.SkipWithError("the catalogue did not load whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(MakeCatalogueImage(kRecords, size).Bytes.size()));
}

// One record's idle work in the application while the second has not changed.
void IdleRefreshInTheApplication(benchmark::State& state) {
    TRunningApplication running;
    for (auto _ : state)
        TheCatalogue().TellWorkStep();
}

}  // namespace

void RegisterApplicationBenchmarks() {
    for (auto* b : {benchmark::RegisterBenchmark("Catalogue/LoadInTheApplication",
                                                 LoadInTheApplication, TRecordSize::Full),
                    benchmark::RegisterBenchmark("Catalogue/LoadInTheApplicationShort",
                                                 LoadInTheApplication, TRecordSize::Short)})
        WithFastest(b->Arg(kRecords)->UseRealTime()->Unit(benchmark::kMillisecond));
    WithFastest(
        benchmark::RegisterBenchmark("IdleRefresh/InTheApplication", IdleRefreshInTheApplication));
}
