// Runs the benchmarks and ends with a table of each figure beside its baseline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_suites.h"

namespace {

// What one benchmark gave: seconds per iteration, of the clock and of the CPU, and its counters.
// With repetitions the fastest one counts (the library's "min" statistic when only aggregates
// are reported).
struct TFigure {
    // Seconds per iteration, one element for each plain run kept, so repetitions add elements. It
    // stays empty when the library reports aggregates only.
    std::vector<double> Real;
    std::vector<double> Cpu;
    // Set together with FastestCpu from the "min" aggregate, and empty when no such statistic was
    // reported.
    std::optional<double> FastestReal;
    std::optional<double> FastestCpu;
    std::map<std::string, double> Counters;

    // The library's own minimum wins. Without it the smallest kept run is taken, so single runs
    // and repetitions are read the same way. The 0 for no runs at all doesn't reach the table,
    // because Find holds back a figure that isn't Known.
    double Seconds(bool cpu) const {
        if (const auto& given = cpu ? FastestCpu : FastestReal)
            return *given;
        const std::vector<double>& all = cpu ? Cpu : Real;
        return all.empty() ? 0 : *std::min_element(all.begin(), all.end());
    }
    // Testing the real times is enough, since Keep fills the real and the CPU side together.
    bool Known() const { return !Real.empty() || FastestReal; }
};

// Passes every run on to the reporter the format asks for, and keeps the figures.
class TTableReporter : public benchmark::BenchmarkReporter {
  public:
    explicit TTableReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown)
        : shown_(std::move(shown)) {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    // Can be called many times in one run of the program, so figures gather in the map across
    // calls. The shown reporter gets every run, including those Keep leaves out.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            Keep(run);
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

    // Answers nullptr for a benchmark that was filtered out or failed, and the table then drops
    // its row. The pointer stays good while more figures come in, because std::map doesn't move
    // its elements.
    const TFigure* Find(const std::string& key) const {
        auto it = figures_.find(key);
        return it == figures_.end() || !it->second.Known() ? nullptr : &it->second;
    }

  private:
    void Keep(const Run& run) {
        // Other aggregates, such as mean or standard deviation, must not pass for measurements: a
        // small deviation kept as a time would become the fastest run.
        const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
        if (run.error_occurred || (run.run_type != Run::RT_Iteration && !fastest))
            return;
        // Built from the function name and arguments alone, as in "Catalogue/Load/16000". Suffixes
        // the library adds to the full name for repetitions or real time are left out, so the
        // table's keys hold whatever those settings are.
        std::string key = run.run_name.function_name;
        if (!run.run_name.args.empty())
            key += "/" + run.run_name.args;
        TFigure& figure = figures_[key];
        // The adjusted times come in the benchmark's own unit. Dividing by the units in a second
        // gives seconds: 2.5 in milliseconds is 2.5 / 1000 = 0.0025. Figures with different units
        // can then be compared.
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (fastest) {
            figure.FastestReal = run.GetAdjustedRealTime() / unit;
            figure.FastestCpu = run.GetAdjustedCPUTime() / unit;
        } else {
            figure.Real.push_back(run.GetAdjustedRealTime() / unit);
            figure.Cpu.push_back(run.GetAdjustedCPUTime() / unit);
        }
        // A later run overwrites the counters of an earlier one, unlike the times, which are
        // gathered.
        for (const auto& [name, counter] : run.counters)
            figure.Counters[name] = counter.value;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    std::map<std::string, TFigure> figures_;
};

// A reporter handed to the library replaces the one it would choose from the format flag, so the
// choice is made again here. Anything but "json" gets the console form, coloured only on a
// terminal.
std::unique_ptr<benchmark::BenchmarkReporter> ReporterFor(const std::string& format) {
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    return std::make_unique<benchmark::ConsoleReporter>(
        isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                              : benchmark::ConsoleReporter::OO_Tabular);
}

// Has to read the arguments before benchmark::Initialize, which takes the flags it knows out of
// argv. The first matching argument decides.
std::string FormatOf(int argc, char** argv) {
    constexpr std::string_view flag = "--benchmark_format=";
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with(flag))
            return std::string(argv[i] + flag.size());
    return "console";
}

// 0.0025 gives "2.500 ms" and 0.000032 gives "32.000 us". Zero and negative values fall through to
// nanoseconds; a negative one can come from Growth, which subtracts noisy times.
std::string Duration(double seconds) {
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f ns", seconds * 1e9);
    return text;
}

// Writes each row as soon as it is asked for, so the order of calls is the order of the table. A
// row whose figures are not all there is left out silently.
class TTable {
  public:
    TTable(const TTableReporter& figures, FILE* out) : figures_(figures), out_(out) {}

