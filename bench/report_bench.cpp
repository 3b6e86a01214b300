/*
 * Times the client report in its two stages, collecting the ordered lines and writing them to a
 * file, each beside a plain counterpart that does the same work with std::sort or stdio. Each
 * benchmark first builds a catalogue of the requested size on a temporary drive and loads it,
 * outside the timed loop. The writing pair also collects the lines and writes the report once
 * beforehand, which gives the bytes that the plain writer repeats. If this preparation fails, the
 * benchmark is marked as skipped and leaves before its loop.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_drive.h"
#include "bench_suites.h"
#include "catalogue/catalogue_file.h"
#include "platform/dos/text_file.h"
#include "reports/report_lines.h"
#include "reports/report_writer.h"
#include "support/catalogue_start.h"

namespace {

// Both writers use this one file, so each iteration after the preparation writes over an existing
// report.
constexpr const char* kReportFile = "report.txt";

// A loaded catalogue of state.range(0) records and the default range of the client report.
struct TLoadedCatalogue {
    // The image goes onto the drive before LoadAtStart reads it. On failure Ready stays false, and
    // the caller must return without touching From, To or the loop.
    explicit TLoadedCatalogue(benchmark::State& state) : Count(static_cast<int>(state.range(0))) {
        Drive.WriteHostFile("vesk.dat", MakeCatalogueImage(Count).Bytes);
        LoadAtStart();
        // At least one client is required as well, because the range below takes the first and the
        // last of the list.
        if (!Drawings() || Drawings()->Count() != Count || Clients()->Count() == 0) {
            state.SkipWithError("the catalogue did not load whole");
            return;
        }
        From = Clients()->At(0);
        To = Clients()->At(Clients()->Count() - 1);
        Ready = true;
    }

    TBenchDrive Drive;
    int Count;
    std::string From;
    std::string To;
    bool Ready = false;
};

// The record count is given to the library as N, so that it can fit how the time grows with the
// size of the catalogue.
void SetCounters(benchmark::State& state, int count, size_t lines) {
    state.SetComplexityN(count);
    state.counters["lines"] = static_cast<double>(lines);
}

void Collect(benchmark::State& state) {
    TLoadedCatalogue c(state);
    if (!c.Ready)
        return;
    int count = 0;
    for (auto _ : state) {
        // A new collection in each iteration, so that every pass starts from no lines and pays for
        // the whole ordering.
        TReportCollection lines;
        CollectReportLines(*Drawings(), ReportKind::Client, c.From, c.To, lines);
        count = lines.Count();
        benchmark::DoNotOptimize(lines.At(0).data());
    }
    SetCounters(state, c.Count, static_cast<size_t>(count));
}

// The same lines, built the same way, put in order by std::sort with the collection's Compare.
void StdSort(benchmark::State& state) {
    TLoadedCatalogue c(state);
    if (!c.Ready)
        return;
    // Stays empty; it is here only to lend its Compare to the sort.
    const TReportCollection order;
    size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> lines;
        // The number of drawings is the most lines there can be, so the vector does not grow while
        // it is filled.
        lines.reserve(static_cast<size_t>(Drawings()->Count()));
        Drawings()->ForEach([&](const TDrawing& d) {
            if (InRange(ReportField(d, ReportKind::Client), c.From, c.To))
                lines.push_back(ReportLine(d, ReportKind::Client));
        });
        std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
            // Compare answers a three-way result, while std::sort needs a strict "less": equal
            // lines must give false.
            return order.Compare(a, b) < 0;
        });
        count = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    SetCounters(state, c.Count, count);
}

// The lines of the client report, and the file the entry writer makes of them.
struct TReportOnDrive : TLoadedCatalogue {
    explicit TReportOnDrive(benchmark::State& state, bool sync) : TLoadedCatalogue(state) {
        // Set before the first write, so that the preparation and the timed writes treat syncing
        // alike.
        Drive.SkipSync(!sync);
        if (!Ready)
            return;
        CollectReportLines(*Drawings(), ReportKind::Client, From, To, ReportLines);
        // This first write is not timed. Its result is read back into Bytes, which sets the
        // throughput figure and supplies the plain writer's lines.
        Ready = Write(state);
        Bytes = Drive.ReadHostFile(kReportFile);
    }
    bool Write(benchmark::State& state) {
        // An empty answer from the writer means success; a text is an error message.
        if (WriteReportEntries(kReportFile, ReportLines, *Drawings(), 64).empty())
            return true;
        state.SkipWithError("the report could not be written");
        return false;
    }

    TReportCollection ReportLines;
    std::vector<uint8_t> Bytes;
};

void WriteEntries(benchmark::State& state, bool sync) {
    TReportOnDrive r(state, sync);
    if (!r.Ready)
        return;
    for (auto _ : state) {
        if (!r.Write(state))
            break;
    }
    SetCounters(state, r.Count, static_cast<size_t>(r.ReportLines.Count()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.Bytes.size()));
}

// The same bytes, line by line through stdio, written as safely.
void WriteEntriesPlain(benchmark::State& state, bool sync) {
    TReportOnDrive r(state, sync);
    if (!r.Ready)
        return;
    // Split once before the loop, so that only the writing is timed.
    const auto lines = Lines(r.Bytes);
    const std::string path = r.Drive.HostPath(kReportFile);
    for (auto _ : state) {
        if (!WritePlainSafely(path, lines, sync)) {
            state.SkipWithError("writing failed");
            break;
        }
    }
    SetCounters(state, r.Count, static_cast<size_t>(r.ReportLines.Count()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.Bytes.size()));
}

}  // namespace

// Each writer is registered with and without syncing, so compare Write with WritePlain and
// WriteNoSync with WritePlainNoSync.
void RegisterReportBenchmarks() {
    Sizes(benchmark::RegisterBenchmark("Report/Collect", Collect));
    Sizes(benchmark::RegisterBenchmark("Report/StdSort", StdSort));
    Sizes(benchmark::RegisterBenchmark("Report/Write", WriteEntries, true));
    Sizes(benchmark::RegisterBenchmark("Report/WritePlain", WriteEntriesPlain, true));
    Sizes(benchmark::RegisterBenchmark("Report/WriteNoSync", WriteEntries, false));
    Sizes(benchmark::RegisterBenchmark("Report/WritePlainNoSync", WriteEntriesPlain, false));
}
