/*
 * Times loading, saving and storing a catalogue and the memory it takes, beside plain code that
 * reads, parses or writes the same bytes. Most benchmarks build a TCatalogueOnDrive, which
 * generates the file and puts it on a temporary drive, then time one step and end with
 * SetSizeCounters. Those that need records in memory go through LoadWhole, which also checks that
 * none are missing. The catalogue is one per process, so a repeated load is preceded by
 * ResetCatalogue, run while the timer is paused. RegisterCatalogueBenchmarks ties the functions to
 * their names, sizes and variants.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench_drive.h"
#include "bench_suites.h"
#include "catalogue/catalogue_file.h"
#include "platform/tv/objstream.h"
#include "program/commands.h"
#include "support/catalogue_start.h"

namespace {

constexpr const char* kCatalogue = "vesk.dat";
// The buffer the catalogue file is read through.
constexpr size_t kFileBuffer = 64 * 1024;

// A drive holding the catalogue file of state.range(0) records.
struct TCatalogueOnDrive {
    // The benchmark must be registered with an argument, since range(0) is the number of records.
    explicit TCatalogueOnDrive(const benchmark::State& state, TRecordSize size = TRecordSize::Full)
        : Count(static_cast<int>(state.range(0))), Image(MakeCatalogueImage(Count, size)) {
        Drive.WriteHostFile(kCatalogue, Image.Bytes);
    }
    std::string Path() const { return Drive.HostPath(kCatalogue); }

    TBenchDrive Drive;
    // Declared before Image, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    int Count;
    TCatalogueImage Image;
};

// Called after the timing loop, when the iteration count is final. The complexity number is what
// Sizes fits its linear cost to, and the bytes processed turn into a rate that compares directly
// with the plain baselines.
void SetSizeCounters(benchmark::State& state, const TCatalogueOnDrive& c) {
    state.SetComplexityN(c.Count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.Image.Bytes.size()));
    state.counters["file_KB"] = static_cast<double>(c.Image.Bytes.size()) / 1024.0;
}

// A listener that does nothing with what it is told.
TCatalogueListener emptyListener;

// Loads through the program's own start-up path and accepts only a load without messages and with
// the full count; a partial load would look like a fast one. On false the state is already marked
// as failed, and the callers stop measuring.
bool LoadWhole(benchmark::State& state, int count) {
    const TLoadReport report = LoadAtStart();
    benchmark::DoNotOptimize(Drawings());
    if (!report.Messages.empty() || !Drawings() || Drawings()->Count() != count) {
        state.SkipWithError("the catalogue did not load whole");
        return false;
    }
    return true;
}

void Load(benchmark::State& state, TRecordSize size) {
    TCatalogueOnDrive c(state, size);
    for (auto _ : state) {
        if (!LoadWhole(state, c.Count))
            break;
        // Dropping the records is kept out of the load's time. The first pass needs no reset
        // because the drive's constructor has just done one.
        state.PauseTiming();
        ResetCatalogue();
        state.ResumeTiming();
    }
    SetSizeCounters(state, c);
}

// The reader is passed in, so stdio and read(2) are measured by the same loop over the same file.
void ReadPlainBaseline(benchmark::State& state, uint64_t (*read)(const std::string&),
                       TRecordSize size) {
    TCatalogueOnDrive c(state, size);
    const std::string path = c.Path();
    for (auto _ : state)
        benchmark::DoNotOptimize(read(path));
    SetSizeCounters(state, c);
}

// A plain reader of the same file for comparison: stdio in 1024-byte pieces into memory, then
// each record into a struct of std::string fields; no checks beyond the end of the bytes.
struct TPlainRecord {
    uint16_t Number = 0;
    std::string Name, Dir;
    int32_t Size = 0;
    std::string Created, Updated;
    std::string Client, Product, Salesman, Comments;
    uint16_t Kind = 0;
};

class TPlainParser {
  public:
    // Keeps a reference and not a copy, so the bytes must stay in place while parsing goes on.
    explicit TPlainParser(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint16_t U16() {
        const uint16_t v = static_cast<uint16_t>(Byte() | Byte() << 8);
        return v;
    }
    int32_t I32() {
        // The low half comes first in the file: halves 0x8480 and 0x001E make 0x001E8480, which is
        // 2,000,000.
        const uint32_t low = U16();
        return static_cast<int32_t>(low | static_cast<uint32_t>(U16()) << 16);
    }
    // Reads a length byte and then the text. With fixed set, the field takes that many bytes
    // whatever the length says: length 5 in a field of 8 gives 5 characters and moves on by 8.
    // Both amounts are held to the bytes that remain.
    std::string Str(size_t fixed = 0) {
        const size_t length = Byte();
        const size_t size = std::min(fixed ? fixed : length, bytes_.size() - at_);
        std::string text(reinterpret_cast<const char*>(bytes_.data() + at_),
                         std::min(length, size));
        at_ += size;
        return text;
    }

  private:
    // Past the end it gives 0, so a file cut short yields zeros and empty texts instead of a read
    // beyond the buffer.
    uint32_t Byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    const std::vector<uint8_t>& bytes_;  // lifetime: the file read outlives its parser
    size_t at_ = 0;
};

// Reads the whole file before parsing, so reading and parsing are both in the measured time. A
// file that cannot be opened leaves no bytes, hence a count of 0 and an empty result.
std::vector<TPlainRecord> ParsePlain(const std::string& hostPath) {
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(hostPath.c_str(), "rb")) {
        uint8_t buffer[1024];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(file);
    }
    TPlainParser in(bytes);
    in.U16();
    // The second of four 16-bit header words is the record count. It is taken as signed, and a
    // negative value is raised to 0 below, so it cannot turn into a huge vector size.
    const int count = static_cast<int16_t>(in.U16());
    in.U16();
    in.U16();
    std::vector<TPlainRecord> records(static_cast<size_t>(std::max(count, 0)));
    for (TPlainRecord& r : records) {
        // One 16-bit word stands before each record's fields; it is read only to step over it.
        in.U16();
        r.Number = in.U16();
        r.Name = in.Str();
        r.Dir = in.Str();
        r.Size = in.I32();
        // The dates are fixed fields: a length byte and then always 8 bytes, 9 in all.
        r.Created = in.Str(8);
        r.Updated = in.Str(8);
        r.Client = in.Str();
        r.Product = in.Str();
        r.Salesman = in.Str();
        r.Comments = in.Str();
        r.Kind = in.U16();
    }
    return records;
}

void ParsePlainBaseline(benchmark::State& state) {
    TCatalogueOnDrive c(state);
    const std::string path = c.Path();
    for (auto _ : state) {
        auto records = ParsePlain(path);
        // Generated records have a Kind of 0 or 1, so a larger value in the last one shows that
        // the parser got out of step on the way. The size is compared first, which ensures there
        // is a last record to look at.
        if (records.size() != static_cast<size_t>(c.Count) || records.back().Kind > 1) {
            state.SkipWithError("the plain parser lost records");
            break;
        }
        state.PauseTiming();
        // Frees the records' strings while the timer is stopped, as the load benchmark does with
        // its reset.
        records.clear();
        state.ResumeTiming();
    }
    SetSizeCounters(state, c);
}

void Save(benchmark::State& state, bool sync) {
    TCatalogueOnDrive c(state);
    // Chosen before the first save, so that the check below goes through the same host calls as
    // the timed saves.
    c.Drive.SkipSync(!sync);
    if (!LoadWhole(state, c.Count))
        return;
    TheCatalogue().NoteChange();
    // One untimed round trip: the file written from the loaded records must equal the generated
    // image byte for byte. Otherwise the timings would be for some other output. An empty text
    // from Save means success.
    if (!TheCatalogue().Save().empty() || c.Drive.ReadHostFile(kCatalogue) != c.Image.Bytes) {
        state.SkipWithError("the saved catalogue differs from the one loaded");
        return;
    }
    for (auto _ : state) {
        // A save writes only a changed catalogue; the change's own cost (the first after a save
        // fingerprints every entry, for a merge) is not the save's.
        state.PauseTiming();
        TheCatalogue().NoteChange();
        state.ResumeTiming();
        if (!TheCatalogue().Save().empty()) {
            state.SkipWithError("saving failed");
            break;
        }
    }
    SetSizeCounters(state, c);
}

void WritePlainBaseline(benchmark::State& state, bool sync) {
    TCatalogueOnDrive c(state);
    const std::string path = c.Path();
    // Cut once, outside the loop, so only the writing is timed. The pieces point into c.Image,
    // which lives as long as they do.
    const auto pieces = Pieces(c.Image.Bytes, 1024);
    for (auto _ : state) {
        if (!WritePlainSafely(path, pieces, sync)) {
            state.SkipWithError("writing failed");
            break;
        }
    }
    SetSizeCounters(state, c);
}

// What a loaded catalogue keeps on the heap, per record, beside the text it holds.
void Memory(benchmark::State& state) {
    TCatalogueOnDrive c(state);
    // A first load leaves what lives for the run (the directory index, the type registry).
    if (!LoadWhole(state, c.Count))
        return;
    double heap = 0;
    double calls = 0;
    double asked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetCatalogue();
        // Both readings are taken after the reset and before the load, so the differences show
        // what the load alone added.
        const size_t heapBefore = HeapInUse();
        const TAllocationCount before = AllocationsSoFar();
        state.ResumeTiming();
        if (!LoadWhole(state, c.Count))
            break;
        state.PauseTiming();
        // Each pass overwrites these figures, and the counters report the last one.
        heap = static_cast<double>(HeapInUse() - heapBefore);
        const TAllocationCount after = AllocationsSoFar();
        calls = static_cast<double>(after.Calls - before.Calls);
        asked = static_cast<double>(after.Bytes - before.Bytes);
        state.ResumeTiming();
    }
    const double n = c.Count;
    state.counters["heap_B_per_rec"] = heap / n;
    state.counters["text_B_per_rec"] = static_cast<double>(c.Image.TextBytes) / n;
    // For 16,000 records with 4,000,000 bytes of heap and 1,600,000 of text, the three counters
    // show 250, 100 and 150 bytes per record.
    state.counters["over_text_B"] = (heap - static_cast<double>(c.Image.TextBytes)) / n;
    state.counters["sizeof_rec"] = static_cast<double>(sizeof(TDrawing));
    // All allocations of the load, the short-lived ones included.
    state.counters["news_per_rec"] = calls / n;
    state.counters["new_B_per_rec"] = asked / n;
}

// The parts of a load, to tell where its time goes: the records read from bytes already in
// memory (the stream and the records, without the file) ...
void ParseFromMemory(benchmark::State& state) {
    TCatalogueOnDrive c(state);
    for (auto _ : state) {
        state.PauseTiming();
        // Reading uses the stream up, so each pass gets a new one, made while the timer is paused.
        TBufStream stream(std::make_unique<TMemoryDevice>(c.Image.Bytes), kFileBuffer);
        state.ResumeTiming();
        auto drawings = stream.GetAs<TDrawingCollection>();
        if (!drawings || drawings->Count() != c.Count || stream.Status() != stOk) {
            state.SkipWithError("the catalogue did not read whole");
            break;
        }
        state.PauseTiming();
        // The collection is released before the timer resumes; otherwise freeing the records would
        // count as parsing.
        drawings.reset();
        state.ResumeTiming();
    }
    SetSizeCounters(state, c);
}

// ... and the three name lists built from the records.
void NameListsPart(benchmark::State& state) {
    TCatalogueOnDrive c(state);
    if (!LoadWhole(state, c.Count))
        return;
    // The records are loaded once, and the lists are built again from them in each pass, so no
    // file work enters the time.
    for (auto _ : state) {
        TheCatalogue().BuildNameLists();
        benchmark::DoNotOptimize(Clients()->Count());
    }
    SetSizeCounters(state, c);
}

// The records stored into memory: a save without the file.
void StoreToMemory(benchmark::State& state) {
    TCatalogueOnDrive c(state);
    if (!LoadWhole(state, c.Count))
        return;
    for (auto _ : state) {
        TBufStream stream(std::make_unique<TMemoryDevice>());
        stream.Put(Drawings());
        // The flush belongs to the measured work: until then the last bytes may still sit in the
        // stream's buffer and a failure to store them would go unseen.
        if (stream.Flush() != stOk) {
            state.SkipWithError("storing failed");
            break;
        }
        benchmark::DoNotOptimize(stream.GetSize());
    }
    SetSizeCounters(state, c);
}

// Times one work step told to the given listener. With the empty listener it is the floor to hold
// IdleRefresh/InTheApplication against. The listener is cleared at the end so that benchmarks run
// later do not load with it.
void Notify(benchmark::State& state, TCatalogueListener* listener) {
    TheCatalogue().SetListener(listener);
    for (auto _ : state)
        TheCatalogue().TellWorkStep();
    TheCatalogue().SetListener(nullptr);
}

}  // namespace

void RegisterCatalogueBenchmarks() {
    Sizes(benchmark::RegisterBenchmark("Catalogue/Load", Load, TRecordSize::Full));
    Sizes(benchmark::RegisterBenchmark("Catalogue/ReadPlain", ReadPlainBaseline, ReadPlain,
                                       TRecordSize::Full));
    Sizes(benchmark::RegisterBenchmark("Catalogue/ReadRaw1024", ReadPlainBaseline, ReadRaw1024,
                                       TRecordSize::Full));
    // The same number of terser records: a file of about 1.3 MB.
    for (auto* b : {benchmark::RegisterBenchmark("Catalogue/LoadShort", Load, TRecordSize::Short),
                    benchmark::RegisterBenchmark("Catalogue/ReadPlainShort", ReadPlainBaseline,
                                                 ReadPlain, TRecordSize::Short)})
        WithFastest(b->Arg(16000)->UseRealTime()->Unit(benchmark::kMillisecond));
    Sizes(benchmark::RegisterBenchmark("Catalogue/ParsePlain", ParsePlainBaseline));
    Sizes(benchmark::RegisterBenchmark("Catalogue/Save", Save, true));
    Sizes(benchmark::RegisterBenchmark("Catalogue/WritePlain", WritePlainBaseline, true));
    Sizes(benchmark::RegisterBenchmark("Catalogue/SaveNoSync", Save, false));
    Sizes(benchmark::RegisterBenchmark("Catalogue/WritePlainNoSync", WritePlainBaseline, false));
    // The heap figures are the point here, not the time, so three passes are enough.
    WithFastest(benchmark::RegisterBenchmark("Catalogue/Memory", Memory))
        ->Arg(16000)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    // The braced list must hold pairs of one type, so a part added here needs the same signature
    // as these three. They run at 16,000 records only, with no fit over sizes.
    for (auto [name, part] : {std::pair{"Catalogue/Parts/ParseFromMemory", &ParseFromMemory},
                              std::pair{"Catalogue/Parts/BuildNameLists", &NameListsPart},
                              std::pair{"Catalogue/Parts/StoreToMemory", &StoreToMemory}}) {
        WithFastest(benchmark::RegisterBenchmark(name, part))
            ->Arg(16000)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    WithFastest(benchmark::RegisterBenchmark("IdleRefresh/Empty", Notify, &emptyListener));
}