    // A figure beside its baseline, both times per iteration, of the clock or of the CPU.
    void Pair(const char* what, const std::string& figure, const std::string& baseline,
              const char* alarm, bool cpu = false) {
        const TFigure* f = figures_.Find(figure);
        const TFigure* b = figures_.Find(baseline);
        if (f == nullptr || b == nullptr)
            return;
        // The ratio is figure over baseline, so lower is better: 30 ms beside 4 ms prints 7.50x
        // and meets "<= 10".
        Row(what, Duration(f->Seconds(cpu)), Duration(b->Seconds(cpu)),
            f->Seconds(cpu) / b->Seconds(cpu), alarm);
    }

    // The cost of one more record from 4000 to 16000 records beside that from 1000 to 4000: a
    // fixed cost per run (opening, renaming, syncing) drops out, and 1 means linear.
    void Growth(const char* what, const std::string& name) {
        const TFigure* n1 = figures_.Find(name + "/1000");
        const TFigure* n4 = figures_.Find(name + "/4000");
        const TFigure* n16 = figures_.Find(name + "/16000");
        if (n1 == nullptr || n4 == nullptr || n16 == nullptr)
            return;
        // With 2 ms fixed and 1 us a record, the runs take 3, 6 and 18 ms: (6 - 3) / 3000 and (18
        // - 6) / 12000 are both 1 us, a ratio of 1.
        const double low = (n4->Seconds(true) - n1->Seconds(true)) / 3000;
        const double high = (n16->Seconds(true) - n4->Seconds(true)) / 12000;
        Row(what, Duration(high) + "/rec", Duration(low) + "/rec", high / low, "1 = linear");
    }

    void Memory() {
        const TFigure* m = figures_.Find("Catalogue/Memory/16000");
        if (m == nullptr)
            return;
        // at() throws when a counter is missing, so the memory benchmark must set both under these
        // exact names.
        const double heap = m->Counters.at("heap_B_per_rec");
        const double text = m->Counters.at("text_B_per_rec");
        char figure[32];
        char baseline[32];
        std::snprintf(figure, sizeof figure, "%.1f B/rec", heap);
        std::snprintf(baseline, sizeof baseline, "%.1f B text", text);
        char ratio[48];
        std::snprintf(ratio, sizeof ratio, "+%.1f B", heap - text);
        // Goes past Row because the limit is on the difference, not on a ratio. The 300 stands in
        // the text and in the test, and both must change together.
        Print("heap after load (16000) vs its text", figure, baseline, ratio, "<= +300 B",
              heap - text <= 300);
    }

    // A notification beside the share it takes of loading one record.
    void IdleShare() {
        const TFigure* clock = figures_.Find("IdleRefresh/InTheApplication");
        const TFigure* load = figures_.Find("Catalogue/Load/16000");
        if (clock == nullptr || load == nullptr)
            return;
        // If loading 16000 records takes 16 ms, one record is 1 us, and a step of 20 ns shows as
        // 0.02x.
        const double perRecord = load->Seconds(false) / 16000;
        Row("a work step in the app vs loading 1 rec", Duration(clock->Seconds(false)),
            Duration(perRecord), clock->Seconds(false) / perRecord, "next to 0");
    }

    // The column widths must match those in Print, or the headings drift from the figures.
    void Header() {
        std::fprintf(out_, "\n%-44s %16s %16s %9s  %s\n", "figure", "measured", "baseline", "ratio",
                     "alarm");
        std::fprintf(out_, "%s\n", std::string(100, '-').c_str());
    }

  private:
    void Row(const char* what, const std::string& figure, const std::string& baseline, double ratio,
             const char* alarm) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2fx", ratio);
        double limit = 0;
        // The alarm text is also the limit: "<= 2.5" is parsed to 2.5, while "(for the cause)"
        // doesn't match and never raises an alarm. The unrounded ratio is compared, so 10.004
        // against "<= 10" prints 10.00x and still alarms.
        const bool hasLimit = std::sscanf(alarm, "<= %lf", &limit) == 1;
        Print(what, figure, baseline, text, alarm, !hasLimit || ratio <= limit);
    }
    void Print(const char* what, const std::string& figure, const std::string& baseline,
               const std::string& ratio, const char* alarm, bool met) {
        std::fprintf(out_, "%-44s %16s %16s %9s  %s%s\n", what, figure.c_str(), baseline.c_str(),
                     ratio.c_str(), alarm, met ? "" : "  ALARM");
    }

    const TTableReporter& figures_;  // lifetime: the run's reporter outlives its table
    FILE* out_;                      // lifetime: stdout or stderr, for the whole run
};

// The names must equal the registered ones to the letter, since a misspelt one only makes its row
// vanish.
void PrintTable(const TTableReporter& figures, FILE* out) {
    TTable table(figures, out);
    table.Header();
    table.Pair("load 16000 vs fread 1024-byte pieces", "Catalogue/Load/16000",
               "Catalogue/ReadPlain/16000", "<= 10");
    table.Pair("load 16000 in the app vs fread", "Catalogue/LoadInTheApplication/16000",
               "Catalogue/ReadPlain/16000", "<= 10");
    table.Pair("load 16000 short (1.3 MB) vs fread", "Catalogue/LoadShort/16000",
               "Catalogue/ReadPlainShort/16000", "<= 13");
    table.Pair("load 16000 short in the app vs fread", "Catalogue/LoadInTheApplicationShort/16000",
               "Catalogue/ReadPlainShort/16000", "<= 13");
    table.Pair("load 16000 vs read(2) of 1024 bytes", "Catalogue/Load/16000",
               "Catalogue/ReadRaw1024/16000", "(for the cause)");
    table.Pair("load 16000 vs fread + plain struct parse", "Catalogue/Load/16000",
               "Catalogue/ParsePlain/16000", "(for the cause)");
    table.Pair("save 16000 vs fwrite, both fsync+rename", "Catalogue/Save/16000",
               "Catalogue/WritePlain/16000", "<= 2.5");
    table.Pair("save 16000 vs fwrite, no file fsync, CPU", "Catalogue/SaveNoSync/16000",
               "Catalogue/WritePlainNoSync/16000", "(CPU time)", true);
    // Here the baseline is the whole operation, so the ratio reads as a share: 0.40x is 40 % of
    // the load.
    table.Pair("  part: records parsed from memory", "Catalogue/Parts/ParseFromMemory/16000",
               "Catalogue/Load/16000", "(share of load)");
    table.Pair("  part: name lists built", "Catalogue/Parts/BuildNameLists/16000",
               "Catalogue/Load/16000", "(share of load)");
    table.Pair("  part: records stored to memory, CPU", "Catalogue/Parts/StoreToMemory/16000",
               "Catalogue/SaveNoSync/16000", "(share of save)", true);
    table.Growth("load: cost/record 4k-16k vs 1k-4k", "Catalogue/Load");
    table.Growth("save: cost/record 4k-16k vs 1k-4k", "Catalogue/SaveNoSync");
    table.Memory();
    table.Pair("a work step in the app vs empty one", "IdleRefresh/InTheApplication",
               "IdleRefresh/Empty", "(ns each)");
    table.IdleShare();
    table.Pair("report lines 16000 vs std::sort", "Report/Collect/16000", "Report/StdSort/16000",
               "<= 2");
    table.Growth("report lines: cost/line 4k-16k vs 1k-4k", "Report/Collect");
    table.Pair("report file 16000 vs fwrite, fsync+rename", "Report/Write/16000",
               "Report/WritePlain/16000", "<= 2");
    table.Pair("report file 16000 vs fwrite, no fsync, CPU", "Report/WriteNoSync/16000",
               "Report/WritePlainNoSync/16000", "(CPU time)", true);
    table.Growth("report file: cost/entry 4k-16k vs 1k-4k", "Report/WriteNoSync");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string format = FormatOf(argc, argv);
    benchmark::Initialize(&argc, argv);
    // What Initialize left in argv is unknown to the library, so a mistyped flag ends the program
    // before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterCatalogueBenchmarks();
    RegisterReportBenchmarks();
    RegisterApplicationBenchmarks();
    TTableReporter reporter(ReporterFor(format));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A machine-readable format keeps standard output to itself.
    PrintTable(reporter, format == "console" ? stdout : stderr);
    benchmark::Shutdown();
    return 0;
}
